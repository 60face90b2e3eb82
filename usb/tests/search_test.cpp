// SPDX-License-Identifier: MIT

// The search and open of the printer over a scripted host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/tests/scripted_host.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

using scripted::AltSetting;
using scripted::BulkIn;
using scripted::BulkOut;
using scripted::Bytes;
using scripted::Fault;
using scripted::Held;
using scripted::InterruptIn;
using scripted::kStatusAccess;
using scripted::kStatusError;
using scripted::Printer;
using scripted::ScriptedDevice;
using scripted::ScriptedHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Drives CUsb's search and open over a ScriptedHost, then checks the result code, the OS error in
// the context, the trace text and the calls the host recorded. Tests script their devices, pass
// the host to Open and compare the Opened they get with what the host saw. Three tables feed
// parameterised tests: failures from the first host call to the opening commands, the choice of
// pipes, and the walk over alternate settings. Trace text is compared exactly, odd spacing
// included. The last test builds its own CUsb, because it replaces the converter check and enters
// through GetSettings.
struct Opened {
  UsbResult result = 0;
  USBIOContext context;
  std::string trace;
};

// A name that is absent or empty accepts whatever the device reports: TraceOfASuccessfulOpen
// passes no product against "P" and an empty serial against "7", and both are traced as MATCHED
// with a source length of 0. With these defaults the manufacturer and product decide, and the
// serial does not.
Opened Open(ScriptedHost& host, std::optional<std::string_view> manufacturer = "Varnesk",
            std::optional<std::string_view> product = "LX-4170QDW",
            std::optional<std::string_view> serial = "") {
  // The sink and the hook are in force for this one call and go out of scope with it, so the trace
  // is copied into the result before the return.
  RecordingTraceSink sink;
  const ScopedTraceSink scope(sink);
  RecordingPauseHook pauses;
  const ScopedPauseHook pause_scope(pauses);
  CUsb usb(host);
  Opened opened;
  opened.result = usb.UsbOpen(opened.context, manufacturer, product, serial);
  opened.trace = sink.text;
  return opened;
}

// Passes the class test like the wanted printer, then is turned down at the manufacturer, the
// first of the three comparisons.
ScriptedDevice Other() {
  return Printer("Other", "Thing", "9");
}

// The context keeps the OS error unsigned, so the signed statuses are converted once here; -3
// becomes 0xFFFFFFFD.
constexpr std::uint32_t kError = static_cast<std::uint32_t>(kStatusError);
constexpr std::uint32_t kAccess = static_cast<std::uint32_t>(kStatusAccess);

// One row of the failure table. The result and osError are independent: OpeningCommandFails
// expects success together with an error status. Rows use designated initialisers, so the fields
// must stay in this order.
struct FailureCase {
  const char* name;
  std::function<void(ScriptedHost&)> setup;
  UsbResult result;
  std::uint32_t osError;
  std::vector<std::string> traced;  // each appears in the trace
};

// GoogleTest finds this overload through the namespace of the type and prints the row's name in a
// failure message, instead of the bytes of the struct.
void PrintTo(const FailureCase& row, std::ostream* os) {
  *os << row.name;
}

class SearchFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SearchFailure, GivesItsCodeAndHoldsNothing) {
  const FailureCase& row = GetParam();
  ScriptedHost host;
  row.setup(host);
  Opened opened = Open(host);
  EXPECT_EQ(opened.result, row.result);
  EXPECT_EQ(opened.context.osError, row.osError);
  // A row that ends in success keeps its interface open in the context, which Held would report,
  // so the check for leftovers applies to failed opens.
  if (row.result != kUsbSuccess) {
    EXPECT_EQ(opened.context.intf, nullptr);
    EXPECT_EQ(Held(host), "");
  }
  for (const std::string& text : row.traced) {
    EXPECT_THAT(opened.trace, HasSubstr(text));
  }
}

// The same 32 bits are traced unsigned and signed: 0xE00002BC is 3758097084, and less 4294967296
// that gives -536870212. It is a std::string so that rows can append it with +.
const std::string kCantOpenError = "Can't open USB printer, err = 0xE00002BC = -536870212\n";

