// SPDX-License-Identifier: MIT

// The identity of a candidate and its matching against the targets, over a scripted host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/identity.h"
#include "usb/tests/scripted_host.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

using scripted::Bytes;
using scripted::DeviceId;
using scripted::Fault;
using scripted::kStatusError;
using scripted::MakeInterface;
using scripted::Printer;
using scripted::ScriptedDevice;
using scripted::ScriptedHost;
using scripted::StringDescriptor;
using ::testing::HasSubstr;

using Value = std::optional<std::string>;
using namespace std::string_literals;

// A found value as the tables write it: absent, its text, or "<not UTF-16>" for a
// present value without text.
Value Shown(const FoundValue& value) {
  // Absent stays nullopt, so a row can tell a value that was not found from one that was found
  // empty, which shows as "".
  if (!value.present) {
    return std::nullopt;
  }
  return value.text.value_or("<not UTF-16>");
}

// A device ID answer of `size` bytes in all: `text` at the start, dots up to `tail` at
// the end.
std::vector<std::uint8_t> LongDeviceId(std::size_t size, std::string_view text,
                                       std::string_view tail) {
  std::string body(text);
  // `size` counts the two length bytes in front of the text as well. For 300 bytes with 27 of text
  // and 8 of tail, 300 - 2 - 27 - 8 = 263 dots are added. Text and tail together must not exceed
  // `size` - 2, or the unsigned subtraction wraps and the append throws.
  body.append(size - 2 - text.size() - tail.size(), '.');
  body.append(tail);
  return DeviceId(body);
}

// One row: `setup` changes a device that starts with no strings and no device ID, and the three
// values are what Shown must give afterwards. nullopt expects no value at all, "" a value that is
// there but empty.
struct IdentityCase {
  const char* name;
  std::function<void(ScriptedDevice&)> setup;
  Value manufacturer;
  Value product;
  Value serial;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IdentityCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const IdentityCase& row, std::ostream* os) {
  *os << row.name;
}

class Identity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, IsReadFromDescriptorsThenFromTheDeviceId) {
  const IdentityCase& row = GetParam();
  ScriptedHost host;
  ScriptedDevice& device = host.Add(Printer(std::nullopt, std::nullopt, std::nullopt));
  // Printer leaves a device ID in place even when it is given no strings. It has to go before the
  // setup runs, or rows that expect nothing would be filled from it.
  device.deviceId.clear();
  row.setup(device);
  RecordingTraceSink sink;
  // The sink is declared before the scope that installs it, so it is destroyed after the scope and
  // outlives every use through it.
  const ScopedTraceSink scope(sink);
  const auto intf = MakeInterface(host, 0);
  const FoundIdentity found = ReadIdentity(*intf);
  EXPECT_EQ(Shown(found.manufacturer), row.manufacturer);
  EXPECT_EQ(Shown(found.product), row.product);
  EXPECT_EQ(Shown(found.serial), row.serial);
}

// Bytes 14, 15 and 16 of a USB device descriptor hold the string indices of manufacturer, product
// and serial number. A string is found only when its index here and its entry in `strings` agree.
// The map is replaced as a whole, so earlier strings are dropped. The C string parameters end at
// the first NUL; a text with a NUL inside needs ManufacturerDescriptor.
void Strings(ScriptedDevice& device, const char* manufacturer, const char* product,
             const char* serial) {
  device.deviceDescriptor[14] = 1;
  device.deviceDescriptor[15] = 2;
  device.deviceDescriptor[16] = 3;
  device.strings = {{1, StringDescriptor(manufacturer)},
                    {2, StringDescriptor(product)},
                    {3, StringDescriptor(serial)}};
}

void Id(ScriptedDevice& device, std::string_view text) {
  device.deviceId = DeviceId(text);
}

// A manufacturer string descriptor made of these bytes as sent.
std::function<void(ScriptedDevice&)> ManufacturerDescriptor(std::vector<std::uint8_t> bytes) {
  // The bytes are captured by copy because the returned function is stored in a table row and runs
  // long after this call has ended. Other indices and strings of the device stay as they were.
  return [bytes](ScriptedDevice& device) {
    device.deviceDescriptor[14] = 1;
    device.strings[1] = bytes;
  };
}

