// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/tests/files.h"
#include "virtual/state_file.h"
#include "virtual/virtual_host.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// Tests drive a simulated USB host, and the printer model behind it, through the calls a real
// transport would make. Enumerate walks the search to a list of interfaces; Control,
// OpenBidirectional and ReadOnce then carry the traffic, and the results are compared with bytes
// written out by hand. By default index 0 is a device that is not a printer, index 1 another
// make's printer and index 2 the modelled one. Control requests work on an unopened interface, but
// pipes and alternate settings need it open first. The last tests back the model with a JSON state
// file that is edited while the host lives. A zero time-out lets empty reads return at once.
constexpr milliseconds kNoWait{0};

// Taking ints lets hex literals and computed bytes mix without casts at the call. Each value keeps
// only its low eight bits.
Bytes B(std::initializer_list<int> values) {
  Bytes out;
  for (const int v : values)
    out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// Follows the order the search needs: master port, matching, iterator, then CreateInterface after
// each successful Next. The checks do not stop the test, so a failed CreateInterface still adds an
// entry and later indexes stay in step. The interfaces outlive the iterator, which ends with this
// function.
std::vector<std::unique_ptr<UsbInterface>> Enumerate(UsbHost& host) {
  std::vector<std::unique_ptr<UsbInterface>> interfaces;
  EXPECT_EQ(host.MasterPort(), kHostSuccess);
  EXPECT_TRUE(host.MakeMatching());
  std::unique_ptr<UsbInterfaceIterator> iterator;
  EXPECT_EQ(host.GetMatchingServices(iterator), kHostSuccess);
  // EXPECT only records a failure, so without this guard a failed search would go on to
  // dereference a null iterator.
  if (!iterator)
    return interfaces;
  while (iterator->Next()) {
    std::unique_ptr<UsbInterface> intf;
    EXPECT_EQ(iterator->CreateInterface(intf), kHostSuccess);
    interfaces.push_back(std::move(intf));
  }
  return interfaces;
}

// The defaulted comparison lets one EXPECT_EQ check all three codes together.
struct ClassTriple {
  std::uint8_t interface_class, subclass, protocol;
  bool operator==(const ClassTriple&) const = default;
};

// Reads the codes of the current alternate setting, so the result can change on the same
// interface: the modelled printer gives 7, 1, 1 in setting 0 and 7, 1, 2 in setting 1.
ClassTriple Classes(UsbInterface& intf) {
  ClassTriple t{};
  EXPECT_EQ(intf.GetInterfaceClass(t.interface_class), kHostSuccess);
  EXPECT_EQ(intf.GetInterfaceSubClass(t.subclass), kHostSuccess);
  EXPECT_EQ(intf.GetInterfaceProtocol(t.protocol), kHostSuccess);
  return t;
}

// A control request into a buffer of `length` bytes; the bytes received.
Bytes Control(UsbInterface& intf, std::uint8_t type, std::uint8_t request, std::uint16_t value,
              std::uint16_t index, std::uint16_t length, HostStatus expected = kHostSuccess) {
  // The filler is not zero, so bytes counted as received but never written do not pass for real
  // zeros.
  Bytes buffer(length, 0xEE);
  DeviceRequest r{type, request, value, index, length, buffer, 0};
  EXPECT_EQ(intf.ControlRequest(0, r), expected);
  // Cuts the buffer to the count the call reported. A stalled request leaves that count at 0,
  // which is why callers compare such answers with an empty vector.
  buffer.resize(r.wLenDone);
  return buffer;
}

// Widens each character to a low byte and a zero byte, so 'V' becomes 56 00. This is right for
// ASCII only; the test with an accented letter spells out its bytes instead.
Bytes Utf16(std::string_view ascii) {
  Bytes out;
  for (const char c : ascii)
    out.insert(out.end(), {static_cast<std::uint8_t>(c), 0});
  return out;
}

// The first byte counts the whole descriptor, itself and the type byte 3 included: "Orvald" has 6
// characters, so 2 + 12 = 14. The count must fit one byte, which limits the text to 126
// characters.
Bytes StringDescriptor(std::string_view ascii) {
  Bytes out = {static_cast<std::uint8_t>(2 + 2 * ascii.size()), 3};
  const Bytes units = Utf16(ascii);
  out.insert(out.end(), units.begin(), units.end());
  return out;
}

// Opens the interface and reaches the bidirectional setting as the transport does.
void OpenBidirectional(UsbInterface& intf) {
  // A failed ASSERT returns from this helper only; the calling test carries on. Opening comes
  // first because an unopened interface refuses to change its setting.
  ASSERT_EQ(intf.USBInterfaceOpen(), kHostSuccess);
  ASSERT_EQ(intf.SetAlternateInterface(1), kHostSuccess);
}

// Makes one read from pipe 2, the IN pipe, and returns just the bytes received. Callers that
// expect a failure ignore the result and rely on the status check.
Bytes ReadOnce(UsbInterface& intf, std::size_t room, HostStatus expected = kHostSuccess) {
  Bytes buffer(room, 0);
  // Starts at an impossible count, so a read that succeeds without setting it returns 99 bytes and
  // cannot match an expected empty answer.
  std::uint32_t received = 99;
  EXPECT_EQ(intf.ReadPipe(2, buffer, received), expected);
  buffer.resize(received);
  return buffer;
}

// Builds the 32-byte answer to a settings query: zeros except for the value at offset 30. Negative
// settings appear there in two's complement, so -7 is 0xF9.
Bytes GetReply(int value) {
  Bytes reply(32, 0);
  reply[30] = static_cast<std::uint8_t>(value);
  return reply;
}

// The device ID expected from a default PrinterState, spelled out whole so that a changed default,
// key or key order fails the comparison.
const std::string kDeviceId =
    "MFG:Varnesk;MDL:LX-4170QDW;CMD:ESC/P,RASTER,ZTEMPLATE;CLS:PRINTER;SERN:000000000001;";

// Fixes the bus order that the other tests index by. The modelled printer comes last, so code that
// takes the first device, or the first printer-class device, picks the wrong one.
TEST(VirtualHostEnumeration, OffersAnotherDeviceThenAnotherPrinterThenTheModel) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  // This must be a fatal check, because the lines below index the list.
  ASSERT_EQ(interfaces.size(), 3u);
  EXPECT_EQ(Classes(*interfaces[0]), (ClassTriple{8, 6, 0x50}));
  EXPECT_EQ(Classes(*interfaces[1]), (ClassTriple{7, 1, 2}));
  EXPECT_EQ(Classes(*interfaces[2]), (ClassTriple{7, 1, 1}));

  std::vector<std::uint32_t> handles;
  for (auto& intf : interfaces) {
    std::uint32_t device = 0;
    EXPECT_EQ(intf->GetDevice(device), kHostSuccess);
    EXPECT_NE(device, 0u);
    handles.push_back(device);
  }
  EXPECT_NE(handles[0], handles[1]);
  EXPECT_NE(handles[1], handles[2]);

  // The number starts at 99 because 0 is the expected answer; starting from 0 would hide a call
  // that never sets it.
  std::uint8_t configuration = 0, number = 99;
  EXPECT_EQ(interfaces[2]->GetConfigurationValue(configuration), kHostSuccess);
  EXPECT_EQ(interfaces[2]->GetInterfaceNumber(number), kHostSuccess);
  EXPECT_EQ(configuration, 1);
  EXPECT_EQ(number, 0);
}

