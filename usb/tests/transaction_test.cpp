// SPDX-License-Identifier: MIT

// The transport object's own transactions, over a scripted host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/tests/scripted_host.h"
#include "usb/transport_commands.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

using scripted::Bytes;
using scripted::Fault;
using scripted::Held;
using scripted::kStatusAccess;
using scripted::kStatusError;
using scripted::Printer;
using scripted::ReadCycle;
using scripted::ScriptedDevice;
using scripted::ScriptedHost;
using ::testing::ElementsAre;

// The command constants differ from one another, so a row that expects {kSet, kGet} fails if the
// two are sent in the wrong order or one is sent twice.
const std::vector<std::uint8_t> kGet = Bytes({0x55, 0x0B, 0x04, 0x0E});
const std::vector<std::uint8_t> kSet = Bytes({0x55, 0x0B, 0x03, 0x0E, 0x07});
const std::vector<std::uint8_t> kTest = Bytes({0x54, 0x0D, 0x0E, 0x0E, 0x00});
// The expected values for the osError column, cast once here to its unsigned type so that rows
// compare like with like.
constexpr std::uint32_t kError = static_cast<std::uint32_t>(kStatusError);
constexpr std::uint32_t kAccess = static_cast<std::uint32_t>(kStatusAccess);

// A printer with one scripted read that succeeds. Every reply byte is zero except index 30, and
// the tests look for that marker to prove that the bytes read from the pipe reached the caller's
// buffer.
ScriptedDevice Answering() {
  ScriptedDevice device = Printer();
  std::vector<std::uint8_t> reply(32);
  reply[30] = 0x07;
  device.replies = {ReadCycle{.status = kHostSuccess, .bytes = reply}};
  return device;
}

// The nth write after the two opening commands fails.
std::vector<Fault> CommandWriteFails(int nth) {
  // Fault positions count from one here, and writes 1 and 2 are the opening commands.
  // CommandWriteFails(1) therefore breaks write 3, the first real command, and
  // CommandWriteFails(2) lets that one through and breaks write 4. If the opening sequence changes
  // length, this offset has to change with it.
  return {{"WritePipe", 2 + nth, kStatusAccess}};
}

