// SPDX-License-Identifier: MIT

// The one identity procedure of the transport on the real libusb: printers of the model
// found, listed and chosen by what the open reads of them (string descriptors, else the
// device ID), and by where they are plugged in. The binary runs under umockdev-wrapper.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "usb/libusb/libusb_host.h"
#include "usb/libusb/tests/usbfs_bus.h"
#include "usb/model.h"
#include "usb/transport_commands.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

namespace desc = usb_descriptor;

// A bidirectional printer interface, usblp bound; its strings in the descriptors, or
// (`strings` false) only in its IEEE 1284 device ID.
emulated::DeviceSpec PrinterSpec(std::string port, std::uint8_t address, VirtualIdentity identity,
                                 bool strings = true) {
  desc::DeviceFields device;
  device.vendor = 0x1209;
  device.product = 0x4170;
  device.manufacturer = strings ? desc::kManufacturerIndex : 0;
  device.productName = strings ? desc::kProductIndex : 0;
  device.serial = strings ? desc::kSerialIndex : 0;
  const desc::Setting setting{0, 0, 7,
                              1, 2, {{0x01, desc::kBulk, 512, 0}, {0x82, desc::kBulk, 512, 0}}};
  emulated::DeviceSpec spec;
  spec.sysname = std::move(port);
  spec.address = address;
  spec.speed = "480";
  spec.descriptors = emulated::Descriptors(device, {}, std::span(&setting, 1));
  spec.identity = std::move(identity);
  spec.driver = "usblp";
  spec.printer = true;
  return spec;
}

// Two printers of the model with one serial number, one whose identity is only in its
// device ID, and a printer of another make.
enum : std::size_t { kFirst, kTwin, kIdOnly, kOtherMake };

class Desk {
 public:
  static Desk& Get() {
    static Desk desk;
    return desk;
  }
  emulated::UsbfsBus& bus() { return bus_; }

 private:
  Desk() {
    bus_.Add(PrinterSpec("1-1", 2, {"Varnesk", "LX-4170QDW", "S1"}));
    bus_.Add(PrinterSpec("1-2", 3, {"Varnesk", "LX-4170QDW", "S1"}));
    bus_.Add(PrinterSpec("1-3", 4, {"Varnesk", "LX-4170QDW", "ID0003"}, false));
    bus_.Add(PrinterSpec("1-5", 5, {"Orvald", "TP-20", "S1"}));
    for (std::size_t i = 0; i < bus_.Count(); ++i) {
      bus_.Plug(i, false);
    }
  }
  emulated::UsbfsBus bus_;
};

class FindPrinters : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Desk::Get().bus().Problem(), "")
        << "run this binary under umockdev-wrapper (ctest does); without it libusb would "
           "see the real USB devices";
    for (std::size_t i = 0; i < bus().Count(); ++i) {
      PrinterState state;
      state.identity = bus().Spec(i).identity;
      bus().Reset(i, state);
    }
  }
  static emulated::UsbfsBus& bus() { return Desk::Get().bus(); }
  static bool Reached(std::size_t device) { return !bus().Record(device).wire.empty(); }

  LibusbHost host_;
};

TEST_F(FindPrinters, ListsEveryPrinterOfTheModelByItsLocationAsTheOpenIdentifiesIt) {
  CUsb usb(host_);
  const PrinterSearch search =
      usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt);
  EXPECT_EQ(search.status, 0);
  ASSERT_EQ(search.printers.size(), 3u);
  // In libusb's order: each printer once, where it is plugged in.
  for (const std::size_t device : {kFirst, kTwin, kIdOnly}) {
    const auto found = std::find_if(
        search.printers.begin(), search.printers.end(),
        [device](const FoundPrinter& printer) { return printer.device == bus().HandleOf(device); });
    ASSERT_NE(found, search.printers.end()) << device;
    EXPECT_EQ(found->location, bus().Spec(device).sysname);
    EXPECT_EQ(found->serial, bus().Spec(device).identity.serial);
    EXPECT_EQ(found->manufacturer, model::kManufacturer);
  }
  // Listing sends nothing on the bulk pipes and leaves every driver bound.
  for (std::size_t i = 0; i < bus().Count(); ++i) {
    EXPECT_FALSE(Reached(i)) << i;
    EXPECT_EQ(bus().Record(i).driver, "usblp") << i;
  }
  // By serial number, as the open compares it: the device ID's SERN counts too.
  EXPECT_EQ(usb.FindPrinters(model::kManufacturer, model::kProduct, "ID0003").printers.size(), 1u);
  EXPECT_EQ(usb.FindPrinters(model::kManufacturer, model::kProduct, "S1").printers.size(), 2u);
}

TEST_F(FindPrinters, ALocationRestrictsEveryExchangeToThatDevice) {
  std::array<std::uint8_t, kPrinterReplySize> reply{};
  for (const std::size_t chosen : {kFirst, kTwin, kIdOnly}) {
    SCOPED_TRACE(bus().Spec(chosen).sysname);
    SetUp();
    CUsb usb(host_);
    usb.SetDeviceInf(model::kManufacturer, model::kProduct, "");
    usb.SetLocation(bus().Spec(chosen).sysname);
    EXPECT_EQ(usb.GetStatus(reply), kUsbSuccess);
    for (std::size_t i = 0; i < bus().Count(); ++i) {
      EXPECT_EQ(Reached(i), i == chosen) << i;
    }
    EXPECT_EQ(usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt).printers.size(),
              1u);
  }
  // A printer of the model is not at that port, or not with that serial number.
  SetUp();
  CUsb usb(host_);
  usb.SetDeviceInf(model::kManufacturer, model::kProduct, "");
  usb.SetLocation("1-5");
  EXPECT_EQ(usb.GetStatus(reply), kUsbNoPrinter);
  usb.SetDeviceInf(model::kManufacturer, model::kProduct, "S1");
  usb.SetLocation("1-3");
  EXPECT_EQ(usb.GetStatus(reply), kUsbNoPrinter);
  for (std::size_t i = 0; i < bus().Count(); ++i) {
    EXPECT_FALSE(Reached(i)) << i;
  }
}

}  // namespace
}  // namespace lx4170