// Rows follow the order of the open: master port, matching, candidate creation, class test,
// identity, device, interface open, pipes, first commands. kUsbOpenFailed comes with the status
// that stopped the open, kUsbNoPrinter with an osError of 0. A failed query inside the class test
// counts as a candidate that does not match, so its status appears in the trace but not in
// osError.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchFailure,
    ::testing::Values(
        FailureCase{.name = "MasterPortFails",
                    .setup =
                        [](ScriptedHost& host) {
                          // The printer is present although the search should not reach it: a
                          // search that carried on after the failure would find it and break the
                          // row. The next two rows do the same.
                          host.masterPortStatus = kStatusAccess;
                          host.Add(Printer());
                        },
                    .result = kUsbOpenFailed,
                    .osError = kAccess,
                    .traced = {"open IOMasterPort = 0xFFFFFFFD = -3\n"
                               "open_pipes open = 0xFFFFFFFD = -3\n"
                               "Can't open USB printer, err = 0xFFFFFFFD = -3\n"}},
        FailureCase{
            .name = "NoMatchingDictionary",
            .setup =
                [](ScriptedHost& host) {
                  // MakeMatching answers with a bool, so there is no status to report: the open
                  // ends as "no printer" with osError 0. The traced error text has no line break,
                  // so the next text follows on the same line.
                  host.makesMatching = false;
                  host.Add(Printer());
                },
            .result = kUsbNoPrinter,
            .osError = 0,
            .traced = {"open IOMasterPort = 0x0 = 0\nUSBMatchi Erroropen_pipes open = 0x0 = 0\n"
                       "Can't open USB printer, err = 0x0 = 0\n"}},
        FailureCase{.name = "MatchingServicesFail",
                    .setup =
                        [](ScriptedHost& host) {
                          host.servicesStatus = kStatusError;
                          host.Add(Printer());
                        },
                    .result = kUsbOpenFailed,
                    .osError = kError,
                    .traced = {"open  IOServiceGetMatchingServices = 0xE00002BC = -536870212\n"
                               "open_pipes open = 0xE00002BC = -536870212\n" +
                               kCantOpenError}},
        FailureCase{
            .name = "NoInterfaceAtAll",
            .setup = [](ScriptedHost&) {},
            .result = kUsbNoPrinter,
            .osError = 0,
            .traced =
                {"open  IOServiceGetMatchingServices = 0x0 = 0\nopen_pipes open = 0x0 = 0\n"}},
        FailureCase{.name = "PlugInOfTheLastCandidateNotMade",
                    .setup =
                        [](ScriptedHost& host) {
                          // The status of the last candidate outlives the search. The first device
                          // is merely rejected, the second cannot be created, and no later
                          // candidate replaces that error, so the open fails with it.
                          host.Add(Other());
                          host.Add(Printer()).createStatus = kStatusError;
                        },
                    .result = kUsbOpenFailed,
                    .osError = kError,
                    .traced = {"open  IOCreatePlugInInterfaceForService = 0xE00002BC = -536870212\n"
                               "open_pipes open = 0xE00002BC = -536870212\n"}},
        FailureCase{.name = "PlugInNotMadeThenAPrinter",
                    .setup =
                        [](ScriptedHost& host) {
                          // The same fault on an earlier candidate is passed over: the search goes
                          // on to the second printer and osError ends at 0.
                          host.Add(Printer()).createStatus = kStatusError;
                          host.Add(Printer());
                        },
                    .result = kUsbSuccess,
                    .osError = 0,
                    .traced = {}},
        FailureCase{
            .name = "NoInterfaceObjectFromThePlugIn",
            .setup = [](ScriptedHost& host) { host.Add(Printer()).createsNoInterface = true; },
            .result = kUsbNoPrinter,
            .osError = 0,
            .traced = {"open QueryInterfacenot open USBInterfaceOpen\n"}},
        FailureCase{
            .name = "ClassQueryFails",
            .setup =
                [](ScriptedHost& host) {
                  // The one fault is on the class query, yet the subclass line of the trace shows
                  // the same status and all three values stay 0. A failed query thus ends the
                  // reading of the triple, and 0/0/0 is no printer.
                  host.Add(Printer()).faults = {{"GetInterfaceClass", 0, kStatusError}};
                },
            .result = kUsbNoPrinter,
            .osError = 0,
            .traced = {"open QueryInterfaceopen  GetInterfaceClass = 0xE00002BC = -536870212\n"
                       "open  GetInterfaceSubClass = 0xE00002BC = -536870212\n"
                       "class 0 subclass 0 protocol 0\nnot open USBInterfaceOpen\n"}},
        FailureCase{.name = "SubClassQueryFails",
                    .setup =
                        [](ScriptedHost& host) {
                          host.Add(Printer()).faults = {{"GetInterfaceSubClass", 0, kStatusError}};
                        },
                    .result = kUsbNoPrinter,
                    .osError = 0,
                    .traced = {"open  GetInterfaceClass = 0x0 = 0\n"
                               "open  GetInterfaceSubClass = 0xE00002BC = -536870212\n"
                               "class 7 subclass 0 protocol 0\nnot open USBInterfaceOpen\n"}},
        FailureCase{.name = "ProtocolQueryOfTheTestFails",
                    .setup =
                        [](ScriptedHost& host) {
                          // The protocol is asked more than once per candidate, so the occurrence
                          // matters. The first query belongs to the class test, and its failure
                          // leaves protocol 0 and rejects the candidate. The second ends the test,
                          // and the two FinalProtocolQuery rows fail that one instead.
                          host.Add(Printer()).faults = {{"GetInterfaceProtocol", 1, kStatusError}};
                        },
                    .result = kUsbNoPrinter,
                    .osError = 0,
                    .traced = {"class 7 subclass 1 protocol 0\nnot open USBInterfaceOpen\n"}},
        FailureCase{.name = "AnotherClass",
                    .setup = [](ScriptedHost& host) { host.Add(Printer()).interfaceClass = 3; },
                    .result = kUsbNoPrinter,
                    .osError = 0,
                    .traced = {"class 3 subclass 1 protocol 2\nnot open USBInterfaceOpen\n"}},
        FailureCase{
            .name = "NoCandidateMatches",
            .setup =
                [](ScriptedHost& host) {
                  // The two devices fail at different comparisons: the first at the manufacturer,
                  // the second at the product, which is compared because its manufacturer agrees.
                  host.Add(Other());
                  host.Add(Printer("Varnesk", "LX-9999"));
                },
            .result = kUsbNoPrinter,
            .osError = 0,
            .traced = {"manufacturer FAILEDusb_same_printer\nnot open USBInterfaceOpen\n",
                       "product FAILEDusb_same_printer\nnot open USBInterfaceOpen\n"
                       "open_pipes open = 0x0 = 0\nCan't open USB printer, err = 0x0 = 0\n"}},
        FailureCase{
            .name = "FinalProtocolQueryOfTheLastCandidateFails",
            .setup =
                [](ScriptedHost& host) {
                  // The test's query succeeds; the one that ends the test fails.
                  host.Add(Other()).faults = {{"GetInterfaceProtocol", 2, kStatusError}};
                },
            .result = kUsbOpenFailed,
            .osError = kError,
            .traced = {"GetInterfaceProtocol = 0xE00002BC = -536870212\n\tprotocol 2\n",
                       "not open USBInterfaceOpen\nopen_pipes open = 0xE00002BC = -536870212\n"}},
        FailureCase{.name = "FinalProtocolQueryFailsButTheCandidateMatches",
                    .setup =
                        [](ScriptedHost& host) {
                          // The device's status decides once the printer is accepted.
                          host.Add(Printer()).faults = {{"GetInterfaceProtocol", 2, kStatusError}};
                        },
                    .result = kUsbSuccess,
                    .osError = 0,
                    .traced = {}},
        FailureCase{
            .name = "GetDeviceFails",
            .setup =
                [](ScriptedHost& host) {
                  // The identity has matched by now, so this counts as a failed open of the right
                  // printer and not as a missing printer. The trace still names the interface open
                  // after it, and the status surfaces in the "open_pipes open" line.
                  host.Add(Printer()).faults = {{"GetDevice", 0, kStatusAccess}};
                },
            .result = kUsbOpenFailed,
            .osError = kAccess,
            .traced = {"serial MATCHEDusb_same_printer\nopen GetDevice\nopen USBInterfaceOpen\n"
                       "open_pipes open = 0xFFFFFFFD = -3\n"
                       "Can't open USB printer, err = 0xFFFFFFFD = -3\n"}},
        FailureCase{.name = "InterfaceOpenFails",
                    .setup =
                        [](ScriptedHost& host) {
                          // Occurrence 0 fails every open, but the printer's single setting is
                          // bidirectional and needs no walk, so the first open tried is the one
                          // for the transfers. The trace shows that the search itself ended with
                          // status 0.
                          host.Add(Printer()).faults = {{"USBInterfaceOpen", 0, kStatusAccess}};
                        },
                    .result = kUsbOpenFailed,
                    .osError = kAccess,
                    .traced = {"open_pipes open = 0x0 = 0\n"
                               "open_pipes USBInterfaceOpen = 0xFFFFFFFD = -3\n"
                               "Can't open USB printer, err = 0xFFFFFFFD = -3\n"}},
        FailureCase{.name = "NumberOfEndpointsFails",
                    .setup =
                        [](ScriptedHost& host) {
                          host.Add(Printer()).faults = {{"GetNumEndpoints", 0, kStatusError}};
                        },
                    .result = kUsbOpenFailed,
                    .osError = kError,
                    .traced = {"open_pipes USBInterfaceOpen = 0x0 = 0\n"
                               "open_pipes GetNumEndpoints = 0xE00002BC = -536870212\n" +
                               kCantOpenError}},
        FailureCase{.name = "PipePropertiesFail",
                    .setup =
                        [](ScriptedHost& host) {
                          // The first pipe, bulk OUT, is read well; the fault strikes the second,
                          // with the interface already open, so this row also checks that it is
                          // closed again.
                          host.Add(Printer()).faults = {{"GetPipeProperties", 2, kStatusError}};
                        },
                    .result = kUsbOpenFailed,
                    .osError = kError,
                    .traced = {"open_pipes GetPipeProperties = 0xE00002BC = -536870212\n" +
                               kCantOpenError}},
        FailureCase{.name = "OpeningCommandFails",
                    .setup =
                        [](ScriptedHost& host) {
                          // A failed opening command does not fail the open. The first write is
                          // traced as failed, the second command still goes out, and the caller
                          // gets kUsbSuccess with the write's status left in osError.
                          host.Add(Printer()).faults = {{"WritePipe", 1, kStatusError}};
                        },
                    .result = kUsbSuccess,
                    .osError = kError,
                    .traced = {"WriteStart\nWritePipe failed err = 0xE00002BC = -536870212\n"
                               "WriteStart\nSendCommand[1B][69][61][1]\n"}}),
    [](const ::testing::TestParamInfo<FailureCase>& test) { return test.param.name; });

