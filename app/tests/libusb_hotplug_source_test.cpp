// SPDX-License-Identifier: MIT

// The window's libusb hotplug source on the Qt event loop, with the real libusb and
// printers plugged in and out of the emulated usbfs bus (its uevents reach libusb as
// udevd's do): the descriptors libusb watches wake the source through socket
// notifiers, and Dispatch() hands the events over. Runs under umockdev-wrapper.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <umockdev.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/hotplug_sources.h"
#include "usb/descriptors.h"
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
  const desc::Setting printer{0, 0, 7, 1, 2, {{0x01, desc::kBulk, 512, 0}}};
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

}  // namespace
}  // namespace lx4170

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
