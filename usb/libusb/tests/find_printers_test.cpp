// SPDX-License-Identifier: MIT

// The one identity procedure of the transport on the real libusb: printers of the model
// found, listed and chosen by what the open reads of them (string descriptors, else the
// device ID), and by where they are plugged in. The binary runs under umockdev-wrapper.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/trace.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/tests/emulated_bus.h"
#include "usb/model.h"
#include "usb/transport_commands.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

using emulated::BusKind;
using emulated::Device;
using emulated::EmulatedBus;
using emulated::kDeskFirst;
using emulated::kDeskIdOnly;
using emulated::kDeskOtherMaker;
using emulated::kDeskTwin;

constexpr std::array<Device, 4> kDesk{kDeskFirst, kDeskTwin, kDeskIdOnly, kDeskOtherMaker};

EmulatedBus& Bus() {
  return EmulatedBus::Get(BusKind::kDesk);
}

class FindPrinters : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Bus().Problem(), "")
        << "run this binary under umockdev-wrapper (ctest does); without it libusb would "
           "see the real USB devices";
    Bus().Reset();
  }
  static bool Reached(Device device) { return !Bus().Record(device).wire.empty(); }

  LibusbHost host_;
};

TEST_F(FindPrinters, ListsEveryPrinterOfTheModelByItsLocationAsTheOpenIdentifiesIt) {
  CUsb usb(host_);
  const PrinterSearch search =
      usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt);
  EXPECT_EQ(search.status, 0);
  ASSERT_EQ(search.printers.size(), 3u);
  // In libusb's order: each printer once, where it is plugged in.
  for (const Device device : {kDeskFirst, kDeskTwin, kDeskIdOnly}) {
    const auto found = std::find_if(
        search.printers.begin(), search.printers.end(),
        [device](const FoundPrinter& printer) { return printer.device == Bus().HandleOf(device); });
    ASSERT_NE(found, search.printers.end()) << device;
    EXPECT_EQ(found->location, Bus().PortOf(device));
    EXPECT_EQ(found->serial, Bus().IdentityOf(device).serial);
    EXPECT_EQ(found->manufacturer, model::kManufacturer);
    EXPECT_EQ(found->deviceId, Bus().DeviceIdOf(device));
  }
  // Listing sends nothing on the bulk pipes, claims nothing and leaves every driver bound.
  for (const Device device : kDesk) {
    EXPECT_FALSE(Reached(device)) << device;
    EXPECT_EQ(Bus().Record(device).driver, "usblp") << device;
  }
  // By serial number, as the open compares it: the device ID's SERN counts too.
  EXPECT_EQ(usb.FindPrinters(model::kManufacturer, model::kProduct, "ID0003").printers.size(), 1u);
  EXPECT_EQ(usb.FindPrinters(model::kManufacturer, model::kProduct, "S1").printers.size(), 2u);
}

TEST_F(FindPrinters, ALocationRestrictsEveryExchangeToThatDevice) {
  std::array<std::uint8_t, kPrinterReplySize> reply{};
  for (const Device chosen : {kDeskFirst, kDeskTwin, kDeskIdOnly}) {
    SCOPED_TRACE(Bus().PortOf(chosen));
    Bus().Reset();
    CUsb usb(host_);
    usb.SetDeviceInf(model::kManufacturer, model::kProduct, "");
    usb.SetLocation(Bus().PortOf(chosen));
    EXPECT_EQ(usb.GetStatus(reply), kUsbSuccess);
    for (const Device device : kDesk) {
      EXPECT_EQ(Reached(device), device == chosen) << device;
    }
    EXPECT_EQ(usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt).printers.size(),
              1u);
  }
  // No printer of the model at that port, or not with that serial number.
  Bus().Reset();
  CUsb usb(host_);
  usb.SetDeviceInf(model::kManufacturer, model::kProduct, "");
  usb.SetLocation(Bus().PortOf(kDeskOtherMaker));
  EXPECT_EQ(usb.GetStatus(reply), kUsbNoPrinter);
  usb.SetDeviceInf(model::kManufacturer, model::kProduct, "S1");
  usb.SetLocation(Bus().PortOf(kDeskIdOnly));
  EXPECT_EQ(usb.GetStatus(reply), kUsbNoPrinter);
  for (const Device device : kDesk) {
    EXPECT_FALSE(Reached(device)) << device;
  }
}

// A printer whose strings in sysfs already rule it out is passed over without a request
// or an open of its node; one whose strings match, or that has none there, goes through
// the whole identity procedure. The result is the procedure's.
TEST_F(FindPrinters, APrinterThatTheKernelsStringsRuleOutIsAskedNothing) {
  RecordingTraceSink trace;
  const ScopedTraceSink traceScope(trace);
  CUsb usb(host_);
  EXPECT_EQ(usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt).printers.size(),
            3u);
  const emulated::DeviceRecord other = Bus().Record(kDeskOtherMaker);
  EXPECT_TRUE(other.controls.empty());
  EXPECT_TRUE(other.ioctls.empty()) << "its node is never opened";
  const auto asked = [](Device device, std::uint8_t request) {
    const std::vector<emulated::Setup> controls = Bus().Record(device).controls;
    return std::any_of(controls.begin(), controls.end(),
                       [request](const emulated::Setup& s) { return s.bRequest == request; });
  };
  // Strings that match (sysfs has them) and none at all (the device ID tells).
  for (const Device device : {kDeskFirst, kDeskTwin, kDeskIdOnly}) {
    EXPECT_TRUE(asked(device, 0)) << device << ": GET_DEVICE_ID";
  }
  EXPECT_TRUE(asked(kDeskFirst, 6)) << "GET_DESCRIPTOR of its strings";
  const auto count = [&trace](const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = trace.text.find(part); at != std::string::npos;
         at = trace.text.find(part, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("GetKernelStrings: the kernel's strings do not match, passed over\n"), 1u);
  EXPECT_EQ(count("usb_create_persistent_printer_address"), 3u) << trace.text;

  // With a target that the other make's strings satisfy, it is asked like the others.
  Bus().Reset();
  EXPECT_EQ(usb.FindPrinters(std::nullopt, std::nullopt, "S1").printers.size(), 3u);
  EXPECT_TRUE(asked(kDeskOtherMaker, 0));
}

}  // namespace
}  // namespace lx4170
