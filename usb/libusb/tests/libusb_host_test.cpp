// SPDX-License-Identifier: MIT

// The libusb backend, running the real libusb against devices emulated on usbfs.

#include <libusb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/tests/emulated_bus.h"

namespace lx4170 {
namespace {

using emulated::Device;
using emulated::EmulatedBus;
using emulated::kKeypad;
using emulated::kOtherMaker;
using emulated::kPrinter;
using Bytes = std::vector<std::uint8_t>;

// Pipe references count the endpoints of the current setting from 1, and 0 is the control pipe.
// Setting 0 of this printer has one endpoint, so reference 2 exists at setting 1 only.
constexpr std::uint8_t kOutPipe = 1;  // pipe references of the printer's setting 1
constexpr std::uint8_t kInPipe = 2;
const Bytes kGetFullCut{0x55, 0x0B, 0x04, 0x0E};

EmulatedBus& Bus() {
  return EmulatedBus::Get();
}

// Counts the ioctls of one name in a device's log and gives 0 if there are none. The cast lets the
// result be compared with plain int literals.
int Count(const std::vector<std::string>& names, std::string_view name) {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// The bytes of the printer's wire log line "in 00 1F ...".
Bytes InBytes(const std::string& line) {
  Bytes bytes;
  // Starts behind "in " and steps over two digits and a space. For "in 00 1F", of length 8, it
  // reads "00" at 3 and "1F" at 6 and stops at 9. A single digit left at the end is ignored.
  for (std::size_t at = 3; at + 1 < line.size(); at += 3) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

// Resets the shared bus before each test and offers three ways to an interface: as the iterator
// gives it, accepted by the search, and opened at the bidirectional setting. They build on each
// other in that order.
class LibusbHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Bus().Problem(), "");
    Bus().Reset();
  }

  // The interface of `device` as the host's iterator gives it.
  std::unique_ptr<UsbInterface> Interface(Device device) {
    // Walks the candidates until one reports the handle the bus gives for the device. Those that
    // do not match are destroyed at the end of their round. EXPECT is used because GoogleTest's
    // fatal assertions cannot stand in a function that returns a value, hence also the null check
    // in the loop.
    std::unique_ptr<UsbInterfaceIterator> iterator;
    EXPECT_EQ(host_.GetMatchingServices(iterator), 0);
    while (iterator && iterator->Next()) {
      std::unique_ptr<UsbInterface> candidate;
      std::uint32_t handle = 0;
      if (iterator->CreateInterface(candidate) == 0 && candidate->GetDevice(handle) == 0 &&
          handle == Bus().HandleOf(device)) {
        return candidate;
      }
    }
    ADD_FAILURE() << "no interface of device " << device;
    return nullptr;
  }

  // The interface of `device`, accepted by the search: its open claims it.
  std::unique_ptr<UsbInterface> Accepted(Device device) {
    auto intf = Interface(device);
    if (intf) {
      intf->Accept();
    }
    return intf;
  }

  // The printer's interface, claimed through usbfs (no kernel driver bound, so the open
  // does not take usblp's node), at its bidirectional setting.
  std::unique_ptr<UsbInterface> OpenPrinter() {
    // Has to come before the open: with usblp bound at setting 1 the open would use the driver's
    // node, and the usbfs transfers that these tests look at would not take place.
    Bus().Unbind(kPrinter);
    auto intf = Accepted(kPrinter);
    if (intf) {
      EXPECT_EQ(intf->USBInterfaceOpen(), 0);
      // Unbinding left the interface at setting 0, which has no IN pipe, so the bidirectional
      // setting is selected after the claim. Selecting needs the claim first.
      EXPECT_EQ(intf->SetAlternateInterface(1), 0);
    }
    return intf;
  }