TEST(Search, APrinterInterfaceOfAnotherSubClassIsRejectedUnread) {
  ScriptedHost host;
  host.Add(Printer()).interfaceSubClass = 2;
  // No name is asked for, so any identity would do and the subclass alone can turn the device
  // down. The empty request list shows that this happens before any descriptor is read.
  const Opened opened = Open(host, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(opened.result, kUsbNoPrinter);
  EXPECT_TRUE(host.devices[0].requests.empty());
  EXPECT_EQ(host.Count(0, "USBInterfaceOpen"), 0);
  EXPECT_EQ(Held(host), "");
}

// A printer whose interface 0 is IPP over USB (7/1/4) and interface 1 the printer: the
// IPP interface is passed over without a request, the printer interface is opened.
TEST(Search, AnIppOverUsbInterfaceIsNeverThePrinter) {
  ScriptedHost host;
  ScriptedDevice& ipp = host.Add(Printer());
  // The strings are those of the wanted printer, so protocol 4 is the one thing that keeps this
  // interface out. The double models each interface of the printer as a device of its own.
  ipp.settings = {AltSetting{.protocol = 4, .pipes = {BulkOut(1), BulkIn(2)}}};
  ScriptedDevice& printer = host.Add(Printer());
  printer.interfaceNumber = 1;
  const Opened opened = Open(host);
  ASSERT_EQ(opened.result, kUsbSuccess);
  EXPECT_TRUE(host.devices[0].requests.empty());
  EXPECT_EQ(host.Count(0, "Accept"), 0);
  EXPECT_EQ(host.Count(0, "WritePipe"), 0);
  EXPECT_EQ(host.Count(1, "Accept"), 1);
  EXPECT_TRUE(host.devices[1].open);
}

// A printer whose identity is only in its device ID: one failed GET_DEVICE_ID (a busy
// printer may stall it) is asked again and the printer found; failing twice, it is
// reported as a printer that did not say who it is, not passed over in silence.
TEST(Search, AFailedIdentityRequestIsAskedAgainOnce) {
  struct Case {
    const char* name;
    int failures;
    UsbResult result;
    std::size_t found;
    std::size_t unidentified;
  };
  for (const Case& c :
       {Case{.name = "once", .failures = 1, .result = kUsbSuccess, .found = 1, .unidentified = 0},
        Case{.name = "twice",
        .failures = 2,
        .result = kUsbNoPrinter,
        .found = 0,
        .unidentified = 1}}) {
    SCOPED_TRACE(c.name);
    // Occurrences are counted per device, so the open and the listing each need a fresh host; on a
    // shared one the first search would use up the faults.
    const auto makeHost = [&c](ScriptedHost& host) {
      ScriptedDevice& device = host.Add(Printer(std::nullopt, std::nullopt, std::nullopt));
      // Occurrences start at 1. With one failure the second request is answered and the printer is
      // found. With two, both requests fail; a third would be answered, so the expected
      // kUsbNoPrinter also shows that none is made.
      for (int i = 1; i <= c.failures; ++i) {
        device.faults.push_back({.call = "GetDeviceId", .occurrence = i, .status = kStatusError});
      }
    };
    ScriptedHost opened;
    makeHost(opened);
    EXPECT_EQ(Open(opened).result, c.result);
    ScriptedHost listed;
    makeHost(listed);
    CUsb usb(listed);
    const PrinterSearch search = usb.FindPrinters("Varnesk", "LX-4170QDW", std::nullopt);
    EXPECT_EQ(search.printers.size(), c.found);
    EXPECT_EQ(search.unidentified.size(), c.unidentified);
  }
}

TEST(Search, TheFailedOpenClosesTheInterfaceItHadOpened) {
  for (const char* call : {"GetNumEndpoints", "GetPipeProperties"}) {
    SCOPED_TRACE(call);
    ScriptedHost host;
    host.Add(Printer()).faults = {{call, 0, kStatusError}};
    const Opened opened = Open(host);
    EXPECT_EQ(opened.result, kUsbOpenFailed);
    // Two views of the same order: the device notes whether it was still open when released, and
    // the last two recorded calls must be the close and then the release.
    EXPECT_FALSE(host.devices[0].openWhenReleased);
    const auto calls = host.CallsOf(0);
    EXPECT_THAT(std::vector(calls.end() - 2, calls.end()),
                ElementsAre("USBInterfaceClose", "release"));
  }
}

TEST(Search, OnlyTheMatchingCandidateIsAcceptedAfterItsIdentityAndBeforeItsOpen) {
  ScriptedHost host;
  for (int i = 0; i < 2; ++i) {
    ScriptedDevice& device = i == 0 ? host.Add(Other()) : host.Add(Printer());
    // Setting 0 is unidirectional, so accepting a device involves a walk with an open of its own.
    // Both devices get the same settings, which leaves the identity as the difference between
    // them.
    device.settings = {AltSetting{.protocol = 1, .pipes = {BulkOut(1)}},
                       AltSetting{.protocol = 2, .pipes = {BulkOut(1), BulkIn(2)}}};
  }
  ASSERT_EQ(Open(host).result, kUsbSuccess);
  EXPECT_EQ(host.Count(0, "Accept"), 0);
  const std::vector<std::string> calls = host.CallsOf(1);
  // Gives the position of the first such call. A call that was not made gives the size of the
  // list, which is greater than every real position, so the count of Accept is checked as well.
  const auto at = [&](std::string_view call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  // Found by prefix, because interface calls are recorded together with their arguments.
  const auto idRequest = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.starts_with("GetDeviceId");
  });
  ASSERT_NE(idRequest, calls.end());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Accept"), 1);
  EXPECT_LT(idRequest - calls.begin(), at("Accept"));
  // The second open is the one of the transfers.
  const auto secondOpen =
      std::find(calls.begin() + at("USBInterfaceOpen") + 1, calls.end(), "USBInterfaceOpen");
  EXPECT_LT(at("Accept"), secondOpen - calls.begin());
}

