// SPDX-License-Identifier: MIT

// The window's libusb hotplug source on the Qt event loop, with the real libusb and
// printers plugged in and out of the emulated usbfs bus (its uevents reach libusb as
// udevd's do): the descriptors libusb watches wake the source through socket
// notifiers, and Dispatch() hands the events over. Runs under umockdev-wrapper.

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>
#include <umockdev.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/hotplug_sources.h"
#include "app/main_interface.h"
#include "dialogs/tests/qt_test_support.h"
#include "usb/descriptors.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/tests/usbfs_bus.h"
#include "usb/model.h"
#include "virtual/virtual_host.h"

namespace lx4170 {
namespace {

namespace desc = usb_descriptor;

// A printer of the model at `address` on port "1-`address`", with no kernel driver:
// strings 1 to 3, one configuration, one printer interface with a bulk OUT pipe.
emulated::DeviceSpec Printer(int address, const std::string& serial) {
  desc::DeviceFields device;
  device.vendor = kVirtualPrinterUsbIds.vendor;
  device.product = kVirtualPrinterUsbIds.product;
  device.manufacturer = desc::kManufacturerIndex;
  device.productName = desc::kProductIndex;
  device.serial = desc::kSerialIndex;
  const desc::Setting printer{0, 0, 7, 1, 2, {{0x01, kTransferBulk, 512, 0}}};
  emulated::DeviceSpec spec;
  spec.sysname = "1-" + std::to_string(address);
  spec.address = static_cast<std::uint8_t>(address);
  spec.speed = "480";
  spec.descriptors = emulated::Descriptors(device, {}, std::span(&printer, 1));
  spec.identity = {std::string(model::kManufacturer), std::string(model::kProduct), serial};
  return spec;
}

struct Recorder : HotplugListener {
  void OnHotplug(const HotplugEvent& event) override { events.push_back(event); }
  std::vector<HotplugEvent> events;
};

HotplugEvent Event(HotplugChange change, int address, const std::string& serial) {
  return {change,
          {1, static_cast<std::uint8_t>(address), "1-" + std::to_string(address), serial,
           HotplugMatch::kModel}};
}

TEST(LibusbHotplugSourceTest, PlugAndUnplugWakeTheSourceOnTheEventLoop) {
  emulated::UsbfsBus bus;
  ASSERT_TRUE(umockdev_in_mock_environment())
      << "run this binary under umockdev-wrapper (ctest does); without it libusb would "
         "watch the real USB devices";
  bus.Plug(bus.Add(Printer(2, "A0000001")), false);  // on the bus before the start

  Recorder recorder;
  int wakes = 0;
  LibusbHotplugSource source;
  ASSERT_TRUE(source.Start(recorder, [&wakes] { ++wakes; })) << source.problem();
  EXPECT_FALSE(source.WatchedFds().empty());
  source.Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Event(HotplugChange::kArrived, 2, "A0000001")});

  recorder.events.clear();
  const std::size_t printer = bus.Add(Printer(3, "B0000002"));
  bus.Plug(printer, true);
  ASSERT_TRUE(QTest::qWaitFor([&wakes] { return wakes > 0; }, 10000));
  EXPECT_TRUE(recorder.events.empty()) << "only Dispatch hands events over";
  source.Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Event(HotplugChange::kArrived, 3, "B0000002")});

  recorder.events.clear();
  wakes = 0;
  bus.Unplug(printer);
  ASSERT_TRUE(QTest::qWaitFor([&wakes] { return wakes > 0; }, 10000));
  source.Dispatch();
  EXPECT_EQ(recorder.events, std::vector{Event(HotplugChange::kLeft, 3, "B0000002")});
}