  // The interfaces made from this host are locals of the test bodies, so they are destroyed before
  // it.
  LibusbHost host_;
};

// The outcome of one control request. The vector holds just the bytes that arrived, so its size
// can be checked as the length of the answer.
struct Answer {
  HostStatus status;
  Bytes bytes;
};

// Sends one request on pipe 0 with a buffer of exactly wLength bytes, then cuts the buffer to the
// length reported as done. A request for 256 bytes that brings 22 gives a vector of 22.
Answer Control(UsbInterface& intf, std::uint8_t type, std::uint8_t request, std::uint16_t value,
               std::uint16_t index, std::uint16_t length) {
  Bytes buffer(length);
  DeviceRequest r{type, request, value, index, length, buffer, 0};
  const HostStatus status = intf.ControlRequest(0, r);
  buffer.resize(r.wLenDone);
  return {status, buffer};
}

// The text of a string descriptor read through a control request, or "<status>".
std::string StringOf(UsbInterface& intf, std::uint8_t index) {
  // The high byte of wValue is the descriptor type, 3 for a string, and the low byte its index, so
  // index 1 is sent as 0x0301.
  const Answer answer = Control(intf, 0x80, 6, 0x0300 | index, 0, 256);
  // The status is put in angle brackets so that one string comparison can check for text or for a
  // certain error: LIBUSB_ERROR_ACCESS, which is -3, gives "<-3>".
  if (answer.status != 0) {
    return "<" + std::to_string(answer.status) + ">";
  }
  if (answer.bytes.size() < 2 || answer.bytes[1] != 3) {
    return "<not a string descriptor>";
  }
  // The descriptor's first byte is its own length, header included, and is bounded by what was
  // received. For "LX-4170QDW" it is 22: two header bytes and ten UTF-16 units of two bytes.
  const std::size_t length = std::min<std::size_t>(answer.bytes[0], answer.bytes.size());
  return Utf16LeToUtf8(std::span(answer.bytes).subspan(2, length - 2)).value_or("<not UTF-16>");
}

// Walks the whole bus and collects what each candidate says about itself, then checks in the ioctl
// logs that none of this needed an open device.
TEST_F(LibusbHostTest, EveryInterfaceIsACandidateWithItsClassReadWithoutOpening) {
  EXPECT_EQ(host_.MasterPort(), 0);
  EXPECT_TRUE(host_.MakeMatching());
  std::unique_ptr<UsbInterfaceIterator> iterator;
  ASSERT_EQ(host_.GetMatchingServices(iterator), 0);
  // Keyed by the device's handle, so the comparison does not depend on the order in which the
  // iterator yields the devices. Two devices with the same handle would collapse into one entry
  // and fail it.
  std::map<std::uint32_t, std::pair<int, int>> classes;
  while (iterator->Next()) {
    std::unique_ptr<UsbInterface> intf;
    ASSERT_EQ(iterator->CreateInterface(intf), 0);
    std::uint32_t handle = 0;
    std::uint8_t cls = 0;
    std::uint8_t subclass = 0;
    ASSERT_EQ(intf->GetDevice(handle), 0);
    EXPECT_NE(handle, 0u);
    ASSERT_EQ(intf->GetInterfaceClass(cls), 0);
    ASSERT_EQ(intf->GetInterfaceSubClass(subclass), 0);
    classes[handle] = {cls, subclass};
  }
  // The end is lasting: asking again after the last interface still yields nothing.
  EXPECT_FALSE(iterator->Next());
  const std::map<std::uint32_t, std::pair<int, int>> expected{
      {Bus().HandleOf(kPrinter), {7, 1}},
      {Bus().HandleOf(kKeypad), {3, 1}},
      {Bus().HandleOf(kOtherMaker), {7, 1}}};
  EXPECT_EQ(classes, expected);
  // Every setting has the same class: no device was opened (libusb's open asks usbfs
  // for its capabilities first) to tell them.
  for (const Device device : {kPrinter, kKeypad, kOtherMaker}) {
    EXPECT_EQ(Bus().Record(device).ioctls, std::vector<std::string>{}) << device;
  }
}

TEST_F(LibusbHostTest, ListsThePrinterClassDevicesWithTheirSysfsStrings) {
  const UsbDeviceListing listing = ListPrinterDevices();
  ASSERT_EQ(listing.status, 0);
  std::map<std::string, UsbDeviceInfo> byPath;
  for (const UsbDeviceInfo& info : listing.devices) {
    byPath[info.portPath] = info;
  }
  // Stops the test before the lookups below, since operator[] would insert an empty entry for a
  // port that is absent. Of the three devices, the keypad has class 3 and must be left out.
  ASSERT_EQ(byPath.size(), 2u) << "the keypad is no printer";
  const UsbDeviceInfo& printer = byPath["1-1"];
  EXPECT_EQ(printer.bus, emulated::kBus);
  // The address is taken from the bus and not written as a number, as it is assigned when the
  // emulated device is set up.
  EXPECT_EQ(printer.address, Bus().AddressOf(kPrinter));
  EXPECT_EQ(printer.vendorId, 0x1209);
  EXPECT_EQ(printer.productId, 0x0001);
  EXPECT_EQ(printer.manufacturer, "Varnesk");
  EXPECT_EQ(printer.product, "LX-4170QDW");
  EXPECT_EQ(printer.serial, "000000000001");
  EXPECT_TRUE(printer.canOpen());
  EXPECT_EQ(byPath["1-3"].manufacturer, "Quillon");
  // Looking claims nothing: the kernel driver stays bound.
  EXPECT_EQ(Bus().Record(kPrinter).driver, "usblp");
}

TEST_F(LibusbHostTest, DescriptorsStringsAndDeviceIdComeThroughControlRequests) {
  // The interface is neither accepted nor opened: identifying a printer has to work before the
  // search has decided on it.
  auto intf = Interface(kPrinter);
  ASSERT_TRUE(intf);

  // The value 0x0100 asks for descriptor type 1, the device descriptor, whose fixed length is 18
  // bytes.
  const Answer device = Control(*intf, 0x80, 6, 0x0100, 0, 18);
  ASSERT_EQ(device.status, 0);
  ASSERT_EQ(device.bytes.size(), 18u);
  EXPECT_EQ(device.bytes[1], 1);
  // Bytes 8 and 9 are the vendor ID, low byte first, so 0x1209 appears as 09 12. Bytes 14 to 16
  // are the string indexes of manufacturer, product and serial number, which the requests below
  // use as 1, 2 and 3.
  EXPECT_EQ((Bytes{device.bytes[8], device.bytes[9], device.bytes[14], device.bytes[15],
                   device.bytes[16]}),
            (Bytes{0x09, 0x12, 1, 2, 3}));
  EXPECT_TRUE(Bus().Record(kPrinter).controls.empty()) << "libusb's copy answers it";

  const VirtualIdentity identity = Bus().IdentityOf(kPrinter);
  EXPECT_EQ(StringOf(*intf, 1), identity.manufacturer);
  EXPECT_EQ(StringOf(*intf, 2), identity.product);
  EXPECT_EQ(StringOf(*intf, 3), identity.serial);

  const Answer id = Control(*intf, 0xA1, 0, 0, 0, 256);
  ASSERT_EQ(id.status, 0);
  const std::string text = Bus().DeviceIdOf(kPrinter);
  ASSERT_EQ(id.bytes.size(), text.size() + 2);
  // The ID starts with its length, high byte first, and the length counts its own two bytes. A
  // text of 100 characters is announced as 102, that is 00 66.
  EXPECT_EQ(id.bytes[0] << 8 | id.bytes[1], static_cast<int>(text.size() + 2));
  EXPECT_EQ(std::string(id.bytes.begin() + 2, id.bytes.end()), text);

  // The device was asked for the three strings and the ID.
  const auto controls = Bus().Record(kPrinter).controls;
  // Asserted because fixed positions are read next. The device descriptor read at the start is not
  // among the four.
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[0].wValue, 0x0301);
  EXPECT_EQ(controls[3].bmRequestType, 0xA1);