TEST(Search, NoPipeAfterTheFailingOneIsExamined) {
  ScriptedHost host;
  ScriptedDevice& device = host.Add(Printer());
  // Three pipes with the fault on the second: a loop that ran on would make three calls instead of
  // two.
  device.settings[0].pipes = {BulkOut(1), BulkIn(2), BulkIn(3)};
  device.faults = {{"GetPipeProperties", 2, kStatusError}};
  Open(host);
  EXPECT_EQ(host.Count(0, "GetPipeProperties"), 2);
}

TEST(Search, TheFirstOfTwoMatchingPrintersIsOpened) {
  ScriptedHost host;
  host.Add(Other());
  host.Add(Printer()).handle = 0x11;
  host.Add(Printer()).handle = 0x22;
  const Opened opened = Open(host);
  ASSERT_EQ(opened.result, kUsbSuccess);
  EXPECT_EQ(opened.context.device, 0x11u);
  EXPECT_TRUE(host.devices[1].open);
  // Interface calls and host calls are recorded differently: CallsOf covers what was done on the
  // device, while its creation is a host call with the index as argument. Both must be missing for
  // index 2, the second match, since the search ends at the first.
  EXPECT_TRUE(host.CallsOf(2).empty());
  EXPECT_THAT(host.calls, Not(::testing::Contains("CreateInterface 2")));
  EXPECT_EQ(host.devices[0].released, 1);  // the rejected one is given back
}

