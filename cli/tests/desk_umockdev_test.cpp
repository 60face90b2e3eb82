// SPDX-License-Identifier: MIT

// lx4170ctl on the real libusb over an emulated desk: two printers of the model with one
// serial number, one whose identity is only in its IEEE 1284 device ID, and a printer of
// another make. Each is listed, chosen by port, reached once by --all; the refusals
// name the ports. Runs under umockdev-wrapper; nothing here reaches a real USB device.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/tests/in_process.h"
#include "platform/tests/files.h"
#include "usb/libusb/tests/emulated_bus.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;
using emulated::BusKind;
using emulated::Device;
using emulated::EmulatedBus;
using emulated::kDeskFirst;
using emulated::kDeskIdOnly;
using emulated::kDeskOtherMaker;
using emulated::kDeskTwin;
using Json = nlohmann::json;

constexpr std::array<Device, 4> kDesk{kDeskFirst, kDeskTwin, kDeskIdOnly, kDeskOtherMaker};
constexpr std::array<std::uint8_t, 6> kSetPowerOn{0x1B, 0x69, 0x55, 0x70, 0x00, 0x01};

EmulatedBus& Bus() {
  return EmulatedBus::Get(BusKind::kDesk);
}

class DeskOnTheEmulatedBus : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Bus().Problem(), "");
    Bus().Reset();
    unsetenv("LX4170_VIRTUAL_PRINTER");
  }

  Output Ctl(std::vector<std::string> args) { return RunInProcess(std::move(args), dir_); }
  static long Sets(Device device) {
    return emulated::Occurrences(emulated::WireStream(Bus().Record(device).wire, "out"),
                                 kSetPowerOn);
  }
  static bool Reached(Device device) { return !Bus().Record(device).wire.empty(); }

  const TempDir temp_{"lx4170-desk"};
  const fs::path dir_ = temp_.path();
};

TEST_F(DeskOnTheEmulatedBus, ListShowsEveryPrinterOfTheModelWithItsPortAndSerial) {
  const Output r = Ctl({"--json", "list"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const Json json = Json::parse(r.out);
  ASSERT_EQ(json["printers"].size(), 3u) << r.out;
  for (const Device device : {kDeskFirst, kDeskTwin, kDeskIdOnly}) {
    const auto found = std::find_if(
        json["printers"].begin(), json["printers"].end(),
        [device](const Json& printer) { return printer["port"] == Bus().PortOf(device); });
    ASSERT_NE(found, json["printers"].end()) << Bus().PortOf(device);
    EXPECT_EQ((*found)["serial"], Bus().IdentityOf(device).serial);
    EXPECT_EQ((*found)["product"], "LX-4170QDW");
    EXPECT_EQ((*found)["device-id"], Bus().DeviceIdOf(device));
  }
  EXPECT_NE(r.err.find("share the serial number S1"), std::string::npos) << r.err;
  for (const Device device : kDesk) {
    EXPECT_FALSE(Reached(device)) << device;
  }
}

TEST_F(DeskOnTheEmulatedBus, EachPrinterIsChosenByPortAndAllReachesEachOnce) {
  // Without a choice, and with a serial number two printers share: refused, nothing sent.
  Output r = Ctl({"set", "power", "ON"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.err.find("choose one with --port PORT"), std::string::npos) << r.err;
  r = Ctl({"--serial", "S1", "set", "power", "ON"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.err.find("(ports 1-1, 1-2)"), std::string::npos) << r.err;
  for (const Device device : kDesk) {
    EXPECT_FALSE(Reached(device)) << device;
  }
  // The printer known by its device ID alone is chosen by its serial number.
  r = Ctl({"--serial", "ID0003", "set", "power", "ON"});
  EXPECT_EQ(r.exit, 0) << r.err;
  for (const Device device : kDesk) {
    EXPECT_EQ(Sets(device), device == kDeskIdOnly ? 1 : 0) << device;
  }
  for (const Device chosen : {kDeskFirst, kDeskTwin, kDeskIdOnly}) {
    Bus().Reset();
    r = Ctl({"--port", Bus().PortOf(chosen), "set", "power", "ON"});
    EXPECT_EQ(r.exit, 0) << r.err;
    for (const Device device : kDesk) {
      EXPECT_EQ(Sets(device), device == chosen ? 1 : 0) << chosen << " " << device;
    }
  }
  Bus().Reset();
  r = Ctl({"--all", "--json", "set", "power", "ON"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["printers"].size(), 3u) << r.out;
  for (const Device device : kDesk) {
    EXPECT_EQ(Sets(device), device == kDeskOtherMaker ? 0 : 1) << device;
    EXPECT_EQ(Bus().Record(device).driver, "usblp") << device;
  }
}

}  // namespace
}  // namespace lx4170