// A bidirectional printer of the model served by the virtual printer; its identity in
// its string descriptors, or (`strings` false) only in its IEEE 1284 device ID.
emulated::DeviceSpec ServedPrinter(int address, const std::string& serial, bool strings) {
  desc::DeviceFields device;
  device.vendor = kVirtualPrinterUsbIds.vendor;
  device.product = kVirtualPrinterUsbIds.product;
  device.manufacturer = strings ? desc::kManufacturerIndex : 0;
  device.productName = strings ? desc::kProductIndex : 0;
  device.serial = strings ? desc::kSerialIndex : 0;
  const desc::Setting setting{0, 0, 7,
                              1, 2, {{0x01, kTransferBulk, 512, 0}, {0x82, kTransferBulk, 512, 0}}};
  emulated::DeviceSpec spec;
  spec.sysname = "1-" + std::to_string(address);
  spec.address = static_cast<std::uint8_t>(address);
  spec.speed = "480";
  spec.descriptors = emulated::Descriptors(device, {}, std::span(&setting, 1));
  spec.identity = {std::string(model::kManufacturer), std::string(model::kProduct), serial};
  spec.printer = true;
  return spec;
}

// The window over libusb: a printer whose identity is only in its device ID is listed,
// counted and chosen like any other, at start-up and when it is plugged in later.
TEST(LibusbWindowTest, APrinterKnownOnlyByItsDeviceIdIsListedAndChosenByItsPort) {
  emulated::UsbfsBus bus;
  ASSERT_TRUE(umockdev_in_mock_environment());
  const std::size_t named = bus.Add(ServedPrinter(5, "A0000001", true));
  const std::size_t idOnly = bus.Add(ServedPrinter(6, "B0000002", false));
  for (const std::size_t device : {named, idOnly}) {
    PrinterState state;
    state.identity = bus.Spec(device).identity;
    bus.Reset(device, state);
    bus.Plug(device, false);
  }

  LibusbHost host;
  LibusbHotplugSource source;
  testing::RecordingApplication application;
  MainInterface window({.application = application,
                        .host = host,
                        .strings = testing::Strings(),
                        .arguments =
                            [] {
                              return QStringList{"lx4170-settings", "Varnesk LX-4170QDW"};
                            },
                        .virtualPrinter = false,
                        .virtualStateFiles = {},
                        .hotplug = &source,
                        .hostProblem = {}});
  Kriv_MainController& c = window.controller();
  c.applicationDidFinishLaunching();
  QComboBox& choice = c.printerChoice();
  auto entryAt = [&choice](const char* port) {
    for (int i = 0; i < choice.count(); ++i) {
      if (choice.itemData(i, Qt::ToolTipRole).toString() == QString::fromLatin1(port)) {
        return i;
      }
    }
    return -1;
  };
  ASSERT_EQ(choice.count(), 2);
  EXPECT_FALSE(choice.isHidden());
  const int entry = entryAt("1-6");
  ASSERT_GE(entry, 0);
  EXPECT_TRUE(choice.itemText(entry).contains("B0000002")) << choice.itemText(entry).toStdString();

  // Chosen: the exchanges go to it, and to it only.
  Q_EMIT choice.activated(entryAt("1-5"));
  const std::size_t namedSeen = bus.Record(named).wire.size();
  const std::size_t idOnlySeen = bus.Record(idOnly).wire.size();
  Q_EMIT choice.activated(entryAt("1-6"));
  ASSERT_TRUE(c.chosenPrinter());
  EXPECT_EQ(c.chosenPrinter()->location, "1-6");
  EXPECT_GT(bus.Record(idOnly).wire.size(), idOnlySeen);
  EXPECT_EQ(bus.Record(named).wire.size(), namedSeen);

  // Plugged in later, with only a device ID: listed too.
  bus.Plug(bus.Add(ServedPrinter(7, "C0000003", false)), true);
  ASSERT_TRUE(QTest::qWaitFor([&choice] { return choice.count() == 3; }, 10000));
  EXPECT_GE(entryAt("1-7"), 0);
  EXPECT_EQ(c.chosenPrinter()->location, "1-6");
}

}  // namespace
}  // namespace lx4170