// A pipe value of 0 means that no such pipe was found. In each row the numbers of the bulk
// endpoints equal their positions in the list, so the expected values read the same either way.
struct PipesCase {
  const char* name;
  std::vector<PipeProperties> pipes;
  std::uint8_t outPipe;
  std::uint8_t inPipe;
};

void PrintTo(const PipesCase& row, std::ostream* os) {
  *os << row.name;
}

class Pipes : public ::testing::TestWithParam<PipesCase> {};

TEST_P(Pipes, AreFoundByTransferTypeAndDirection) {
  ScriptedHost host;
  host.Add(Printer()).settings[0].pipes = GetParam().pipes;
  const Opened opened = Open(host);
  EXPECT_EQ(opened.result, kUsbSuccess);
  EXPECT_EQ(opened.context.outPipe, GetParam().outPipe);
  EXPECT_EQ(opened.context.inPipe, GetParam().inPipe);
}

// A later pipe of the same kind replaces an earlier one: with IN 1, OUT 2, IN 3, OUT 4 the choice
// moves from 1 to 3 and from 2 to 4, and the interrupt pipe at 5 changes nothing. Missing pipes do
// not fail the open, not even when there are none.
INSTANTIATE_TEST_SUITE_P(
    Table, Pipes,
    ::testing::Values(
        PipesCase{.name = "OutAndIn", .pipes = {BulkOut(1), BulkIn(2)}, .outPipe = 1, .inPipe = 2},
        PipesCase{
            .name = "NoBulkIn", .pipes = {BulkOut(1), InterruptIn(3)}, .outPipe = 1, .inPipe = 0},
        PipesCase{.name = "TheHighestOfEachDirectionWins",
                  .pipes = {BulkIn(1), BulkOut(2), BulkIn(3), BulkOut(4), InterruptIn(5)},
                  .outPipe = 4,
                  .inPipe = 3},
        PipesCase{.name = "NoEndpoints", .pipes = {}, .outPipe = 0, .inPipe = 0}),
    [](const ::testing::TestParamInfo<PipesCase>& test) { return test.param.name; });