// A disconnected model drops out of the search, while the two other devices keep their places.
TEST(VirtualHostEnumeration, APrinterThatIsNotConnectedIsNotOffered) {
  PrinterState state;
  state.faults.connected = false;
  VirtualHost host(state, kNoWait);
  auto interfaces = Enumerate(host);
  ASSERT_EQ(interfaces.size(), 2u);
  // The high byte of the value is the descriptor type and the low byte its index: 0x0301 asks for
  // string 1, the manufacturer.
  EXPECT_EQ(Control(*interfaces[1], 0x80, 6, 0x0301, 0, 255), StringDescriptor("Orvald"))
      << "the printer left is the other make's";
}

// The iterator starts before the first device, so Next must succeed before there is anything to
// create. Both refusals leave the output pointer null.
TEST(VirtualHostEnumeration, AnInterfaceCannotBeMadeBeforeNextOrAfterTheEnd) {
  VirtualHost host(PrinterState{}, kNoWait);
  std::unique_ptr<UsbInterfaceIterator> iterator;
  ASSERT_EQ(host.GetMatchingServices(iterator), kHostSuccess);
  std::unique_ptr<UsbInterface> intf;
  EXPECT_EQ(iterator->CreateInterface(intf), host_error::kInvalidParam);
  while (iterator->Next()) {
  }
  EXPECT_EQ(iterator->CreateInterface(intf), host_error::kInvalidParam);
  EXPECT_FALSE(intf);
}

TEST(VirtualHostDescriptors, DeviceDescriptorNamesTheIdsAndTheStrings) {
  // Descriptors carry 16-bit numbers low byte first, so each ID is split into two bytes here.
  const std::uint8_t vid_lo = kVirtualPrinterUsbIds.vendor & 0xFF;
  const std::uint8_t vid_hi = kVirtualPrinterUsbIds.vendor >> 8;
  const std::uint8_t pid_lo = kVirtualPrinterUsbIds.product & 0xFF;
  const std::uint8_t pid_hi = kVirtualPrinterUsbIds.product >> 8;
  {
    VirtualHost host(PrinterState{}, kNoWait);
    auto interfaces = Enumerate(host);
    // The last four bytes are the string indexes for manufacturer, product and serial number, 1, 2
    // and 3, followed by the number of configurations.
    EXPECT_EQ(Control(*interfaces[2], 0x80, 6, 0x0100, 0, 18),
              B({0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, vid_lo, vid_hi, pid_lo, pid_hi,
                 0x00, 0x01, 1, 2, 3, 1}));
    EXPECT_EQ(Control(*interfaces[2], 0x80, 6, 0x0100, 0, 8).size(), 8u) << "cut to wLength";
  }
  PrinterState state;
  state.identity.serial = "";
  VirtualHost host(state, kNoWait);
  auto interfaces = Enumerate(host);
  // Byte 16 is the index of the serial string, 3 in the descriptor above. An index of 0 tells the
  // host there is none, and asking for string 3 anyway stalls.
  EXPECT_EQ(Control(*interfaces[2], 0x80, 6, 0x0100, 0, 18)[16], 0)
      << "a printer without a serial number has no serial string";
  EXPECT_EQ(Control(*interfaces[2], 0x80, 6, 0x0303, 0, 255, host_error::kPipe), Bytes{});
}