// An odd length: 2 header bytes, 126 units of two bytes and one stray byte make 2 + 252 + 1 = 255.
// The row that uses it expects the 126 whole units and no trace of the stray 'B'.
std::vector<std::uint8_t> Length255() {
  std::vector<std::uint8_t> bytes{255, 3};
  for (int i = 0; i < 126; ++i) {
    bytes.insert(bytes.end(), {'A', 0});
  }
  bytes.push_back('B');  // half a code unit
  return bytes;
}

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters, digits and underscores. A new row goes through the same test body and needs no other
// registration.
INSTANTIATE_TEST_SUITE_P(
    Table, Identity,
    ::testing::Values(
        IdentityCase{.name = "DescriptorStrings",
                     .setup =
                         [](ScriptedDevice& d) {
                           Strings(d, "Varnesk", "LX-4170QDW", "A1");
                           // The ID differs from the strings in all three values, so the row fails
                           // if any of them is taken from the ID while a descriptor string is
                           // there.
                           Id(d, "MFG:Other;MDL:Thing;SERN:9;");
                         },
                     .manufacturer = "Varnesk",
                     .product = "LX-4170QDW",
                     .serial = "A1"},
        IdentityCase{.name = "IdKeys",
                     .setup =
                         [](ScriptedDevice& d) {
                           // The adjacent literals join to "CMD:ESC/P". The key between the two
                           // wanted ones shows that unrelated fields are passed over.
                           Id(d,
                              "MFG:Varnesk;CMD:ESC/"
                              "P;MDL:LX-4170QDW;SERN:42;");
                         },
                     .manufacturer = "Varnesk",
                     .product = "LX-4170QDW",
                     .serial = "42"},
        IdentityCase{
            .name = "IdKeysInLowerCase",
            .setup = [](ScriptedDevice& d) { Id(d, "mfg:Varnesk;mdl:LX-4170QDW;sern:42;"); },
            .manufacturer = "Varnesk",
            .product = "LX-4170QDW",
            .serial = "42"},
        IdentityCase{
            .name = "LongKeysWhenTheShortOnesAreAbsent",
            .setup = [](ScriptedDevice& d) { Id(d, "MANUFACTURER:Varnesk;MODEL:LX-4170QDW;"); },
            .manufacturer = "Varnesk",
            .product = "LX-4170QDW",
            .serial = std::nullopt},
        IdentityCase{.name = "ShortKeysBeforeLongOnes",
                     .setup = [](ScriptedDevice& d) { Id(d, "MANUFACTURER:Long;MFG:Short;"); },
                     .manufacturer = "Short",
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "BlanksBeforeTheValueSkippedAfterItKept",
                     .setup = [](ScriptedDevice& d) { Id(d, "MFG:  Varnesk ;MDL: LX-4170QDW;"); },
                     .manufacturer = "Varnesk ",
                     .product = "LX-4170QDW",
                     .serial = std::nullopt},
        IdentityCase{.name = "KeyAtTheVeryEndGivesAnEmptyValue",
                     .setup = [](ScriptedDevice& d) { Id(d, "MFG:Varnesk;SERN:;MDL:"); },
                     .manufacturer = "Varnesk",
                     .product = "",
                     .serial = ""},
        IdentityCase{.name = "LastValueWithoutSemicolon",
                     .setup = [](ScriptedDevice& d) { Id(d, "MDL:LX-4170QDW;MFG:Varnesk"); },
                     .manufacturer = "Varnesk",
                     .product = "LX-4170QDW",
                     .serial = std::nullopt},
        IdentityCase{.name = "IdIsMacRoman",
                     .setup = [](ScriptedDevice& d) { Id(d, "MFG:V\x8Arnesk;"); },
                     .manufacturer = "V\xC3\xA4rnesk",
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{
            .name = "DescriptorStringsAreUtf16",
            .setup = [](ScriptedDevice& d) { Strings(d, "V\xC3\xA4rnesk", "\xE4\xB8\xAD", "1"); },
            .manufacturer = "V\xC3\xA4rnesk",
            .product = "\xE4\xB8\xAD",
            .serial = "1"},
        IdentityCase{.name = "IdOf300BytesIsFetchedAgain",
                     .setup =
                         [](ScriptedDevice& d) {
                           // The serial stands in the last 8 of 300 bytes, past the 256 that the
                           // first request asks for, so it turns up only if the second fetch is
                           // made and its answer used.
                           d.deviceId =
                               LongDeviceId(300, "MFG:Varnesk;MDL:LX-4170QDW;", "SERN:77;");
                         },
                     .manufacturer = "Varnesk",
                     .product = "LX-4170QDW",
                     .serial = "77"},
        IdentityCase{.name = "SecondFetchAnnouncingMoreThanItDelivered",
                     .setup =
                         [](ScriptedDevice& d) {
                           // With no closing semicolon the serial runs to the end of the data, so
                           // reading past the 300 bytes received would show up in the value.
                           d.deviceId = LongDeviceId(300, "MFG:Varnesk;", "SERN:77");
                           auto second = d.deviceId;
                           // The length prefix is big-endian: 01 90 is 400, where the first answer
                           // says 01 2C, which is 300. The parser has to go by the smaller of the
                           // announced and the delivered length, and the serial is then exactly
                           // "77".
                           second[0] = 0x01;  // 400 announced, 300 sent
                           second[1] = 0x90;
                           d.longDeviceId = second;
                         },
                     .manufacturer = "Varnesk",
                     .product = std::nullopt,
                     .serial = "77"},
        IdentityCase{.name = "IdShorterThanItsPrefix",
                     .setup =
                         [](ScriptedDevice& d) {
                           Id(d, "MFG:Varnesk;MDL:LX-4170QDW;");
                           // The prefix now announces 100 bytes and 20 arrive: 2 of prefix, 12 for
                           // the manufacturer field and 6 for "MDL:LX". The cut value is still
                           // reported, as "LX", and is not treated as missing.
                           d.deviceId[1] = 100;
                           d.deviceId.resize(20);  // "MFG:Varnesk;MDL:LX" arrives
                         },
                     .manufacturer = "Varnesk",
                     .product = "LX",
                     .serial = std::nullopt},
        IdentityCase{.name = "IdPrefixBelowTwo",
                     .setup =
                         [](ScriptedDevice& d) {
                           // The prefix counts its own two bytes, so a value of 1 leaves no room
                           // for text. The bytes that follow would parse as a manufacturer, yet
                           // they must be ignored.
                           d.deviceId = Bytes({0, 1, 'M', 'F', 'G', ':', 'X', ';'});
                         },
                     .manufacturer = std::nullopt,
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "IdOfOneByte",
                     .setup = [](ScriptedDevice& d) { d.deviceId = Bytes({40}); },
                     .manufacturer = std::nullopt,
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "IdRequestStalls",
                     .setup = [](ScriptedDevice& d) { Strings(d, "Varnesk", "LX-4170QDW", "1"); },
                     .manufacturer = "Varnesk",
                     .product = "LX-4170QDW",
                     .serial = "1"},
        IdentityCase{.name = "StringLengthByte255Gives126CodeUnits",
                     .setup = ManufacturerDescriptor(Length255()),
                     .manufacturer = std::string(126, 'A'),
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "StringLengthByte0",
                     .setup = ManufacturerDescriptor(Bytes({0, 3, 'A', 0})),
                     .manufacturer = "",
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "StringLengthByte1",
                     .setup = ManufacturerDescriptor(Bytes({1, 3, 'A', 0})),
                     .manufacturer = "",
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{
            .name = "StringShorterThanItsLengthByte",
            .setup = ManufacturerDescriptor(Bytes({20, 3, 'V', 0, 'a', 0, 'r', 0, 'n', 0})),
            .manufacturer = "Varn",
            .product = std::nullopt,
            .serial = std::nullopt},
        IdentityCase{.name = "StringOfOneByte",
                     .setup = ManufacturerDescriptor(Bytes({20})),
                     .manufacturer = "",
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "StringNotUtf16IsAValueTheIdDoesNotReplace",
                     .setup =
                         [](ScriptedDevice& d) {
                           // The second unit is D800, the first half of a pair with no second
                           // half, so the text cannot be converted. The value still counts as
                           // found, and the good manufacturer in the ID below must not replace it.
                           // The helper returns a function, which is called on the device at once.
                           ManufacturerDescriptor(Bytes({6, 3, 'A', 0, 0x00, 0xD8}))(d);
                           Id(d, "MFG:Varnesk;");
                         },
                     .manufacturer = "<not UTF-16>",
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "StringWithANulKeepsItsWholeText",
                     .setup =
                         [](ScriptedDevice& d) {
                           // The s suffix keeps all nine characters; a plain C string would end at
                           // the NUL. The text is therefore passed to StringDescriptor directly
                           // and not through Strings.
                           ManufacturerDescriptor(StringDescriptor("Varnesk\0X"s))(d);
                         },
                     .manufacturer = "Varnesk\0X"s,
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "StringRequestStallsIsFilledFromTheId",
                     .setup =
                         [](ScriptedDevice& d) {
                           // The index promises string 1 but the device has none to send. A failed
                           // request leaves the value absent, so the ID may fill it, unlike a
                           // string that arrived and could not be converted.
                           d.deviceDescriptor[14] = 1;
                           d.strings.clear();
                           Id(d, "MFG:Varnesk;");
                         },
                     .manufacturer = "Varnesk",
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "ShortDeviceDescriptorHasNoStringIndices",
                     .setup =
                         [](ScriptedDevice& d) {
                           Strings(d, "A", "B", "C");
                           // Eight bytes end before offsets 14 to 16, where the string indices
                           // are. The strings "A", "B" and "C" must then stay unread, and the
                           // manufacturer comes from the ID.
                           d.deviceDescriptor.resize(8);
                           Id(d, "MFG:Varnesk;");
                         },
                     .manufacturer = "Varnesk",
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "DeviceDescriptorFails",
                     .setup =
                         [](ScriptedDevice& d) {
                           Strings(d, "A", "B", "C");
                           Id(d, "MFG:Varnesk;");
                           // This failure ends the whole read: the ID on the device is good, but
                           // the manufacturer in it is not reported either. A descriptor that is
                           // merely short, as in the row before, does let the ID be used.
                           d.faults = {{"GetDeviceDescriptor", 0, kStatusError}};
                         },
                     .manufacturer = std::nullopt,
                     .product = std::nullopt,
                     .serial = std::nullopt},
        IdentityCase{.name = "ConfigurationQueryFails",
                     .setup =
                         [](ScriptedDevice& d) {
                           Strings(d, "A", "B", "C");
                           // Removing the serial string makes the ID necessary, since only there
                           // can a serial still be found.
                           d.strings.erase(3);
                           Id(d, "SERN:5;");
                           // The configuration value is asked for on the way to the ID, after the
                           // strings. Its failure keeps the ID's serial out but leaves "A" and
                           // "B", which were already read.
                           d.faults = {{"GetConfigurationValue", 0, kStatusError}};
                         },
                     .manufacturer = "A",
                     .product = "B",
                     .serial = std::nullopt}),
    [](const ::testing::TestParamInfo<IdentityCase>& test) { return test.param.name; });

struct Identified {
  FoundIdentity found;
  std::string trace;
};

// Reads the identity of the device at position 0 with a trace sink of its own, so the text holds
// what this one read wrote. The host stays with the caller, who can look at the recorded requests
// afterwards.
Identified Identify(ScriptedHost& host) {
  RecordingTraceSink sink;
  const ScopedTraceSink scope(sink);
  const auto intf = MakeInterface(host, 0);
  Identified out{.found = ReadIdentity(*intf), .trace = {}};
  // Taken after ReadIdentity has returned, so that its closing status line is included.
  out.trace = sink.text;
  return out;
}

TEST(Identity, RequestsFollowTheInterfaceAndSetting) {
  ScriptedHost host;
  ScriptedDevice& device = host.Add(Printer());
  device.configuration = 1;
  device.interfaceNumber = 2;
  // The copy gives the interface a second setting. Making it the current one puts a nonzero
  // setting number into the device ID request, where a setting fixed at 0 would show.
  device.settings.push_back(device.settings[0]);
  device.current = 1;
  Identify(host);
  const auto& r = device.requests;
  // Fatal, because the indexing below would run past the end of a shorter list. The five are one
  // device descriptor, three strings and one device ID, which fits its first fetch.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].bmRequestType, 0x80);  // device descriptor
  EXPECT_EQ(r[0].bRequest, 6);
  EXPECT_EQ(r[0].wValue, 0x0100);
  EXPECT_EQ(r[0].wLength, 18);
  // The high byte 3 asks for a string descriptor and the low byte is its index. The order is
  // fixed: product (2) is read before manufacturer (1), then serial (3).
  EXPECT_EQ(r[1].wValue, 0x0302);  // product, manufacturer, serial
  EXPECT_EQ(r[2].wValue, 0x0301);
  EXPECT_EQ(r[3].wValue, 0x0303);
  // For a string request this field carries the language ID, and the code asks with 0.
  EXPECT_EQ(r[3].wIndex, 0);
  EXPECT_EQ(r[3].wLength, 256);
  // A1 is a class request to an interface, from device to host; 80 above is a standard request to
  // the device.
  EXPECT_EQ(r[4].bmRequestType, 0xA1);  // device ID
  EXPECT_EQ(r[4].bRequest, 0);
  EXPECT_EQ(r[4].wValue, 0);
  // The high byte is interface 2, the low byte setting 1, both from the values set up above.
  EXPECT_EQ(r[4].wIndex, 0x0201);
  EXPECT_EQ(r[4].wLength, 256);
}

TEST(Identity, ALongIdIsFetchedAgainWithItsOwnLength) {
  ScriptedHost host;
  ScriptedDevice& device = host.Add(Printer(std::nullopt, std::nullopt, std::nullopt));
  device.deviceId = LongDeviceId(300, "MFG:Varnesk;", "SERN:77;");
  const Identified identified = Identify(host);
  // With no string indices there are no string requests: one device descriptor, then the ID twice.
  // The first ID answer is cut at 256 bytes, but its prefix 01 2C tells that 300 are needed, and
  // the second request asks for just that many.
  ASSERT_EQ(device.requests.size(), 3u);
  EXPECT_EQ(device.requests[1].wLength, 256);
  EXPECT_EQ(device.requests[2].wLength, 300);
  EXPECT_THAT(identified.trace, HasSubstr("usb_create_1284_device_id makeCFString\n"
                                          "usb_create_persistent_printer_address = 0X0 = 0\n"));
}

// Each row makes one call fail and names the trace lines that must follow one another. The last
// line of each is the status of the whole read.
TEST(Identity, ATraceLineTellsWhatEndedTheStep) {
  struct Row {
    Fault fault;
    std::string traced;
  };
  // One 32-bit status is traced in two forms: E00002BC read as a signed number is E00002BC - 2^32
  // = -536870212. When a query fails, the interface, setting and protocol print as 0. In the last
  // row the queries succeed, so "usbsend 0" and protocol 2 appear, and the error comes from the ID
  // request itself.
  const Row rows[] = {
      {{"GetDeviceDescriptor", 0, kStatusError},
       "\tDevice Descriptor: pointer 0 len 0\n"
       "GetDeviceDescriptor failed err = 0xE00002BC = -536870212\n"
       "usb_create_persistent_printer_address = 0XE00002BC = -536870212\n"},
      {{"GetInterfaceNumber", 0, kStatusError},
       "usbsend -536870212: config 1, interface 0, altInterface 0, protocol 0\n"
       "usb_create_persistent_printer_address = 0XE00002BC = -536870212\n"},
      {{"GetInterfaceProtocol", 0, kStatusError},
       "usbsend -536870212: config 1, interface 0, altInterface 0, protocol 0\n"
       "usb_create_persistent_printer_address = 0XE00002BC = -536870212\n"},
      {{"GetDeviceId", 0, kStatusError},
       "usbsend 0: config 1, interface 0, altInterface 0, protocol 2\n"
       "usb_create_persistent_printer_address = 0XE00002BC = -536870212\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault.call);
    ScriptedHost host;
    host.Add(Printer()).faults = {row.fault};
    EXPECT_THAT(Identify(host).trace, HasSubstr(row.traced));
    // The failed request is recorded too, hence one and not zero.
    if (row.fault.call == "GetDeviceDescriptor") {
      EXPECT_EQ(host.devices[0].requests.size(), 1u);  // no string, no ID
    }
  }
}

// One row: a device, the three values wanted and the result of the open. `device` is a function,
// so the scripted device is built anew when the test runs. A target may be absent (nullopt), empty
// or a text; the table shows that the first two accept whatever the device has.
struct MatchCase {
  const char* name;
  std::function<ScriptedDevice()> device;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
  std::optional<std::string> serial;
  UsbResult result;
};

void PrintTo(const MatchCase& row, std::ostream* os) {
  *os << row.name;
}

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, DecidesWhetherThePrinterIsOpened) {
  const MatchCase& row = GetParam();
  ScriptedHost host;
  host.Add(row.device());
  RecordingTraceSink sink;
  const ScopedTraceSink scope(sink);
  RecordingPauseHook pauses;
  const ScopedPauseHook pause_scope(pauses);
  CUsb usb(host);
  USBIOContext context;
  // Keeps an absent target apart from an empty one while changing the type. The parameter is a
  // reference on purpose: the view points into the row, which lives as long as the test, whereas a
  // by-value copy would be gone when the lambda returns.
  const auto view = [](const std::optional<std::string>& v) {
    return v ? std::optional<std::string_view>(*v) : std::nullopt;
  };
  // The host has just one device, so a mismatch leaves nothing to open and gives kUsbNoPrinter.
  EXPECT_EQ(usb.UsbOpen(context, view(row.manufacturer), view(row.product), view(row.serial)),
            row.result);
}

// A manufacturer or product passed as nullopt has no descriptor string, so it comes from `id` if
// it is found there. The serial has no string in any case.
ScriptedDevice WithId(std::string_view id, std::optional<std::string_view> manufacturer,
                      std::optional<std::string_view> product) {
  ScriptedDevice device = Printer(manufacturer, product, std::nullopt);
  device.deviceId = DeviceId(id);
  return device;
}

// Both sources have to be emptied, since Printer without strings still answers with a device ID.
ScriptedDevice NoIdentity() {
  ScriptedDevice device = Printer(std::nullopt, std::nullopt, std::nullopt);
  device.deviceId.clear();
  return device;
}

// Longer than the 255 bytes that the compare takes, so even two equal copies of it do not match.
const std::string k300(300, 'x');

// A text as target needs an equal value on the device: one that is missing, empty, in another case
// or followed by a blank is refused. An empty target accepts even values that could not be
// compared at all, such as broken UTF-16 or 300 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, Matching,
    ::testing::Values(
        MatchCase{.name = "Exact",
                  .device = [] { return Printer(); },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "000000000001",
                  .result = kUsbSuccess},
        MatchCase{.name = "EmptySerialMatchesAnySerial",
                  .device = [] { return Printer(); },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbSuccess},
        MatchCase{.name = "AbsentOrEmptyTargetsMatchADeviceWithoutIdentity",
                  .device = NoIdentity,
                  .manufacturer = std::nullopt,
                  .product = "",
                  .serial = std::nullopt,
                  .result = kUsbSuccess},
        MatchCase{.name = "EmptySerialMatchesADeviceWithoutSerial",
                  .device = [] { return Printer("Varnesk", "LX-4170QDW", std::nullopt); },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbSuccess},
        MatchCase{.name = "SerialWantedDeviceHasNone",
                  .device = [] { return Printer("Varnesk", "LX-4170QDW", std::nullopt); },
                  .manufacturer = std::nullopt,
                  .product = std::nullopt,
                  .serial = "1",
                  .result = kUsbNoPrinter},
        MatchCase{.name = "ValuesAreCaseSensitive",
                  .device = [] { return Printer(); },
                  .manufacturer = "varnesk",
                  .product = std::nullopt,
                  .serial = std::nullopt,
                  .result = kUsbNoPrinter},
        MatchCase{.name = "ManufacturerFromTheIdInLowerCaseKey",
                  .device = [] { return WithId("mfg:Varnesk;", std::nullopt, "LX-4170QDW"); },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbSuccess},
        MatchCase{.name = "BlankAfterTheValueDoesNotMatch",
                  .device = [] { return WithId("MFG:Varnesk ;", std::nullopt, "LX-4170QDW"); },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbNoPrinter},
        MatchCase{.name = "EmptyProductDoesNotMatchATarget",
                  .device = [] { return WithId("MFG:Varnesk;MDL:", "Varnesk", std::nullopt); },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbNoPrinter},
        MatchCase{.name = "MacRomanTextBothSides",
                  .device = [] { return WithId("MFG:V\x8Arnesk;", std::nullopt, "P"); },
                  .manufacturer = "V\xC3\xA4rnesk",
                  .product = "P",
                  .serial = std::nullopt,
                  .result = kUsbSuccess},
        // A value that has no Mac Roman form, or needs more than 255 bytes, never matches.
        MatchCase{.name = "TargetWithoutMacRomanForm",
                  .device = [] { return Printer("\xE4\xB8\xAD", "P", std::nullopt); },
                  .manufacturer = "\xE4\xB8\xAD",
                  .product = std::nullopt,
                  .serial = std::nullopt,
                  .result = kUsbNoPrinter},
        MatchCase{.name = "FoundWithoutMacRomanForm",
                  .device = [] { return Printer("\xE4\xB8\xAD", "P", std::nullopt); },
                  .manufacturer = "Varnesk",
                  .product = std::nullopt,
                  .serial = std::nullopt,
                  .result = kUsbNoPrinter},
        MatchCase{.name = "ValueTooLongToCompare",
                  .device = [] { return WithId("MFG:" + k300 + ";", std::nullopt, "P"); },
                  .manufacturer = k300,
                  .product = std::nullopt,
                  .serial = std::nullopt,
                  .result = kUsbNoPrinter},
        // Values are compared as C strings: each ends at its first NUL.
        MatchCase{.name = "NulInsideTheFoundValueEndsIt",
                  .device = [] { return Printer("Varnesk", "LX-4170QDW\0"s, std::nullopt); },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbSuccess},
        MatchCase{.name = "TextAfterTheNulIsNotCompared",
                  .device = [] { return Printer("Varnesk", "LX-4170QDW\0-Other"s, std::nullopt); },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbSuccess},
        MatchCase{.name = "FoundValueEndingAtItsNulIsShorterThanTheTarget",
                  .device =
                      [] {
                        // The literal is split because "\070" would be read as one octal escape,
                        // the character '8'. As written, the value is "LX-41", a NUL and "70QDW";
                        // it ends at the NUL for the compare, and its 5 characters do not match
                        // the target's 10.
                        return Printer("Varnesk",
                                       "LX-41\0"
                                       "70QDW"s,
                                       std::nullopt);
                      },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbNoPrinter},
        MatchCase{.name = "TargetBeginningWithNulMatchesAnything",
                  .device = [] { return Printer("Other"); },
                  .manufacturer = "\0Varnesk"s,
                  .product = std::nullopt,
                  .serial = std::nullopt,
                  .result = kUsbSuccess},
        // A string descriptor that is not UTF-16 is a value that matches no target, and
        // the device ID does not stand in for it.
        MatchCase{.name = "InvalidUtf16MatchesNoTarget",
                  .device =
                      [] {
                        ScriptedDevice device = Printer(std::nullopt, "LX-4170QDW", std::nullopt);
                        device.deviceDescriptor[14] = 1;
                        // The second unit is DC00, the second half of a pair with no first half
                        // before it, which makes the whole string invalid and not just its end.
                        device.strings[1] = Bytes({6, 3, 'V', 0, 0x00, 0xDC});
                        return device;  // its device ID says "MFG:Varnesk;"
                      },
                  .manufacturer = "Varnesk",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbNoPrinter},
        MatchCase{.name = "InvalidUtf16MatchesAnEmptyTarget",
                  .device =
                      [] {
                        // The same broken string as in the row before, now with an empty
                        // manufacturer as target. The open succeeds, so an unreadable value alone
                        // does not rule a printer out.
                        ScriptedDevice device = Printer(std::nullopt, "LX-4170QDW", std::nullopt);
                        device.deviceDescriptor[14] = 1;
                        device.strings[1] = Bytes({6, 3, 'V', 0, 0x00, 0xDC});
                        return device;
                      },
                  .manufacturer = "",
                  .product = "LX-4170QDW",
                  .serial = "",
                  .result = kUsbSuccess},
        MatchCase{.name = "TooLongFoundValueStillMatchesNoTarget",
                  .device = [] { return WithId("MFG:" + k300 + ";", std::nullopt, "P"); },
                  .manufacturer = "",
                  .product = "P",
                  .serial = std::nullopt,
                  .result = kUsbSuccess}),
    [](const ::testing::TestParamInfo<MatchCase>& test) { return test.param.name; });

// Runs one open without a serial target and gives back its trace; the result of the open is
// dropped, so callers judge by the text. The returned string is copied before the locals are
// destroyed, so it holds nothing that might be traced while `usb` is torn down.
std::string Open(ScriptedHost& host, std::optional<std::string_view> manufacturer,
                 std::optional<std::string_view> product) {
  RecordingTraceSink sink;
  const ScopedTraceSink scope(sink);
  RecordingPauseHook pauses;
  const ScopedPauseHook pause_scope(pauses);
  CUsb usb(host);
  USBIOContext context;
  usb.UsbOpen(context, manufacturer, product, std::nullopt);
  return sink.text;
}

TEST(Matching, StopsAtTheFirstMismatch) {
  ScriptedHost host;
  host.Add(Printer());
  const std::string trace = Open(host, "Varnesk", "LX-1");
  // "source" is the wanted value and "target" the device's. The number after "pointer" is the
  // value's first byte, not an address: 4c is the 'L' of "LX-1", which has length 4. MATCHED ends
  // without a line break, so the next compare follows on the same line.
  EXPECT_THAT(trace, HasSubstr("manufacturer MATCHEDcompare source pointer 4c len 4\n"));
  EXPECT_THAT(trace, HasSubstr("product FAILEDusb_same_printer\nnot open USBInterfaceOpen\n"));
  // The values are compared in the order manufacturer, product, serial, and the failed product
  // ends the compare before the serial is reached.
  EXPECT_THAT(trace, ::testing::Not(HasSubstr("serial")));
}

TEST(Matching, DumpsTheComparedTexts) {
  // The product is wanted and equal, which gives the long source dump. The manufacturer has no
  // target, yet the device's value is still dumped, so the trace shows what an unrestricted open
  // found.
  ScriptedHost host;
  host.Add(Printer("\xC3\xA4rnesk\x01", "Varnesk Label Co Ltd"));  // ä is 8A in Mac Roman
  // A row holds 16 bytes, so the hex column is 32 characters wide and a short row is padded to
  // that: 4 bytes give 8 digits and 24 blanks, 7 bytes give 14 digits and 18 blanks. Lengths count
  // Mac Roman bytes, so the 8 bytes of UTF-8 in the manufacturer become 7.
  const std::string trace = Open(host, std::nullopt, "Varnesk Label Co Ltd");
  // 20 bytes: the first line, then a full row and a row of four.
  EXPECT_THAT(trace, HasSubstr("compare source pointer 56 len 20\n"
                               "\t5661726E65736B204C6162656C20436F\tVarnesk Label Co\n"
                               "\t204C7464" +
                               std::string(24, ' ') + "\t Ltd\n"));
  // A first byte above 7F prints sign-extended; bytes outside 14 to 7E print as dots.
  EXPECT_THAT(trace, HasSubstr("compare target pointer ffffff8a len 7\n"
                               "\t8A726E65736B01" +
                               std::string(18, ' ') + "\t.rnesk.\n"));
}

TEST(Matching, DumpsControlCharactersEscaped) {
  ScriptedHost host;
  // Ten bytes, among them an escape and a bell as a device could send them to steer a terminal.
  // The manufacturer is dumped although it does not match, so such bytes reach the trace in either
  // case.
  host.Add(Printer("\x1b]0;X\x07nesk", "LX"));
  const std::string trace = Open(host, "Varnesk", std::nullopt);
  // The escape, 1B, is written out as the four characters \x1B in the text column, while the bell,
  // 07, becomes a dot. Ten bytes give 20 hex digits and 12 blanks.
  EXPECT_THAT(trace, HasSubstr("\t1B5D303B5807"
                               "6E65736B" +
                               std::string(12, ' ') + "\t\\x1B]0;X.nesk\n"));
  // The raw byte must not appear in any part of the trace, not just in the dumped row.
  EXPECT_THAT(trace, ::testing::Not(HasSubstr("\x1b")));
}

TEST(Matching, DumpsAValueUpToItsNul) {
  ScriptedHost host;
  // Six characters with the NUL inside; the s suffix keeps those after it.
  host.Add(Printer("Varnesk", "LX\0QDW"s));
  const std::string trace = Open(host, "Varnesk", "LX");
  // The length is 2 and not 6, so the dump shows the same part of the value that the compare uses.
  EXPECT_THAT(trace, HasSubstr("compare target pointer 4c len 2\n\t4C58"));
  EXPECT_THAT(trace, HasSubstr("product MATCHED"));
}

// The kernel's strings rule a printer out exactly where the compare of the same values
// would fail; an absent string or target decides nothing.
TEST(Matching, TheKernelsStringsRuleOutOnlyWhatTheCompareWouldRefuse) {
  // The first two strings stand for what the kernel has read, the next two for what the open
  // wants. `ruledOut` may be true only where the full compare of the same values would fail too;
  // otherwise a printer that could be opened would be skipped.
  struct Row {
    const char* name;
    std::optional<std::string> manufacturer;  // the kernel's
    std::optional<std::string> product;
    std::optional<std::string_view> wantedManufacturer;
    std::optional<std::string_view> wantedProduct;
    bool ruledOut;
  };
  // One byte over the limit of 255. Its row has equal strings on both sides and is still ruled
  // out, because the compare would refuse them as well. It is declared before the rows, whose
  // string views point into it.
  const std::string tooLong(256, 'V');
  const std::vector<Row> rows = {
      {.name = "both equal",
       .manufacturer = "Varnesk",
       .product = "LX-4170QDW",
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = false},
      {.name = "another make",
       .manufacturer = "Orvald",
       .product = "TP-20",
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = true},
      {.name = "another model",
       .manufacturer = "Varnesk",
       .product = "LX-1",
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = true},
      {.name = "case differs",
       .manufacturer = "varnesk",
       .product = "LX-4170QDW",
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = true},
      {.name = "a blank after the value",
       .manufacturer = "Varnesk ",
       .product = "LX-4170QDW",
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = true},
      {.name = "none in sysfs",
       .manufacturer = std::nullopt,
       .product = std::nullopt,
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = false},
      {.name = "product only, another",
       .manufacturer = std::nullopt,
       .product = "TP-20",
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = true},
      {.name = "manufacturer only, equal",
       .manufacturer = "Varnesk",
       .product = std::nullopt,
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = false},
      {.name = "no targets",
       .manufacturer = "Orvald",
       .product = "TP-20",
       .wantedManufacturer = std::nullopt,
       .wantedProduct = std::nullopt,
       .ruledOut = false},
      {.name = "empty targets",
       .manufacturer = "Orvald",
       .product = "TP-20",
       .wantedManufacturer = "",
       .wantedProduct = "",
       .ruledOut = false},
      {.name = "empty string, a target",
       .manufacturer = "",
       .product = "LX-4170QDW",
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = true},
      {.name = "longer than the compare takes",
       .manufacturer = tooLong,
       .product = "LX-4170QDW",
       .wantedManufacturer = tooLong,
       .wantedProduct = "LX-4170QDW",
       .ruledOut = true},
      {.name = "no Mac Roman for it",
       .manufacturer = "Varnesk\u4E00",
       .product = "LX-4170QDW",
       .wantedManufacturer = "Varnesk",
       .wantedProduct = "LX-4170QDW",
       .ruledOut = true},
  };
  RecordingTraceSink sink;
  const ScopedTraceSink scope(sink);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new context for each row, so no target of one row carries over to the next.
    USBIOContext context;
    context.manufacturer = row.wantedManufacturer;
    context.product = row.wantedProduct;
    EXPECT_EQ(RuledOutByKernelStrings(context, {row.manufacturer, row.product}), row.ruledOut);
  }
  // Checked once after all rows: the early check writes no trace, whether it rules a printer out
  // or not.
  EXPECT_EQ(sink.text, "");
}

// nullopt means that the key was not found or could not be searched for; "" means that it was
// found with nothing behind it.
TEST(Parsers, SubstringNeedsBothArgumentsAndAKey) {
  EXPECT_EQ(create_1284_substring(std::nullopt, "MFG:"), std::nullopt);
  EXPECT_EQ(create_1284_substring("MFG:X;", std::nullopt), std::nullopt);
  // An empty key would be found at position 0 of any text, so it has to be turned away separately.
  EXPECT_EQ(create_1284_substring("MFG:X;", ""), std::nullopt);
  // The colon belongs to the key, so "MFG" standing as the value of another key is not a match.
  EXPECT_EQ(create_1284_substring("CMD:MFG;", "MFG:"), std::nullopt);
  // Blanks before a value are skipped, here up to the end of the text, which leaves an empty value
  // and not a missing one.
  EXPECT_EQ(create_1284_substring("MFG:   ", "MFG:"), "");
  // The first occurrence counts, wherever it stands.
  EXPECT_EQ(create_1284_substring("XMDL:A;MDL:B;", "MDL:"), "A");
}

}  // namespace
}  // namespace lx4170