// Joins runs of pauses in order, so a long wait can sit between short ones. {200, 200, 200},
// kNoReply and {200, 200} give 3 + 41 + 2 = 46 entries.
std::vector<int> Pauses(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

const std::vector<int> kNoReply(41, 100);  // a read whose budget runs out

using Transaction = std::function<UsbResult(CUsb&, std::span<std::uint8_t>)>;

// This and the four functions below give the different CUsb calls one signature, so a table row
// can hold any of them. The transactions that return no data ignore the reply buffer.
UsbResult GetSettings(CUsb& usb, std::span<std::uint8_t> reply) {
  return usb.GetSettings(kGet, reply);
}
UsbResult GetStatus(CUsb& usb, std::span<std::uint8_t> reply) {
  return usb.GetStatus(reply);
}
// Sends two commands in one transaction and then reads. The explicit span turns the vector into
// the type that the optional second command holds.
UsbResult SetTwo(CUsb& usb, std::span<std::uint8_t> reply) {
  return usb.SetSettings(kSet, std::span<const std::uint8_t>(kGet), reply);
}
// The first command is empty but still counts as a write, so its row expects one zero-length entry
// in commands, not an empty list. With nullopt as the second command there is no second write and
// no read.
UsbResult SetOne(CUsb& usb, std::span<std::uint8_t>) {
  return usb.SetSettings({}, std::nullopt, {});  // the closing exchange of a group reset
}
UsbResult TestPrint(CUsb& usb, std::span<std::uint8_t>) {
  return usb.TestPrint(kTest);
}

// One row is one call on a fresh object and host. The rows use designated initializers, which must
// follow the declaration order, so moving a field here means reordering the rows too.
struct TransactionCase {
  const char* name;
  Transaction run;
  std::function<void(ScriptedHost&)> setup;
  UsbResult result;
  std::uint32_t osError;
  // The complete sequence in call order, compared exactly. An added, dropped or moved pause fails
  // the row even when the result is still right.
  std::vector<int> pauses;
  // Holds only writes that succeeded: when the second write fails, the row lists just the first
  // command.
  std::vector<std::vector<std::uint8_t>> commands;  // written after the opening commands
  // Failed and empty reads count too. A read that fails at once gives 1, and a printer that stays
  // silent gives 41.
  int reads;                                        // ReadPipe calls
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failing row would be shown as a dump of the raw bytes of the struct.
void PrintTo(const TransactionCase& row, std::ostream* os) {
  *os << row.name;
}

class Transactions : public ::testing::TestWithParam<TransactionCase> {};

TEST_P(Transactions, PauseWriteReadAndRecordAsTheyShould) {
  const TransactionCase& row = GetParam();
  ScriptedHost host;
  // The devices and faults must be in place before the transaction runs, because the row makes
  // just one call.
  row.setup(host);
  RecordingTraceSink trace;
  const ScopedTraceSink trace_scope(trace);
  // The hook goes in before the CUsb object is built and outlives it, so the list would also catch
  // a pause made during construction.
  RecordingPauseHook pauses;
  const ScopedPauseHook pause_scope(pauses);
  CUsb usb(host);
  std::array<std::uint8_t, kPrinterReplySize> reply{};

  EXPECT_EQ(row.run(usb, reply), row.result);
  // The object is new, so a successful row also checks that the last error starts out as
  // kUsbSuccess and the last OS error as zero.
  EXPECT_EQ(usb.GetLastError(), row.result);
  EXPECT_EQ(usb.GetLastOSError(), row.osError);
  EXPECT_EQ(pauses.pauses, row.pauses);
  // This is checked while usb is still alive, so the transaction itself has to release everything
  // on each path, failures included. Cleanup left to the destructor would come too late to pass.
  EXPECT_EQ(Held(host), "");  // every connection closed and given back
  std::vector<std::vector<std::uint8_t>> commands;
  int reads = 0;
  for (std::size_t i = 0; i < host.devices.size(); ++i) {
    const auto& written = host.devices[i].written;
    // A device that was never opened, or whose interface failed to open, has no opening commands
    // to strip. Skipping it keeps the begin() + 2 below inside the vector.
    if (written.size() >= 2) {
      EXPECT_EQ(written[0], Bytes({0x1B, 0x40}));
      commands.insert(commands.end(), written.begin() + 2, written.end());
    }
    // Reads are summed over all devices, so a read sent to the wrong one would still be counted.
    reads += host.Count(i, "ReadPipe");
    const auto& room = host.devices[i].readRoom;
    if (!room.empty()) {
      EXPECT_EQ(room.front(), kPrinterReplySize);  // a read asks for the whole reply
    }
  }
  EXPECT_EQ(commands, row.commands);
  EXPECT_EQ(reads, row.reads);
  // Write-only transactions succeed without touching the reply, which then stays zero, so the
  // marker is checked only where a read took place.
  if (row.result == kUsbSuccess && row.reads > 0) {
    EXPECT_EQ(reply[30], 0x07);
  }
}

void OnePrinter(ScriptedHost& host) {
  host.Add(Answering());
}
// With no replies scripted, reads bring back nothing and the host reports no error, which is why
// the no-reply rows expect kUsbReadFailed with an OS error of 0. It also suits the write-only
// rows: a stray read there would show up in both the read count and the pauses.
void Silent(ScriptedHost& host) {
  host.Add(Printer());
}
// The device is present but its interface class is 3, not the USB printer class 7. The search
// finishes without a host error, so the result is kUsbNoPrinter and the OS error stays 0.
void NoPrinter(ScriptedHost& host) {
  host.Add(Printer()).interfaceClass = 3;
}
// The host fails before any device can be looked for, so the row gets kUsbOpenFailed along with
// the host's status, unlike the case where no printer matches.
void NoUsb(ScriptedHost& host) {
  host.masterPortStatus = kStatusAccess;
}
// The device would answer normally, so the listed faults are the only cause of failure. The list
// is captured by value because the lambda is stored in the table and runs long after this function
// returns.
std::function<void(ScriptedHost&)> Faulty(std::vector<Fault> faults) {
  return [faults](ScriptedHost& host) { host.Add(Answering()).faults = faults; };
}

// In the pauses column, a 100 in the middle follows a read that returned without an error.
// GetSettings pauses 200, 200, 200, then 100 after its one read, then 200, 200; when that read
// fails, the 100 disappears and the five 200s remain. The 100 that opens each SetSettings and
// TestPrint row is separate and is there even when opening fails. A failed first write is
// kUsbFirstWriteFailed for those two but kUsbCommandWriteFailed for GetSettings.
INSTANTIATE_TEST_SUITE_P(
    Table, Transactions,
    ::testing::Values(TransactionCase{.name = "GetSettings",
                                      .run = GetSettings,
                                      .setup = OnePrinter,
                                      .result = kUsbSuccess,
                                      .osError = 0,
                                      .pauses = {200, 200, 200, 100, 200, 200},
                                      .commands = {kGet},
                                      .reads = 1},
                      TransactionCase{.name = "GetSettingsFindsNoPrinter",
                                      .run = GetSettings,
                                      .setup = NoPrinter,
                                      .result = kUsbNoPrinter,
                                      .osError = 0,
                                      .pauses = {200, 200},
                                      .commands = {},
                                      .reads = 0},
                      TransactionCase{.name = "GetSettingsOpenFails",
                                      .run = GetSettings,
                                      .setup = NoUsb,
                                      .result = kUsbOpenFailed,
                                      .osError = kAccess,
                                      .pauses = {200, 200},
                                      .commands = {},
                                      .reads = 0},
                      TransactionCase{.name = "GetSettingsInterfaceOpenFails",
                                      .run = GetSettings,
                                      .setup = Faulty({{"USBInterfaceOpen", 0, kStatusError}}),
                                      .result = kUsbOpenFailed,
                                      .osError = kError,
                                      .pauses = {200, 200},
                                      .commands = {},
                                      .reads = 0},
                      TransactionCase{.name = "GetSettingsWriteFails",
                                      .run = GetSettings,
                                      .setup = Faulty(CommandWriteFails(1)),
                                      .result = kUsbCommandWriteFailed,
                                      .osError = kAccess,
                                      .pauses = {200, 200, 200, 200},
                                      .commands = {},
                                      .reads = 0},
                      TransactionCase{.name = "GetSettingsNoReply",
                                      .run = GetSettings,
                                      .setup = Silent,
                                      .result = kUsbReadFailed,
                                      .osError = 0,
                                      .pauses = Pauses({{200, 200, 200}, kNoReply, {200, 200}}),
                                      .commands = {kGet},
                                      .reads = 41},
                      TransactionCase{.name = "GetSettingsReadFails",
                                      .run = GetSettings,
                                      .setup = Faulty({{"ReadPipe", 0, kStatusError}}),
                                      .result = kUsbReadFailed,
                                      .osError = kError,
                                      .pauses = {200, 200, 200, 200, 200},
                                      .commands = {kGet},
                                      .reads = 1},
                      TransactionCase{.name = "GetStatus",
                                      .run = GetStatus,
                                      .setup = OnePrinter,
                                      .result = kUsbSuccess,
                                      .osError = 0,
                                      .pauses = {200, 200, 200, 100, 200, 200},
                                      .commands = {Bytes({0x1B, 0x69, 0x53})},
                                      .reads = 1},
                      TransactionCase{.name = "SetSettings",
                                      .run = SetTwo,
                                      .setup = OnePrinter,
                                      .result = kUsbSuccess,
                                      .osError = 0,
                                      .pauses = {100, 200, 200, 200, 100, 200},
                                      .commands = {kSet, kGet},
                                      .reads = 1},
                      TransactionCase{.name = "SetSettingsOpenFails",
                                      .run = SetTwo,
                                      .setup = NoPrinter,
                                      .result = kUsbNoPrinter,
                                      .osError = 0,
                                      .pauses = {100},
                                      .commands = {},
                                      .reads = 0},
                      TransactionCase{.name = "SetSettingsFirstWriteFails",
                                      .run = SetTwo,
                                      .setup = Faulty(CommandWriteFails(1)),
                                      .result = kUsbFirstWriteFailed,
                                      .osError = kAccess,
                                      .pauses = {100, 200, 200},
                                      .commands = {},
                                      .reads = 0},
                      TransactionCase{.name = "SetSettingsSecondWriteFails",
                                      .run = SetTwo,
                                      .setup = Faulty(CommandWriteFails(2)),
                                      .result = kUsbCommandWriteFailed,
                                      .osError = kAccess,
                                      .pauses = {100, 200, 200, 200},
                                      .commands = {kSet},
                                      .reads = 0},
                      TransactionCase{.name = "SetSettingsNoReply",
                                      .run = SetTwo,
                                      .setup = Silent,
                                      .result = kUsbReadFailed,
                                      .osError = 0,
                                      .pauses = Pauses({{100, 200, 200, 200}, kNoReply, {200}}),
                                      .commands = {kSet, kGet},
                                      .reads = 41},
                      TransactionCase{.name = "SetSettingsOneCommand",
                                      .run = SetOne,
                                      .setup = Silent,
                                      .result = kUsbSuccess,
                                      .osError = 0,
                                      .pauses = {100, 200, 200},
                                      .commands = {std::vector<std::uint8_t>{}},
                                      .reads = 0},
                      TransactionCase{.name = "TestPrintNeverReads",
                                      .run = TestPrint,
                                      .setup = Silent,
                                      .result = kUsbSuccess,
                                      .osError = 0,
                                      .pauses = {100, 200, 200},
                                      .commands = {kTest},
                                      .reads = 0},
                      TransactionCase{.name = "TestPrintWriteFails",
                                      .run = TestPrint,
                                      .setup = Faulty(CommandWriteFails(1)),
                                      .result = kUsbFirstWriteFailed,
                                      .osError = kAccess,
                                      .pauses = {100, 200, 200},
                                      .commands = {},
                                      .reads = 0},
                      TransactionCase{.name = "TestPrintOpenFails",
                                      .run = TestPrint,
                                      .setup = NoUsb,
                                      .result = kUsbOpenFailed,
                                      .osError = kAccess,
                                      .pauses = {100},
                                      .commands = {},
                                      .reads = 0}),
    [](const ::testing::TestParamInfo<TransactionCase>& test) { return test.param.name; });

// This needs two calls on the same object, which a table row cannot express. The last error and OS
// error record the latest failure, not the latest result, so callers must use the return value to
// tell whether a call worked.
TEST(Transactions, ASuccessLeavesTheLastFailureAlone) {
  ScriptedHost host;
  host.Add(Answering()).faults = CommandWriteFails(1);
  RecordingTraceSink trace;
  const ScopedTraceSink trace_scope(trace);
  RecordingPauseHook pauses;
  const ScopedPauseHook pause_scope(pauses);
  CUsb usb(host);
  std::array<std::uint8_t, kPrinterReplySize> reply{};
  // A fatal assertion, since the checks below mean nothing unless a failure was recorded first.
  ASSERT_EQ(usb.GetStatus(reply), kUsbCommandWriteFailed);
  host.devices[0].faults.clear();
  host.devices[0].replies = Answering().replies;
  EXPECT_EQ(usb.GetStatus(reply), kUsbSuccess);
  EXPECT_EQ(usb.GetLastError(), kUsbCommandWriteFailed);
  EXPECT_EQ(usb.GetLastOSError(), kAccess);
}

// Two printers are attached, and the tests tell which one was chosen by looking at where the bytes
// were written.
class Targets : public ::testing::Test {
 protected:
  // The order matters: index 0 is the printer found when no target is set, and index 1 is the one
  // the tests ask for. The devices are added after usb_ has been built, so the tests also rely on
  // the search happening at each transaction.
  Targets() {
    host_.Add(Printer("Other", "Thing", "9"));
    host_.Add(Answering());
  }
  // The device the status request went to.
  int StatusGoesTo() {
    std::array<std::uint8_t, kPrinterReplySize> reply{};
    // Clears what earlier calls wrote, so that only this request leaves a trace, and gives both
    // devices a reply, so that the request succeeds whichever one is picked.
    for (auto& device : host_.devices) {
      device.written.clear();
      device.replies = Answering().replies;
    }
    // A failed request returns -1, the same value as when no device was written to.
    if (usb_.GetStatus(reply) != kUsbSuccess) {
      return -1;
    }
    for (std::size_t i = 0; i < host_.devices.size(); ++i) {
      if (!host_.devices[i].written.empty()) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Members are built in this order and destroyed in reverse. The host and the hooks must come
  // before usb_, which uses them, and each sink before the scope that installs it.
  ScriptedHost host_;
  RecordingTraceSink trace_;
  ScopedTraceSink trace_scope_{trace_};
  RecordingPauseHook pauses_;
  ScopedPauseHook pause_scope_{pauses_};
  CUsb usb_{host_};
};

TEST_F(Targets, NoneSetOpensTheFirstPrinterInterface) {
  EXPECT_EQ(StatusGoesTo(), 0);
}

TEST_F(Targets, SetTargetsChooseThePrinter) {
  usb_.SetDeviceInf("Varnesk", "LX-4170QDW", "");
  EXPECT_EQ(StatusGoesTo(), 1);
  // The manufacturer and model still match device 1, but the third value matches neither device.
  // The request then fails instead of falling back to the first printer.
  usb_.SetDeviceInf("Varnesk", "LX-4170QDW", "none such");
  EXPECT_EQ(StatusGoesTo(), -1);
  // Clearing all three brings back the default choice, which shows that nothing from the earlier
  // targets lingers.
  usb_.SetDeviceInf(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(StatusGoesTo(), 0);
}

TEST_F(Targets, TheObjectKeepsItsOwnCopy) {
  std::string manufacturer = "Varnesk";
  usb_.SetDeviceInf(manufacturer, std::nullopt, std::nullopt);
  // The caller's string changes after the call. If the object had kept only a view of it, the
  // target would no longer read "Varnesk" and device 1 would not be chosen.
  manufacturer = "Other";
  EXPECT_EQ(StatusGoesTo(), 1);
}

}  // namespace
}  // namespace lx4170