  // An answer is cut to wLength.
  const Answer shortId = Control(*intf, 0xA1, 0, 0, 0, 8);
  EXPECT_EQ(shortId.status, 0);
  EXPECT_EQ(shortId.bytes.size(), 8u);
}

// Both refusals have to happen before anything is sent, which the empty control log at the end
// confirms.
TEST_F(LibusbHostTest, AControlRequestWithoutRoomOrOnAnotherPipeIsRefused) {
  auto intf = Interface(kPrinter);
  ASSERT_TRUE(intf);
  Bytes small(4);
  // Announces 256 bytes with room for 4. The 99 shows that a refusal also sets the done length to
  // 0, so a caller cannot take an old value for received data.
  DeviceRequest tooLong{0xA1, 0, 0, 0, 256, small, 99};
  EXPECT_EQ(intf->ControlRequest(0, tooLong), LIBUSB_ERROR_INVALID_PARAM);
  EXPECT_EQ(tooLong.wLenDone, 0u);
  // This request fits its buffer, so the pipe number alone is the reason for the refusal.
  DeviceRequest otherPipe{0xA1, 0, 0, 0, 4, small, 0};
  EXPECT_EQ(intf->ControlRequest(1, otherPipe), LIBUSB_ERROR_INVALID_PARAM);
  EXPECT_TRUE(Bus().Record(kPrinter).controls.empty());
}