TEST(Search, PipesAreTracedOneByOne) {
  ScriptedHost host;
  // Endpoint number and position differ here on purpose: the interrupt endpoint is number 3 but
  // the second pipe, traced as "pipe 2" with num=3. Its transfer type is 3, not 2 as for bulk, so
  // it gets no "Bulk In" line.
  host.Add(Printer()).settings[0].pipes = {BulkOut(1), InterruptIn(3)};
  const Opened opened = Open(host);
  EXPECT_THAT(opened.trace,
              HasSubstr("open_pipes USBInterfaceOpen = 0x0 = 0\n"
                        "open_pipes GetNumEndpoints = 0x0 = 0\n"
                        "open_pipes GetPipeProperties = 0x0 = 0\n"
                        "Bulk Out 1: dir=0\n"
                        "pipe 1: dir=0, num=1, tt=2, maxPacketSize=64, interval=0 numPipes=2\n"
                        "open_pipes GetPipeProperties = 0x0 = 0\n"
                        "pipe 2: dir=1, num=3, tt=3, maxPacketSize=8, interval=10 numPipes=2\n"
                        "WriteStart\n"));
}

TEST(Search, ASuccessfulOpenSendsTheTwoOpeningCommands) {
  ScriptedHost host;
  host.Add(Printer());
  const Opened opened = Open(host);
  ASSERT_EQ(opened.result, kUsbSuccess);
  EXPECT_THAT(host.devices[0].written,
              ElementsAre(Bytes({0x1B, 0x40}), Bytes({0x1B, 0x69, 0x61, 0x01})));
  // Traced bytes are hexadecimal without a leading zero, so 0x01 appears as [1].
  EXPECT_THAT(opened.trace, HasSubstr("WriteStart\nSendCommand[1B][40]\n"
                                      "WriteStart\nSendCommand[1B][69][61][1]\n"));
}

TEST(Search, AReplyLeftFromAnEarlierExchangeIsDroppedBeforeTheOpeningCommands) {
  ScriptedHost host;
  host.Add(Printer()).stale = std::vector<std::uint8_t>(32, 0x07);
  const Opened opened = Open(host);
  ASSERT_EQ(opened.result, kUsbSuccess);
  EXPECT_TRUE(host.devices[0].stale.empty());
  const std::vector<std::string> calls = host.CallsOf(0);
  const auto drain = std::find(calls.begin(), calls.end(), "DrainPipe 2");
  const auto write = std::find_if(calls.begin(), calls.end(),
                                  [](const std::string& c) { return c.starts_with("WritePipe"); });
  // If the pipe were not drained, the first iterator would be the end of the list and the
  // comparison would fail too.
  EXPECT_LT(drain, write) << "drained once, before the first opening command";
  EXPECT_EQ(host.Count(0, "DrainPipe"), 1);
  EXPECT_THAT(opened.trace, HasSubstr("open_pipes DrainPipe = 0x0 = 0, discarded 32\n"));
}

TEST(Search, WithoutABulkInPipeNothingIsDrained) {
  ScriptedHost host;
  // A drain needs a bulk IN pipe to read from; without one it is left out and the open still
  // succeeds.
  host.Add(Printer()).settings[0].pipes = {BulkOut(1)};
  ASSERT_EQ(Open(host).result, kUsbSuccess);
  EXPECT_EQ(host.Count(0, "DrainPipe"), 0);
}