TEST(VirtualHostDescriptors, ConfigurationDescriptorHasBothAlternateSettings) {
  // The third and fourth bytes hold the total length, low byte first: 9 + 2 * (9 + 7 + 7) = 55 =
  // 0x37. Adding an endpoint or a setting changes this total too.
  const Bytes expected = B({
      0x09, 0x02, 0x37, 0x00, 0x01, 0x01, 0x00, 0xC0, 0x01,  // configuration 1
      0x09, 0x04, 0x00, 0x00, 0x02, 0x07, 0x01, 0x01, 0x00,  // interface 0, setting 0
      0x07, 0x05, 0x01, 0x02, 0x40, 0x00, 0x00,              // bulk OUT 1
      0x07, 0x05, 0x82, 0x02, 0x40, 0x00, 0x00,              // bulk IN 2
      0x09, 0x04, 0x00, 0x01, 0x02, 0x07, 0x01, 0x02, 0x00,  // interface 0, setting 1
      0x07, 0x05, 0x01, 0x02, 0x40, 0x00, 0x00,              //
      0x07, 0x05, 0x82, 0x02, 0x40, 0x00, 0x00,              //
  });
  EXPECT_EQ(VirtualPrinterConfigurationDescriptor(), expected);
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  // The request allows 255 bytes but gets 55: a short answer is a success, and the received count
  // tells its size.
  EXPECT_EQ(Control(*interfaces[2], 0x80, 6, 0x0200, 0, 255), expected);
  // Ties the descriptor builder to the answer on the bus, so the two cannot drift apart for the
  // default identity.
  const auto device = VirtualPrinterDeviceDescriptor(VirtualIdentity{});
  EXPECT_EQ(Bytes(device.begin(), device.end()), Control(*interfaces[2], 0x80, 6, 0x0100, 0, 18));
}