TEST_F(LibusbHostTest, TheCurrentSettingComesFromSysfsAndTheClaimSelectsItAgain) {
  // usblp's probe selected the bidirectional setting; sysfs tells without a request.
  auto intf = Accepted(kPrinter);
  ASSERT_TRUE(intf);
  // The 9 is no setting of the printer, so a call that left the value unwritten would be noticed.
  std::uint8_t value = 9;
  ASSERT_EQ(intf->GetAlternateSetting(value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(intf->GetInterfaceProtocol(value), 0);
  // The interface protocol tells the settings apart: in the printer class 1 is unidirectional and
  // 2 is bidirectional.
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(Bus().Record(kPrinter).controls.empty());
  EXPECT_TRUE(Bus().Record(kPrinter).ioctls.empty()) << "the device was not even opened";

  // Detaching usblp puts the interface at setting 0; the claim selects 1 again.
  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  EXPECT_EQ(Bus().Record(kPrinter).alternate, 1);
  EXPECT_EQ(intf->GetNumEndpoints(value), 0);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(intf->USBInterfaceClose(), 0);
  EXPECT_EQ(Bus().Record(kPrinter).unclaimedUse, 0);

  // Without a driver the interface stays at setting 0.
  intf.reset();
  // The unbinding comes before a new object is made, so that the object reads the setting as it
  // stands now and carries over nothing from the one before.
  Bus().Unbind(kPrinter);
  intf = Accepted(kPrinter);
  ASSERT_TRUE(intf);
  ASSERT_EQ(intf->GetAlternateSetting(value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(intf->GetInterfaceProtocol(value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(intf->GetNumEndpoints(value), 0);
  EXPECT_EQ(value, 1);

  // Selecting needs the claim.
  const int selects = Count(Bus().Record(kPrinter).ioctls, "SETINTERFACE");
  EXPECT_EQ(intf->SetAlternateInterface(1), LIBUSB_ERROR_NOT_FOUND);
  EXPECT_EQ(Count(Bus().Record(kPrinter).ioctls, "SETINTERFACE"), selects);

  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  ASSERT_EQ(intf->SetAlternateInterface(1), 0);
  EXPECT_EQ(Bus().Record(kPrinter).alternate, 1);
  EXPECT_EQ(intf->GetInterfaceProtocol(value), 0);
  EXPECT_EQ(value, 2);
  // There is no setting 2: the kernel refuses, setting 1 stays.
  EXPECT_LT(intf->SetAlternateInterface(2), 0);
  // The failed selection must leave the object's idea of the current setting alone. Otherwise pipe
  // references would be looked up in a setting that is not active.
  EXPECT_EQ(intf->GetInterfaceProtocol(value), 0);
  EXPECT_EQ(value, 2);
  // The release puts the interface at setting 0; the object keeps setting 1 for its
  // next claim.
  EXPECT_EQ(intf->USBInterfaceClose(), 0);
  EXPECT_EQ(Bus().Record(kPrinter).alternate, 0);
  EXPECT_EQ(intf->GetAlternateSetting(value), 0);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  EXPECT_EQ(Bus().Record(kPrinter).alternate, 1);
  EXPECT_EQ(intf->USBInterfaceClose(), 0);
  EXPECT_EQ(Bus().Record(kPrinter).unclaimedUse, 0);
}

TEST_F(LibusbHostTest, ARequestThatWouldClaimTheInterfaceIsNotSentUnclaimed) {
  auto intf = Accepted(kPrinter);
  ASSERT_TRUE(intf);
  // The first three fields are the request, and the last is the status it must give while the
  // interface is not claimed.
  struct Case {
    std::uint8_t type;
    std::uint8_t request;
    std::uint16_t index;
    HostStatus unclaimed;
  };
  // The low bits of the type name the recipient: 0x80 is the device, 0x81 and 0xA1 an interface,
  // 0x82 an endpoint. Requests to an interface or endpoint make usbfs claim the interface, so they
  // are refused, except GET_DEVICE_ID for a setting that exists. Its index 0x0005 would mean
  // interface 0, setting 5, which the printer does not have.
  const Case cases[] = {
      {.type = 0x81,
       .request = 10,
       .index = 0,
       .unclaimed = LIBUSB_ERROR_NOT_FOUND},  // GET_INTERFACE
      {.type = 0xA1,
       .request = 1,
       .index = 0,
       .unclaimed = LIBUSB_ERROR_NOT_FOUND},  // GET_PORT_STATUS
      {.type = 0x82,
       .request = 0,
       .index = 0x82,
       .unclaimed = LIBUSB_ERROR_NOT_FOUND},  // GET_STATUS of an endpoint
      {.type = 0xA1,
       .request = 0,
       .index = 0x0005,
       .unclaimed = LIBUSB_ERROR_NOT_FOUND},  // GET_DEVICE_ID of no setting
      {.type = 0xA1,
       .request = 0,
       .index = 0x0001,
       .unclaimed = 0},  // GET_DEVICE_ID: usbfs lets it through
      {.type = 0x80, .request = 6, .index = 0, .unclaimed = 0},  // to the device
  };
  for (const Case& c : cases) {
    // GET_DESCRIPTOR needs a descriptor to ask for, here string 1. The other requests of the table
    // take 0.
    const std::uint16_t value = c.type == 0x80 ? 0x0301 : 0;
    EXPECT_EQ(Control(*intf, c.type, c.request, value, c.index, 8).status, c.unclaimed)
        << int{c.type} << " " << int{c.request};
  }
  // The refused requests did not reach the kernel, or they would have been counted here as uses of
  // an unclaimed interface.
  EXPECT_EQ(Bus().Record(kPrinter).unclaimedUse, 0);
  EXPECT_EQ(Bus().Record(kPrinter).driver, "usblp");
  // Claimed, it may be asked; unbinding usblp put it at setting 0.
  Bus().Unbind(kPrinter);
  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  // Compares with a vector of one zero byte, so an empty answer fails as well as another setting
  // would.
  EXPECT_EQ(Control(*intf, 0x81, 10, 0, 0, 1).bytes, Bytes{0});
  EXPECT_EQ(intf->USBInterfaceClose(), 0);
}

TEST_F(LibusbHostTest, PipesAreTheEndpointsOfTheCurrentSetting) {
  auto intf = OpenPrinter();
  ASSERT_TRUE(intf);
  struct Expected {
    std::uint8_t pipe;
    std::uint8_t direction;
    std::uint8_t number;
  };
  // Pipe reference and endpoint number happen to agree in both rows, but they are different
  // things: the reference is the position in the setting, and the number belongs to the endpoint
  // address.
  for (const Expected& e : {Expected{.pipe = 1, .direction = kDirectionOut, .number = 1},
                            Expected{.pipe = 2, .direction = kDirectionIn, .number = 2}}) {
    PipeProperties p;
    ASSERT_EQ(intf->GetPipeProperties(e.pipe, p), 0);
    EXPECT_EQ(p.direction, e.direction);
    EXPECT_EQ(p.number, e.number);
    EXPECT_EQ(p.transferType, kTransferBulk);
    EXPECT_EQ(p.maxPacketSize, 512);
    EXPECT_EQ(p.interval, 0);
    EXPECT_EQ(intf->GetPipeStatus(e.pipe), 0);
  }
  PipeProperties p;
  // The setting has two endpoints, so 3 is the first reference past the end.
  EXPECT_EQ(intf->GetPipeProperties(3, p), LIBUSB_ERROR_INVALID_PARAM);
  std::uint8_t value = 0;
  EXPECT_EQ(intf->GetConfigurationValue(value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(intf->GetInterfaceNumber(value), 0);
  EXPECT_EQ(value, 0);
}

// With usblp bound at the bidirectional setting, the open takes its node: the command
// and the reply go through it, and nothing is detached, claimed or selected.
TEST_F(LibusbHostTest, WithUsblpBoundTheExchangeGoesThroughItsNode) {
  PrinterState state;
  state.settings.full_cut = 7;
  Bus().Reset(state);
  auto intf = Accepted(kPrinter);
  ASSERT_TRUE(intf);
  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  EXPECT_EQ(intf->GetPipeStatus(kOutPipe), 0);
  ASSERT_EQ(intf->WritePipe(kOutPipe, kGetFullCut), 0);
  std::array<std::uint8_t, 32> reply{};
  std::uint32_t received = 0;
  // A read through the node may succeed with nothing received while the reply is not there yet, so
  // reading is repeated. The limit of 20 cycles ends the wait if no reply comes, and the length
  // check after the loop then fails.
  for (int cycle = 0; cycle < 20 && received == 0; ++cycle) {
    ASSERT_EQ(intf->ReadPipe(kInPipe, reply, received), 0);
  }
  EXPECT_EQ(received, 32u);
  EXPECT_EQ(reply[30], 7);
  ASSERT_EQ(intf->USBInterfaceClose(), 0);

  const emulated::DeviceRecord record = Bus().Record(kPrinter);
  EXPECT_EQ(record.wire.at(0), "out 55 0B 04 0E");
  EXPECT_EQ(record.ioctls, std::vector<std::string>{}) << "usbfs was not used";
  EXPECT_EQ(record.driver, "usblp");
  EXPECT_EQ(record.alternate, 1);
  EXPECT_FALSE(record.claimed);
  // Closed, the pipes are no longer there.
  EXPECT_EQ(intf->WritePipe(kOutPipe, kGetFullCut), LIBUSB_ERROR_NOT_FOUND);
}

// usblp at a setting without a way back (which it selects only where the interface has
// no bidirectional one): the open detaches it and claims the interface at the setting
// chosen, and the close gives it back.
TEST_F(LibusbHostTest, WithUsblpAtAOneWaySettingOpeningDetachesItAndClosingGivesItBack) {
  // Done before the interface is fetched, so that the object finds usblp at setting 0, where its
  // node could carry no reply.
  Bus().SetAlternate(kPrinter, 0);
  auto intf = Accepted(kPrinter);
  ASSERT_TRUE(intf);
  EXPECT_EQ(Bus().Record(kPrinter).driver, "usblp");

  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  // The record is a snapshot and does not follow the bus, so it is fetched again after the close.
  emulated::DeviceRecord record = Bus().Record(kPrinter);
  EXPECT_TRUE(record.claimed);
  EXPECT_EQ(record.driver, "usbfs");
  // Detaching and claiming are one ioctl here, which leaves no moment in between at which another
  // program could take the interface.
  EXPECT_EQ(Count(record.ioctls, "DISCONNECT_CLAIM"), 1);

  ASSERT_EQ(intf->USBInterfaceClose(), 0);
  record = Bus().Record(kPrinter);
  EXPECT_FALSE(record.claimed);
  EXPECT_EQ(record.driver, "usblp");
  EXPECT_EQ(Count(record.ioctls, "RELEASEINTERFACE"), 1);
  EXPECT_EQ(Count(record.ioctls, "CONNECT"), 1);
  // Closing what is not open does nothing.
  EXPECT_EQ(intf->USBInterfaceClose(), 0);
  // The count is still 1 after a second close, so that close did not release again.
  EXPECT_EQ(Count(Bus().Record(kPrinter).ioctls, "RELEASEINTERFACE"), 1);
}

// While a printer is only being looked at, open, select and close change the object and not the
// device. That lets a search try the settings of a printer that may turn out not to be the target.
TEST_F(LibusbHostTest, BeforeTheSearchAcceptsItTheWalkSelectsInTheObjectOnly) {
  auto intf = Interface(kPrinter);
  ASSERT_TRUE(intf);
  std::uint8_t value = 9;
  EXPECT_EQ(intf->SetAlternateInterface(0), LIBUSB_ERROR_NOT_FOUND) << "not open";
  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  ASSERT_EQ(intf->SetAlternateInterface(0), 0);
  EXPECT_EQ(intf->GetAlternateSetting(value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(intf->GetInterfaceProtocol(value), 0);
  EXPECT_EQ(value, 1);
  // The object checks the number against the settings it knows and keeps its previous one on
  // failure.
  EXPECT_EQ(intf->SetAlternateInterface(2), LIBUSB_ERROR_NOT_FOUND) << "no such setting";
  EXPECT_EQ(intf->GetAlternateSetting(value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(intf->USBInterfaceClose(), 0);
  emulated::DeviceRecord record = Bus().Record(kPrinter);
  EXPECT_EQ(record.ioctls, std::vector<std::string>{}) << "the device was not even opened";
  EXPECT_EQ(record.driver, "usblp");
  // The object stands at setting 0 while the device is still at 1: the selection above stayed in
  // the object.
  EXPECT_EQ(record.alternate, 1);

  // Accepted, the open claims the interface at the setting the walk chose.
  intf->Accept();
  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  record = Bus().Record(kPrinter);
  // usblp stood at setting 1 but the object had been moved to 0, so the driver's node was not the
  // way in here: the driver was detached and the interface claimed.
  EXPECT_EQ(record.driver, "usbfs");
  EXPECT_EQ(record.alternate, 0);
  EXPECT_EQ(intf->USBInterfaceClose(), 0);
}

// There is no call to close, so the destructor has to give the interface back. Otherwise an early
// return in a caller would leave the printer taken.
TEST_F(LibusbHostTest, DestroyingAnOpenInterfaceReleasesIt) {
  auto intf = Accepted(kPrinter);
  ASSERT_TRUE(intf);
  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  intf.reset();
  const emulated::DeviceRecord record = Bus().Record(kPrinter);
  EXPECT_FALSE(record.claimed);
  EXPECT_EQ(record.driver, "usblp");
}

TEST_F(LibusbHostTest, AGetCommandIsWrittenAndItsReplyRead) {
  PrinterState state;
  state.settings.full_cut = 7;
  Bus().Reset(state);
  // OpenPrinter comes after the reset, because the reset would undo both the unbinding and the
  // claim.
  auto intf = OpenPrinter();
  ASSERT_TRUE(intf);

  ASSERT_EQ(intf->WritePipe(kOutPipe, kGetFullCut), 0);
  std::array<std::uint8_t, 32> reply{};
  std::uint32_t received = 0;
  // A single read is enough on this path, unlike through usblp's node, since the transfer itself
  // waits for the device up to its time-out.
  ASSERT_EQ(intf->ReadPipe(kInPipe, reply, received), 0);
  EXPECT_EQ(received, 32u);
  EXPECT_EQ(reply[30], 7);

  const emulated::DeviceRecord record = Bus().Record(kPrinter);
  // One line for the command and one for the reply. Asserted because both are indexed next.
  ASSERT_EQ(record.wire.size(), 2u);
  EXPECT_EQ(record.wire[0], "out 55 0B 04 0E");
  EXPECT_EQ(InBytes(record.wire[1]), Bytes(reply.begin(), reply.end()));
  // The read asked for a whole packet, not for 32 bytes.
  EXPECT_EQ(record.inLengths, (std::vector<std::uint32_t>{512}));
}

TEST_F(LibusbHostTest, AReplyLongerThanTheBufferIsCutToFit) {
  auto intf = OpenPrinter();
  ASSERT_TRUE(intf);
  ASSERT_EQ(intf->WritePipe(kOutPipe, kGetFullCut), 0);
  // The read is given the first 20 of 40 bytes. The other 20 are filled with 0xEE and act as a
  // guard that shows a write past the end.
  std::array<std::uint8_t, 40> memory;
  memory.fill(0xEE);
  std::uint32_t received = 0;
  ASSERT_EQ(intf->ReadPipe(kInPipe, std::span(memory).first(20), received), 0);
  EXPECT_EQ(received, 20u);
  const Bytes sent = InBytes(Bus().Record(kPrinter).wire.at(1));
  // Shows that the printer sent its full 32 bytes, so the cut to 20 was made on this side and not
  // by the device.
  ASSERT_EQ(sent.size(), 32u);
  EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 20, sent.begin()));
  EXPECT_TRUE(std::all_of(memory.begin() + 20, memory.end(), [](auto b) { return b == 0xEE; }));
}

TEST_F(LibusbHostTest, AReadThatGetsNoAnswerEndsAfterItsTimeOutWithNothing) {
  PrinterState state;
  // The command is accepted but no reply follows, so the read has nothing to end it except its
  // time-out.
  state.faults.reply = ReplyFault::kNone;
  Bus().Reset(state);
  auto intf = OpenPrinter();
  ASSERT_TRUE(intf);
  ASSERT_EQ(intf->WritePipe(kOutPipe, kGetFullCut), 0);

  std::array<std::uint8_t, 32> reply{};
  // Starts at 99 so that the check for 0 shows that the read sets the length itself. A time-out is
  // reported as success with nothing received, which lets callers poll in cycles.
  std::uint32_t received = 99;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(intf->ReadPipe(kInPipe, reply, received), 0);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(received, 0u);
  // The cycle waited for the device as long as its time-out, then libusb gave up.
  EXPECT_GE(elapsed, std::chrono::milliseconds(kReadTimeoutMs - 5));
  // One discard: the transfer still pending in the kernel was cancelled. Left pending, it could
  // take a reply meant for a later read.
  EXPECT_EQ(Bus().Record(kPrinter).discards, 1);
}

TEST_F(LibusbHostTest, PipesThatDoNotFitTheTransferAreRefusedWithoutTouchingAnEndpoint) {
  Bus().Unbind(kPrinter);
  auto intf = Accepted(kPrinter);
  ASSERT_TRUE(intf);
  std::array<std::uint8_t, 32> buffer{};
  std::uint32_t received = 0;
  // Not claimed yet.
  EXPECT_EQ(intf->GetPipeStatus(1), LIBUSB_ERROR_NOT_FOUND);
  // Before the claim the answer is NOT_FOUND even for a valid pipe. The wrong pipes below give
  // INVALID_PARAM, so a caller can tell the two conditions apart.
  EXPECT_EQ(intf->WritePipe(1, kGetFullCut), LIBUSB_ERROR_NOT_FOUND);

  ASSERT_EQ(intf->USBInterfaceOpen(), 0);
  ASSERT_EQ(intf->SetAlternateInterface(1), 0);
  struct Case {
    std::uint8_t pipe;
    bool write;
  };
  // Reference 0 is the control pipe, 3 and 255 lie past the two endpoints, and the last two rows
  // name an existing pipe in the wrong direction.
  const Case cases[] = {{.pipe = 0, .write = true},        {.pipe = 0, .write = false},
                        {.pipe = 3, .write = true},        {.pipe = 3, .write = false},
                        {.pipe = 255, .write = false},     {.pipe = kInPipe, .write = true},
                        {.pipe = kOutPipe, .write = false}};
  for (const Case& c : cases) {
    const HostStatus status =
        c.write ? intf->WritePipe(c.pipe, kGetFullCut) : intf->ReadPipe(c.pipe, buffer, received);
    EXPECT_EQ(status, LIBUSB_ERROR_INVALID_PARAM) << int{c.pipe} << (c.write ? " write" : " read");
  }
  EXPECT_EQ(intf->GetPipeStatus(0), LIBUSB_ERROR_INVALID_PARAM);
  EXPECT_EQ(received, 0u);
  // No transfer was handed to the kernel, so each refusal was made from the descriptors alone.
  EXPECT_EQ(Count(Bus().Record(kPrinter).ioctls, "SUBMITURB"), 0);
}

struct BlockedCase {
  const char* name;
  bool denied;  // this user may not open the node
  bool busy;    // another program holds the interface
  HostStatus open;
};

// Adds the parameter to the existing fixture through WithParamInterface, so the helpers of
// LibusbHostTest can be used here.
class BlockedPrinterTest : public LibusbHostTest,
                           public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedPrinterTest, IsStillIdentifiedAndItsOpenSaysWhy) {
  const BlockedCase& c = GetParam();
  Bus().SetBusy(kPrinter, c.busy);
  // Access is withdrawn for as long as this object lives. It is declared before the interface, so
  // the interface is destroyed first and access comes back after that.
  std::optional<emulated::ScopedNoAccess> noAccess;
  if (c.denied) {
    noAccess.emplace(kPrinter);
  }
  auto intf = Accepted(kPrinter);
  ASSERT_TRUE(intf);

  std::uint8_t value = 0;
  EXPECT_EQ(intf->GetInterfaceClass(value), 0);
  EXPECT_EQ(value, 7);
  const Answer device = Control(*intf, 0x80, 6, 0x0100, 0, 18);
  EXPECT_EQ(device.status, 0);
  EXPECT_EQ(device.bytes.size(), 18u);
  const VirtualIdentity identity = Bus().IdentityOf(kPrinter);
  EXPECT_EQ(StringOf(*intf, 1), identity.manufacturer);
  EXPECT_EQ(StringOf(*intf, 2), identity.product);
  EXPECT_EQ(StringOf(*intf, 3), identity.serial);

  EXPECT_EQ(intf->USBInterfaceOpen(), c.open);
  // Holds in both rows for different reasons: with access denied the way in is usblp's node, which
  // needs no claim, and with the interface held elsewhere the claim failed.
  EXPECT_FALSE(Bus().Record(kPrinter).claimed);
  // Closes the node in the first row. In the second nothing was opened, and the close has nothing
  // to do.
  intf->USBInterfaceClose();

  if (c.denied) {
    EXPECT_EQ(Bus().Record(kPrinter).ioctls, std::vector<std::string>{})
        << "nothing reached the device";
    EXPECT_EQ(Control(*intf, 0xA1, 0, 0, 0, 256).status, LIBUSB_ERROR_ACCESS);
    // Strings 1 to 3 could be read without access, but string 4 has no such source, so the request
    // needs the device node and brings back the access error.
    EXPECT_EQ(StringOf(*intf, 4), "<" + std::to_string(LIBUSB_ERROR_ACCESS) + ">");
    // Its setting comes from sysfs: the bidirectional one that usblp selected.
    EXPECT_EQ(intf->GetInterfaceProtocol(value), 0);
    EXPECT_EQ(value, 2);
  }
  bool listed = false;
  // The range-based loop binds to a member of a temporary, which keeps the whole listing alive
  // until the loop ends.
  for (const UsbDeviceInfo& info : ListPrinterDevices().devices) {
    if (info.address == Bus().AddressOf(kPrinter)) {
      listed = true;
      // For the printer held by another program the status is 0, since the listing tries to open
      // the device and does not claim its interface.
      EXPECT_EQ(info.openStatus, c.denied ? LIBUSB_ERROR_ACCESS : 0);
      EXPECT_EQ(info.product, identity.product);
    }
  }
  // Without this check the test would pass if the blocked printer were missing from the list,
  // because the loop would then compare nothing.
  EXPECT_TRUE(listed);
}

INSTANTIATE_TEST_SUITE_P(
    , BlockedPrinterTest,
    // usblp's node is still open to this user: the way in.
    ::testing::Values(BlockedCase{.name = "AccessDenied", .denied = true, .busy = false, .open = 0},
                      BlockedCase{.name = "HeldByAnotherProgram",
                                  .denied = false,
                                  .busy = true,
                                  .open = LIBUSB_ERROR_BUSY}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lx4170