// The whole trace of one open, text by text.
TEST(Search, TraceOfASuccessfulOpen) {
  ScriptedHost host;
  ScriptedDevice device = Printer("Vk", "P", std::nullopt);
  // The device has no serial string, so the "7" compared at the end of the trace can come from
  // this ID alone. The short names keep each hex dump of a string to one row.
  device.deviceId = scripted::DeviceId("SERN:7;");
  host.Add(device);
  const Opened opened = Open(host, "Vk", std::nullopt, "");
  ASSERT_EQ(opened.result, kUsbSuccess);
  // Builds one line of a hex dump: up to 16 bytes as 32 hex digits, padded so that the text column
  // lines up. "0001" gets 28 spaces. Longer hex would make the unsigned difference wrap, so each
  // call must pass at most 32 digits.
  const auto row = [](const std::string& hex, const std::string& text) {
    return "\t" + hex + std::string(32 - hex.size(), ' ') + "\t" + text + "\n";
  };
  // The 18-byte device descriptor takes two rows, 16 bytes and 2. In these lines the number after
  // "pointer" equals the first byte of the data in hex, such as 56 for "Vk", and is 0 for empty
  // data. Several texts end without a line break, so the next one joins them.
  EXPECT_EQ(opened.trace,
            "open IOMasterPort = 0x0 = 0\n"
            "open  IOServiceGetMatchingServices = 0x0 = 0\n"
            "open  IOCreatePlugInInterfaceForService = 0x0 = 0\n"
            "open QueryInterface"
            "open  GetInterfaceClass = 0x0 = 0\n"
            "open  GetInterfaceSubClass = 0x0 = 0\n"
            "class 7 subclass 1 protocol 2\n"
            "GetInterfaceProtocol = 0x0 = 0\n"
            "\tprotocol 2\n"
            "\tDevice Descriptor: pointer 12 len 18\n" +
                row("12010002000000403412785600010102", ".......@4.xV....") + row("0001", "..") +
                "usb_create_string GetDescriptor1\n"
                "usb_create_string makeCFString\n"
                "usb_create_string GetDescriptor1\n"
                "usb_create_string makeCFString\n"
                "usbsend 0: config 1, interface 0, altInterface 0, protocol 2\n"
                "usb_create_persistent_printer_address = 0X0 = 0\n"
                "compare source pointer 56 len 2\n" +
                row("566B", "Vk") + "compare target pointer 56 len 2\n" + row("566B", "Vk") +
                "manufacturer MATCHED"
                "compare source pointer 0 len 0\n"
                "compare target pointer 50 len 1\n" +
                row("50", "P") +
                "product MATCHED"
                "compare source pointer 0 len 0\n"
                "compare target pointer 37 len 1\n" +
                row("37", "7") +
                "serial MATCHED"
                "usb_same_printer\n"
                "open GetDevice\n"
                "open USBInterfaceOpen\n"
                "open_pipes open = 0x0 = 0\n"
                "open_pipes USBInterfaceOpen = 0x0 = 0\n"
                "open_pipes GetNumEndpoints = 0x0 = 0\n"
                "open_pipes GetPipeProperties = 0x0 = 0\n"
                "Bulk Out 1: dir=0\n"
                "pipe 1: dir=0, num=1, tt=2, maxPacketSize=64, interval=0 numPipes=2\n"
                "open_pipes GetPipeProperties = 0x0 = 0\n"
                "Bulk In 2: dir=1\n"
                "pipe 2: dir=1, num=2, tt=2, maxPacketSize=64, interval=0 numPipes=2\n"
                "WriteStart\n"
                "SendCommand[1B][40]\n"
                "WriteStart\n"
                "SendCommand[1B][69][61][1]\n");
}

struct WalkCase {
  const char* name;
  std::vector<std::uint8_t> protocols;  // of alternate settings 0, 1, ...
  std::vector<Fault> faults;
  // Refused calls are recorded too, so a list may name a setting the device does not have.
  std::vector<std::string> selections;  // the SetAlternateInterface calls, in order
  std::uint8_t selected;                // the setting left selected
};

void PrintTo(const WalkCase& row, std::ostream* os) {
  *os << row.name;
}

class AlternateSettingWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(AlternateSettingWalk, PrefersBidirectionalElseTheLastUnidirectional) {
  const WalkCase& row = GetParam();
  ScriptedHost host;
  ScriptedDevice& device = host.Add(Printer());
  device.settings.clear();
  for (const std::uint8_t protocol : row.protocols) {
    device.settings.push_back(AltSetting{.protocol = protocol, .pipes = {BulkOut(1), BulkIn(2)}});
  }
  device.faults = row.faults;
  const Opened opened = Open(host);
  EXPECT_EQ(opened.result, kUsbSuccess);  // accepted whatever setting it ends on
  std::vector<std::string> selections;
  for (const std::string& call : host.CallsOf(0)) {
    if (call.starts_with("SetAlternateInterface")) {
      selections.push_back(call);
    }
  }
  EXPECT_EQ(selections, row.selections);
  EXPECT_EQ(device.current, row.selected);
  // Taken while the chosen interface is still open, so the count covers the walk alone. A device
  // that starts out bidirectional has no walk and no close; otherwise the interface is closed
  // once, even in the row where the walk's open failed.
  EXPECT_EQ(host.Count(0, "USBInterfaceClose"), row.protocols[0] == 2 ? 0 : 1);
}