TEST(VirtualHostDescriptors, StringDescriptorsCarryTheIdentityInUtf16Le) {
  PrinterState state;
  state.identity = {.manufacturer = "Varnesk", .product = "LX-4170QDW", .serial = "SN-9"};
  VirtualHost host(state, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  // String 0 is not text but the list of languages, here the single ID 0x0409 with its low byte
  // first.
  EXPECT_EQ(Control(printer, 0x80, 6, 0x0300, 0, 255), B({4, 3, 0x09, 0x04}));
  // The language ID in wIndex does not matter: 0 and 0x0409 give the same.
  EXPECT_EQ(Control(printer, 0x80, 6, 0x0301, 0, 255), StringDescriptor("Varnesk"));
  EXPECT_EQ(Control(printer, 0x80, 6, 0x0301, 0x0409, 255), StringDescriptor("Varnesk"));
  EXPECT_EQ(Control(printer, 0x80, 6, 0x0301, 0x0407, 255), StringDescriptor("Varnesk"));
  EXPECT_EQ(Control(printer, 0x80, 6, 0x0302, 0, 255), StringDescriptor("LX-4170QDW"));
  EXPECT_EQ(Control(printer, 0x80, 6, 0x0303, 0, 255), StringDescriptor("SN-9"));
  // Strings 1 to 3 are the identity texts; index 4 has nothing behind it and stalls.
  EXPECT_EQ(Control(printer, 0x80, 6, 0x0304, 0, 255, host_error::kPipe), Bytes{});

  // The other printer has its own fixed identity, which the state given to the host does not
  // change.
  EXPECT_EQ(Control(*interfaces[1], 0x80, 6, 0x0301, 0, 255), StringDescriptor("Orvald"));
  EXPECT_EQ(Control(*interfaces[1], 0x80, 6, 0x0302, 0, 255), StringDescriptor("TP-20"));
}

// Covers the conversion from UTF-8 to UTF-16 and the cut at the largest descriptor. Two header
// bytes and 126 units make 254 bytes, the most a one-byte count can hold in whole units.
TEST(VirtualHostDescriptors, NonAsciiAndOverlongIdentityTexts) {
  PrinterState state;
  state.identity.manufacturer = "Varn\xC3\xA9sk";  // é
  state.identity.product = std::string(130, 'x');  // longer than a descriptor holds
  state.identity.serial = std::string(125, 'y') + "\xF0\x9F\x98\x80";  // ends in a surrogate pair
  VirtualHost host(state, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  // The two UTF-8 bytes C3 A9 become one unit, E9 00, so the text has 7 units and the descriptor 2
  // + 14 = 16 bytes.
  EXPECT_EQ(Control(printer, 0x80, 6, 0x0301, 0, 255),
            B({16, 3, 'V', 0, 'a', 0, 'r', 0, 'n', 0, 0xE9, 0, 's', 0, 'k', 0}));
  const Bytes product = Control(printer, 0x80, 6, 0x0302, 0, 255);
  EXPECT_EQ(product.size(), 254u);
  EXPECT_EQ(product[0], 254);
  // The 125 letters leave room for one more unit, but the last character needs two. It is dropped
  // whole, so the length is 252 and not 254.
  const Bytes serial = Control(printer, 0x80, 6, 0x0303, 0, 255);
  EXPECT_EQ(serial[0], 2 + 2 * 125) << "a surrogate pair is not cut in half";
}

TEST(VirtualHostDeviceId, AnswersWithTwoLengthBytesMsbFirstThenTheText) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  // The length counts its own two bytes: the text has 84 characters, so the prefix is 00 56, which
  // is 86. The zero high byte holds only while the total is below 256.
  Bytes expected = {0x00, static_cast<std::uint8_t>(kDeviceId.size() + 2)};
  expected.insert(expected.end(), kDeviceId.begin(), kDeviceId.end());
  // For this request the index carries the interface number in its high byte and the alternate
  // setting in its low byte.
  EXPECT_EQ(Control(printer, 0xA1, 0, 0, 0x0000, 256), expected);
  EXPECT_EQ(Control(printer, 0xA1, 0, 0, 0x0001, 256), expected) << "setting 1 too";
  // A short request cuts the text, but the two length bytes still give the full size.
  EXPECT_EQ(Control(printer, 0xA1, 0, 0, 0x0000, 10),
            Bytes(expected.begin(), expected.begin() + 10));

  // A wrong configuration index, interface or setting is stalled.
  EXPECT_EQ(Control(printer, 0xA1, 0, 1, 0x0000, 256, host_error::kPipe), Bytes{});
  // Index 0x0100 names interface 1, and 0x0002 below names setting 2 of interface 0; neither
  // exists.
  EXPECT_EQ(Control(printer, 0xA1, 0, 0, 0x0100, 256, host_error::kPipe), Bytes{});
  EXPECT_EQ(Control(printer, 0xA1, 0, 0, 0x0002, 256, host_error::kPipe), Bytes{});
  EXPECT_EQ(Control(*interfaces[0], 0xA1, 0, 0, 0x0000, 256, host_error::kPipe), Bytes{})
      << "a device that is not a printer has no device ID";

  const std::string other = "MFG:Orvald;MDL:TP-20;CMD:TPCL;CLS:PRINTER;SERN:OR0020-0042;";
  const Bytes other_id = Control(*interfaces[1], 0xA1, 0, 0, 0x0000, 256);
  // Skips the two length bytes to compare the text alone.
  EXPECT_EQ(std::string(other_id.begin() + 2, other_id.end()), other);
}

// Shows how a client copes with an ID above 256 bytes: the first answer is cut but announces the
// full length, and a second request with that length gets it all. A length of 316, for example, is
// sent as 01 3C.
TEST(VirtualHostDeviceId, ALongIdCountsItsLengthInBothBytes) {
  PrinterState state;
  state.identity.product = std::string(126, 'P');
  state.identity.serial = std::string(126, 'S');
  VirtualHost host(state, kNoWait);
  auto interfaces = Enumerate(host);
  const std::size_t length = host.printer().DeviceId().size() + 2;
  // Without this the high length byte would be 0, and the test would not show that both bytes are
  // used.
  ASSERT_GT(length, 256u);
  const Bytes first = Control(*interfaces[2], 0xA1, 0, 0, 0, 256);
  EXPECT_EQ(first.size(), 256u);
  EXPECT_EQ(first[0], length >> 8);
  EXPECT_EQ(first[1], length & 0xFF);
  EXPECT_EQ(Control(*interfaces[2], 0xA1, 0, 0, 0, static_cast<std::uint16_t>(length)).size(),
            length);
}

// Follows one interface from closed to open, through both settings and back to closed. Outside the
// open period, changing the setting or closing reports kNotFound.
TEST(VirtualHostInterface, TheAlternateSettingWalkReachesTheBidirectionalSetting) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  std::uint8_t alt = 99;

  EXPECT_EQ(printer.SetAlternateInterface(1), host_error::kNotFound) << "the interface is not open";
  ASSERT_EQ(printer.USBInterfaceOpen(), kHostSuccess);
  EXPECT_EQ(printer.GetAlternateSetting(alt), kHostSuccess);
  EXPECT_EQ(alt, 0);
  EXPECT_EQ(printer.SetAlternateInterface(1), kHostSuccess);
  EXPECT_EQ(printer.GetAlternateSetting(alt), kHostSuccess);
  EXPECT_EQ(alt, 1);
  EXPECT_EQ(Classes(printer), (ClassTriple{7, 1, 2}));
  // Reads the setting with the standard control request, which must agree with the host's own
  // GetAlternateSetting.
  EXPECT_EQ(Control(printer, 0x81, 10, 0, 0, 1), B({1})) << "GET_INTERFACE agrees";
  // kNotFound also stands for a setting that does not exist; here the interface is open.
  EXPECT_EQ(printer.SetAlternateInterface(2), host_error::kNotFound);
  EXPECT_EQ(printer.SetAlternateInterface(0), kHostSuccess);
  EXPECT_EQ(Classes(printer), (ClassTriple{7, 1, 1}));
  EXPECT_EQ(printer.USBInterfaceClose(), kHostSuccess);
  EXPECT_EQ(printer.USBInterfaceClose(), host_error::kNotFound) << "closing twice";
}

