// SPDX-License-Identifier: MIT

// The one identity procedure of the transport on the real libusb: printers of the model
// found, listed and chosen by what the open reads of them (string descriptors, else the
// device ID), and by where they are plugged in. The binary runs under umockdev-wrapper.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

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

}  // namespace
}  // namespace lx4170