// The walk tries settings upwards from 1 and stops at protocol 2. With protocols 1, 1, 1 it
// selects 1 and 2, is refused 3, and selects 2 again as the last unidirectional one. With 1, 1, 3
// setting 2 does not qualify, so it returns to 1. With a single setting nothing was remembered and
// 0 stays. If the walk cannot open the interface, nothing is selected. In the last row the third
// protocol query is the one at setting 2, after the class test and setting 1, so that setting goes
// unrecognised and 1 is taken again.
INSTANTIATE_TEST_SUITE_P(
    Table, AlternateSettingWalk,
    ::testing::Values(WalkCase{.name = "AlreadyBidirectional",
                               .protocols = {2, 1},
                               .faults = {},
                               .selections = {},
                               .selected = 0},
                      WalkCase{.name = "BidirectionalFollows",
                               .protocols = {1, 2, 1},
                               .faults = {},
                               .selections = {"SetAlternateInterface 1"},
                               .selected = 1},
                      WalkCase{.name = "BidirectionalAfterTwo",
                               .protocols = {1, 1, 2},
                               .faults = {},
                               .selections = {"SetAlternateInterface 1", "SetAlternateInterface 2"},
                               .selected = 2},
                      WalkCase{.name = "OnlyUnidirectional",
                               .protocols = {1, 1, 1},
                               .faults = {},
                               .selections = {"SetAlternateInterface 1", "SetAlternateInterface 2",
                                              "SetAlternateInterface 3", "SetAlternateInterface 2"},
                               .selected = 2},
                      WalkCase{.name = "TheRememberedSettingIsSelectedAgain",
                               .protocols = {1, 1, 3},
                               .faults = {},
                               .selections = {"SetAlternateInterface 1", "SetAlternateInterface 2",
                                              "SetAlternateInterface 3", "SetAlternateInterface 1"},
                               .selected = 1},
                      WalkCase{.name = "ASingleUnidirectionalSetting",
                               .protocols = {1},
                               .faults = {},
                               .selections = {"SetAlternateInterface 1"},
                               .selected = 0},
                      WalkCase{.name = "OpenForTheWalkFails",
                               .protocols = {1, 2},
                               .faults = {{"USBInterfaceOpen", 1, kStatusError}},
                               .selections = {},
                               .selected = 0},
                      WalkCase{.name = "ProtocolReadInTheWalkFails",
                               .protocols = {1, 1, 2},
                               .faults = {{"GetInterfaceProtocol", 3, kStatusError}},
                               .selections = {"SetAlternateInterface 1", "SetAlternateInterface 2",
                                              "SetAlternateInterface 1"},
                               .selected = 1}),
    [](const ::testing::TestParamInfo<WalkCase>& test) { return test.param.name; });

TEST(AlternateSettingWalk, EndsOnADeviceThatTakesEverySetting) {
  ScriptedHost host;
  ScriptedDevice& device = host.Add(Printer());
  // With 256 settings every 8-bit number names one, so no selection is refused and the walk cannot
  // end the way it does in the table. An 8-bit counter that wrapped from 255 to 0 could go round
  // forever. The expected 256 calls are one more than the 255 settings above 0.
  device.settings.assign(256, AltSetting{.protocol = 1, .pipes = {BulkOut(1), BulkIn(2)}});
  const Opened opened = Open(host);
  EXPECT_EQ(opened.result, kUsbSuccess);
  EXPECT_EQ(host.Count(0, "SetAlternateInterface"), 256);
}

}  // namespace
}  // namespace lx4170

namespace lx4170 {
namespace {

// Converters that a trimmed system may lack; the test stands in for them, since the
// converters of this machine cannot be taken away.
std::string_view MacRomanMissing() {
  // The returned name does two jobs: it is printed in the trace, and it decides which status is
  // reported, since the check gives nothing else to tell the two cases apart.
  return "MACINTOSH";
}
std::string_view Utf16Missing() {
  return "UTF-16LE";
}

TEST(Search, AMissingTextConverterFailsTheOpenWithItsStatusBeforeAnyHostCall) {
  struct Case {
    ConverterCheck check;
    HostStatus status;
    const char* traced;
  };
  for (const Case& c :
       {Case{.check = MacRomanMissing, .status = kMacRomanConverterMissing, .traced = "MACINTOSH"},
        Case{.check = Utf16Missing, .status = kUtf16ConverterMissing, .traced = "UTF-16LE"}}) {
    SCOPED_TRACE(c.traced);
    ScriptedHost host;
    host.Add(Printer());
    RecordingTraceSink sink;
    const ScopedTraceSink scope(sink);
    RecordingPauseHook pauses;
    const ScopedPauseHook pause_scope(pauses);
    CUsb usb(host, c.check);
    usb.SetDeviceInf("Varnesk", "LX-4170QDW", "");
    // The command and the reply buffer merely complete the call: the open fails first, so the
    // command is not written.
    std::array<std::uint8_t, 32> reply{};
    const std::vector<std::uint8_t> command{0x55, 0x0B, 0x04, 0x0D};
    EXPECT_EQ(usb.GetSettings(command, reply), kUsbOpenFailed);
    EXPECT_EQ(usb.GetLastError(), kUsbOpenFailed);
    EXPECT_EQ(usb.GetLastOSError(), static_cast<std::uint32_t>(c.status));
    // Even the master port is not asked for, so a missing converter shows up before the printer is
    // touched.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_THAT(sink.text,
                HasSubstr(std::string("open text converter ") + c.traced + " missing\n"));
  }
}

}  // namespace
}  // namespace lx4170