// Pipes are numbered from 1 in both settings, OUT first and then IN. Properties of pipe 0 are
// refused just like those of pipe 3, one past the end.
TEST(VirtualHostInterface, PipesOfBothSettingsAreABulkOutAndABulkIn) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  ASSERT_EQ(printer.USBInterfaceOpen(), kHostSuccess);
  for (const std::uint8_t setting : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "setting " << int{setting});
    ASSERT_EQ(printer.SetAlternateInterface(setting), kHostSuccess);
    std::uint8_t count = 0;
    ASSERT_EQ(printer.GetNumEndpoints(count), kHostSuccess);
    ASSERT_EQ(count, 2);
    PipeProperties out, in, none;
    ASSERT_EQ(printer.GetPipeProperties(1, out), kHostSuccess);
    ASSERT_EQ(printer.GetPipeProperties(2, in), kHostSuccess);
    EXPECT_EQ(printer.GetPipeProperties(0, none), host_error::kInvalidParam);
    EXPECT_EQ(printer.GetPipeProperties(3, none), host_error::kInvalidParam);
    EXPECT_EQ(out.direction, kDirectionOut);
    EXPECT_EQ(out.number, 1);
    EXPECT_EQ(out.transferType, kTransferBulk);
    EXPECT_EQ(out.maxPacketSize, 64);
    EXPECT_EQ(in.direction, kDirectionIn);
    EXPECT_EQ(in.number, 2);
    EXPECT_EQ(in.transferType, kTransferBulk);
    EXPECT_EQ(in.maxPacketSize, 64);
    EXPECT_EQ(printer.GetPipeStatus(1), kHostSuccess);
    EXPECT_EQ(printer.GetPipeStatus(2), kHostSuccess);
    EXPECT_EQ(printer.GetPipeStatus(3), host_error::kInvalidParam);
  }
}

// The layout lists one protocol for each alternate setting, in setting order. Protocol 1 here has
// the OUT pipe alone and protocol 2 has OUT and IN, so the bidirectional setting need not be
// number 1.
TEST(VirtualHostInterface, TheStateGivesTheLayoutOfARealPrinter) {
  struct Setting {
    std::uint8_t protocol;
    std::uint8_t pipes;
  };
  struct Case {
    std::vector<std::uint8_t> layout;
    std::vector<Setting> settings;
  };
  const Case cases[] = {
      {.layout = {1, 2}, .settings = {{.protocol = 1, .pipes = 1}, {.protocol = 2, .pipes = 2}}},
      {.layout = {2}, .settings = {{.protocol = 2, .pipes = 2}}},
      {.layout = {2, 1}, .settings = {{.protocol = 2, .pipes = 2}, {.protocol = 1, .pipes = 1}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout of " << c.layout.size());
    PrinterState state;
    state.usb.alternate_settings = c.layout;
    VirtualHost host(state, kNoWait);
    auto interfaces = Enumerate(host);
    UsbInterface& printer = *interfaces[2];
    ASSERT_EQ(printer.USBInterfaceOpen(), kHostSuccess);
    // The loop index doubles as the setting number, so the expected settings must stand in the
    // order of the layout.
    for (std::uint8_t setting = 0; setting < c.settings.size(); ++setting) {
      ASSERT_EQ(printer.SetAlternateInterface(setting), kHostSuccess);
      std::uint8_t value = 0;
      ASSERT_EQ(printer.GetInterfaceProtocol(value), kHostSuccess);
      EXPECT_EQ(value, c.settings[setting].protocol);
      ASSERT_EQ(printer.GetNumEndpoints(value), kHostSuccess);
      EXPECT_EQ(value, c.settings[setting].pipes);
      PipeProperties out;
      ASSERT_EQ(printer.GetPipeProperties(1, out), kHostSuccess);
      EXPECT_EQ(out.direction, kDirectionOut);
    }
    // The count of settings is also the first number past the last one, so it must be refused.
    EXPECT_EQ(printer.SetAlternateInterface(static_cast<std::uint8_t>(c.settings.size())),
              host_error::kNotFound);
    EXPECT_EQ(Control(printer, 0x80, 6, 0x0200, 0, 255),
              VirtualPrinterConfigurationDescriptor(c.layout));
  }
}

// Separates two refusals: kNotFound while the interface is closed, and kInvalidParam for a
// transfer against the pipe's direction once it is open.
TEST(VirtualHostInterface, TransfersNeedTheInterfaceOpenAndTheRightPipe) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  const Bytes get = B({0x55, 0x0B, 0x04, 0x0E});
  EXPECT_EQ(printer.GetPipeStatus(1), host_error::kNotFound);
  EXPECT_EQ(printer.WritePipe(1, get), host_error::kNotFound);
  ReadOnce(printer, 32, host_error::kNotFound);
  OpenBidirectional(printer);
  EXPECT_EQ(printer.WritePipe(2, get), host_error::kInvalidParam) << "pipe 2 is the IN pipe";
  Bytes buffer(32);
  std::uint32_t received = 0;
  EXPECT_EQ(printer.ReadPipe(1, buffer, received), host_error::kInvalidParam) << "pipe 1 is OUT";
  // None of the refused writes may reach the printer model.
  EXPECT_TRUE(host.printer().commands().empty());
}

TEST(VirtualHostInterface, AGetCommandIsAnsweredOnTheInPipe) {
  PrinterState state;
  // The query ending in 0E reads this setting, and the reply carries it as one byte: 256 - 7 = 249
  // = 0xF9.
  state.settings.full_cut = -7;
  // Declared before the host, which is given its address, so the log is destroyed after the host.
  RecordingWireLog log;
  VirtualHost host(state, kNoWait, &log);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  OpenBidirectional(printer);
  EXPECT_EQ(printer.WritePipe(1, B({0x1B, 0x40})), kHostSuccess);
  EXPECT_EQ(printer.WritePipe(1, B({0x1B, 0x69, 0x61, 0x01})), kHostSuccess);
  EXPECT_EQ(printer.WritePipe(1, B({0x55, 0x0B, 0x04, 0x0E})), kHostSuccess);
  // The first two writes cause no reply, so the first read gets the answer to the third. The read
  // has room for 64 bytes but returns the 32 there are.
  EXPECT_EQ(ReadOnce(printer, 64), GetReply(0xF9));
  EXPECT_EQ(ReadOnce(printer, 32), Bytes{}) << "nothing more: the read times out empty";
  EXPECT_EQ(printer.USBInterfaceClose(), kHostSuccess);
  // Three writes and one reply make four lines; the read that timed out empty adds none.
  EXPECT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[2], "out 55 0B 04 0E");
}

// A read smaller than the reply must not lose the rest: 20 bytes come first and the remaining 12
// stay queued for the next read.
TEST(VirtualHostInterface, AReplyReadInPiecesStaysQueuedBetweenReads) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  OpenBidirectional(printer);
  ASSERT_EQ(printer.WritePipe(1, B({0x1B, 0x69, 0x53})), kHostSuccess);
  const Bytes first = ReadOnce(printer, 20);
  const Bytes rest = ReadOnce(printer, 32);
  EXPECT_EQ(first.size(), 20u);
  EXPECT_EQ(rest.size(), 12u);
  EXPECT_NE(first[10], 0) << "tape width";
}

// An empty read is a success with no bytes, not an error. Only the lower bound of the wait is
// checked, since a busy machine may take longer.
TEST(VirtualHostInterface, AReadThatReceivesNothingWaitsTheTimeOutAndReturnsNoBytes) {
  VirtualHost host(PrinterState{}, milliseconds(20));
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  OpenBidirectional(printer);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadOnce(printer, 32), Bytes{});
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(20));
}

// The reply is due after 5 ms, well inside the time-out of 10 seconds. The wide gap keeps a slow
// machine from failing the test.
TEST(VirtualHostInterface, ALateReplyDueWithinTheTimeOutIsWaitedFor) {
  PrinterState state;
  state.settings.length = 4;
  state.faults.reply = ReplyFault::kLate;
  state.faults.late_ms = 5;
  VirtualHost host(state, milliseconds(10000));
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  OpenBidirectional(printer);
  ASSERT_EQ(printer.WritePipe(1, B({0x55, 0x0B, 0x04, 0x0D})), kHostSuccess);
  EXPECT_EQ(ReadOnce(printer, 32), GetReply(4));
}

// With no waiting time and a reply due in a minute, the read comes back empty, yet the reply stays
// pending instead of being dropped.
TEST(VirtualHostInterface, ALateReplyDueAfterTheTimeOutIsNotInThisRead) {
  PrinterState state;
  state.faults.reply = ReplyFault::kLate;
  state.faults.late_ms = 60000;
  VirtualHost host(state, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  OpenBidirectional(printer);
  ASSERT_EQ(printer.WritePipe(1, B({0x55, 0x0B, 0x04, 0x0D})), kHostSuccess);
  EXPECT_EQ(ReadOnce(printer, 32), Bytes{});
  EXPECT_TRUE(host.printer().NextReplyTime()) << "still on its way";
}

TEST(VirtualHostInterface, TheOtherPrinterTakesBytesButNeverAnswers) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& other = *interfaces[1];
  ASSERT_EQ(other.USBInterfaceOpen(), kHostSuccess);
  EXPECT_EQ(other.WritePipe(1, B({0x55, 0x0B, 0x04, 0x0E})), kHostSuccess);
  EXPECT_EQ(other.WritePipe(1, {}), kHostSuccess);
  EXPECT_EQ(ReadOnce(other, 32), Bytes{});
  // Each write is kept as its own entry, so the empty write shows up as an empty second element.
  EXPECT_EQ(host.other_printer_received(), (std::vector<Bytes>{B({0x55, 0x0B, 0x04, 0x0E}), {}}));
  EXPECT_TRUE(host.non_printer_received().empty());
  EXPECT_TRUE(host.printer().commands().empty());
}

// Two searches give separate objects for the same device, and one of them can hold it open at a
// time. The hold ends with a close or when the holder is destroyed.
TEST(VirtualHostInterface, AnOpenInterfaceIsBusyForAnotherUntilClosedOrDestroyed) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto first = Enumerate(host);
  auto second = Enumerate(host);
  ASSERT_EQ(first[2]->USBInterfaceOpen(), kHostSuccess);
  EXPECT_EQ(second[2]->USBInterfaceOpen(), host_error::kBusy);
  // An interface that failed to open holds nothing, so it cannot close the device on the owner's
  // behalf.
  EXPECT_EQ(second[2]->USBInterfaceClose(), host_error::kNotFound);
  EXPECT_EQ(first[2]->GetPipeStatus(1), kHostSuccess) << "a failed open leaves the owner alone";
  EXPECT_EQ(first[2]->USBInterfaceClose(), kHostSuccess);
  EXPECT_EQ(second[2]->USBInterfaceOpen(), kHostSuccess);
  // Destroys the holder without closing it; the next open succeeds only if destruction releases
  // the device.
  second.clear();
  EXPECT_EQ(first[2]->USBInterfaceOpen(), kHostSuccess);
}

// The disconnection happens while the interface is open, so the calls find it held but report
// kNoDevice, which must be told apart from the kNotFound of a closed interface.
TEST(VirtualHostInterface, UnpluggedWhileHeldEveryDeviceCallFails) {
  VirtualHost host(PrinterState{}, kNoWait);
  auto interfaces = Enumerate(host);
  UsbInterface& printer = *interfaces[2];
  OpenBidirectional(printer);
  // Changes a copy of the current state, so the connection is the only thing that differs when it
  // is set again.
  PrinterState state = host.printer().state();
  state.faults.connected = false;
  host.printer().SetState(state);
  std::uint32_t device = 0;
  std::uint8_t alt = 0;
  EXPECT_EQ(printer.WritePipe(1, B({0x1B, 0x40})), host_error::kNoDevice);
  ReadOnce(printer, 32, host_error::kNoDevice);
  EXPECT_EQ(printer.GetPipeStatus(1), host_error::kNoDevice);
  EXPECT_EQ(printer.GetDevice(device), host_error::kNoDevice);
  EXPECT_EQ(printer.GetAlternateSetting(alt), host_error::kNoDevice);
  Control(printer, 0x80, 6, 0x0100, 0, 18, host_error::kNoDevice);
  EXPECT_TRUE(host.printer().commands().empty());
  EXPECT_EQ(Enumerate(host).size(), 2u);
}

TEST(VirtualHostStateFile, AMissingStateFileIsCreatedWithTheDefaults) {
  // Declared before the host, so the directory outlives the host that uses files in it.
  const TempDir dir("lx4170-host");
  const fs::path path = dir.path() / "printer.json";
  VirtualHost host(path, kNoWait);
  EXPECT_EQ(host.state_error(), "");
  // The expected defaults are built from the resolved path, the same form of the path the host
  // works with.
  EXPECT_EQ(ReadFile(path), StateToJson(StateFileDefaults(StateFile(path).resolved())));
  EXPECT_EQ(Enumerate(host).size(), 3u);
}

// One host lives through the whole test while the file is changed under it. An outside edit must
// show in the next exchange, and a setting changed over USB must be saved without undoing that
// edit.
TEST(VirtualHostStateFile, EditsBetweenExchangesTakeEffectAndSetsAreWrittenBack) {
  const TempDir dir("lx4170-host");
  const fs::path path = dir.path() / "printer.json";
  PrinterState state;
  state.settings.half_cut = 7;
  ASSERT_EQ(SaveStateFile(path, state), "");
  VirtualHost host(path, kNoWait);

  {
    auto interfaces = Enumerate(host);
    UsbInterface& printer = *interfaces[2];
    OpenBidirectional(printer);
    ASSERT_EQ(printer.WritePipe(1, B({0x55, 0x0B, 0x04, 0x0F})), kHostSuccess);
    EXPECT_EQ(ReadOnce(printer, 32), GetReply(7));
    EXPECT_EQ(printer.USBInterfaceClose(), kHostSuccess);
  }

  // The reply carries this as 256 - 14 = 242 = 0xF2.
  state.settings.half_cut = -14;
  state.status.cover_open = true;
  ASSERT_EQ(SaveStateFile(path, state), "");
  {
    auto interfaces = Enumerate(host);
    UsbInterface& printer = *interfaces[2];
    OpenBidirectional(printer);
    ASSERT_EQ(printer.WritePipe(1, B({0x55, 0x0B, 0x04, 0x0F})), kHostSuccess);
    EXPECT_EQ(ReadOnce(printer, 32), GetReply(0xF2)) << "the edit was read";
    // One write holds two commands: the first sets the power setting to 1 and the second asks for
    // it. Only the query is answered, so a single reply follows.
    ASSERT_EQ(
        printer.WritePipe(1, B({0x1B, 0x69, 0x55, 0x70, 0x00, 0x01, 0x1B, 0x69, 0x55, 0x70, 0x01})),
        kHostSuccess);
    EXPECT_EQ(ReadOnce(printer, 32), GetReply(1));
    EXPECT_EQ(printer.USBInterfaceClose(), kHostSuccess);
  }
  // The file must hold the edited cut and cover values together with the new power setting;
  // writing back an older state would lose the edit.
  PrinterState expected = state;
  expected.settings.power = 1;
  EXPECT_EQ(LoadStateFile(path).state, expected) << "written back, the edit kept";

  // The log beside the state file runs on across both open periods. Each transfer is one line, so
  // the write with two commands is one "out" line.
  EXPECT_EQ(ReadFile(WireLogPath(path)),
            "out 55 0B 04 0F\n"
            "in 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 07 00\n"
            "out 55 0B 04 0F\n"
            "in 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 F2 00\n"
            "out 1B 69 55 70 00 01 1B 69 55 70 01\n"
            "in 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00\n");
}

// The same host sees the printer appear once the file says it is connected, so the file is read
// again for a later search and not only at construction.
TEST(VirtualHostStateFile, ADisconnectedPrinterInTheFileIsNotOffered) {
  const TempDir dir("lx4170-host");
  const fs::path path = dir.path() / "printer.json";
  PrinterState state;
  state.faults.connected = false;
  ASSERT_EQ(SaveStateFile(path, state), "");
  VirtualHost host(path, kNoWait);
  EXPECT_EQ(Enumerate(host).size(), 2u);
  state.faults.connected = true;
  ASSERT_EQ(SaveStateFile(path, state), "");
  EXPECT_EQ(Enumerate(host).size(), 3u);
}

// With a single state file that cannot be parsed, the search itself fails. The host keeps the last
// good state in memory and does not overwrite the file, so a typing mistake costs the user no
// settings.
TEST(VirtualHostStateFile, ABrokenFileFailsTheSearchAndIsLeftUntouched) {
  const TempDir dir("lx4170-host");
  const fs::path path = dir.path() / "printer.json";
  PrinterState state;
  state.settings.length = 6;
  ASSERT_EQ(SaveStateFile(path, state), "");
  VirtualHost host(path, kNoWait);
  ASSERT_EQ(host.printer().state(), state);

  const std::string broken = "{\"settings\": {\"length\": 6,, }\n";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // host reads it.
  std::ofstream(path, std::ios::binary) << broken;
  RecordingLogSink sink;
  // Declared after the sink it refers to, so it is destroyed first.
  const ScopedLogSink scoped(sink);
  EXPECT_EQ(host.MasterPort(), host_error::kIo);
  std::unique_ptr<UsbInterfaceIterator> iterator;
  EXPECT_EQ(host.GetMatchingServices(iterator), host_error::kIo);
  EXPECT_FALSE(iterator);
  // Finding the text at position 0 means the message starts with it; the line number and the rest
  // are left open.
  EXPECT_EQ(host.state_error().rfind(path.string() + ": malformed JSON at line ", 0), 0u)
      << host.state_error();
  ASSERT_FALSE(sink.lines.empty());
  EXPECT_NE(sink.lines[0].find(path.string()), std::string::npos);
  EXPECT_EQ(ReadFile(path), broken);
  EXPECT_EQ(host.printer().state(), state) << "not reset to the defaults";

  // Once the file is valid again, the next call reads it and clears the error, with no new host
  // needed.
  ASSERT_EQ(SaveStateFile(path, state), "");
  EXPECT_EQ(host.MasterPort(), kHostSuccess);
  EXPECT_EQ(host.state_error(), "");
}

// With several files the search still succeeds, unlike the single broken file above. The fault
// appears only when that one printer is opened.
TEST(VirtualHostStateFile, ABrokenFileAmongSeveralIsThatPrintersProblemAlone) {
  const TempDir dir("lx4170-host");
  const fs::path good = dir.path() / "good.json";
  const fs::path broken = dir.path() / "broken.json";
  ASSERT_EQ(SaveStateFile(good, PrinterState{}), "");
  // This is valid JSON with a key the state does not know, which counts as an error and is named
  // in the message.
  std::ofstream(broken, std::ios::binary) << R"({"colour": "red"})";
  // The order of the paths is the order on the bus, so the broken printer is at index 2 and the
  // good one at index 3.
  VirtualHost host(std::vector<fs::path>{broken, good}, kNoWait);
  EXPECT_EQ(host.MasterPort(), kHostSuccess);
  // Both printers are on the bus, after the two other devices; the broken one does not open.
  auto interfaces = Enumerate(host);
  ASSERT_EQ(interfaces.size(), 4u);
  EXPECT_EQ(interfaces[2]->USBInterfaceOpen(), host_error::kIo);
  EXPECT_EQ(interfaces[3]->USBInterfaceOpen(), kHostSuccess);
  // Errors are kept for each printer under its resolved path, so the path given to the host has to
  // be resolved before the lookup.
  EXPECT_NE(host.state_error_at(StateFile(broken).resolved().string()).find("colour"),
            std::string::npos);
  EXPECT_EQ(host.state_error_at(StateFile(good).resolved().string()), "");

  // Mended, it opens.
  ASSERT_EQ(SaveStateFile(broken, PrinterState{}), "");
  // The assignment destroys the old interfaces, which also releases the good printer opened above.
  interfaces = Enumerate(host);
  ASSERT_EQ(interfaces.size(), 4u);
  EXPECT_EQ(interfaces[2]->USBInterfaceOpen(), kHostSuccess);
  EXPECT_EQ(host.state_error_at(StateFile(broken).resolved().string()), "");
}

}  // namespace
}  // namespace lx4170
