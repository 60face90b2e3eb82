// SPDX-License-Identifier: MIT

// The transport end to end over the virtual printer's host: search past the other
// devices, open, opening commands, command, reply, close, as the wire log shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/tests/setting_commands.h"
#include "usb/usb.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"
#include "virtual/virtual_host.h"

namespace lx4170 {
namespace {

using test_commands::Expand;
using test_commands::kSettingCommands;

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// " 1B": one byte as the wire log writes it.
std::string Hex(std::uint8_t byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string{' ', kHex[byte >> 4], kHex[byte & 0xF]};
}

std::string ReplyLine(std::uint8_t value) {
  std::string line = "in";
  for (int i = 0; i < 32; ++i) {
    line += i == 30 ? Hex(value) : " 00";
  }
  return line;
}

class TransportOverVirtualPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lx4170-transport-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    state_file_ = dir_ / "printer.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  fs::path state_file_;
  RecordingPauseHook pauses_;
  ScopedPauseHook pause_scope_{pauses_};
  NullTraceSink trace_;
  ScopedTraceSink trace_scope_{trace_};
};

TEST_F(TransportOverVirtualPrinter, ReadsAllFiveSettings) {
  PrinterState state;
  state.settings = {.power = 1, .command_mode = 3, .length = -2, .full_cut = 7, .half_cut = -14};
  ASSERT_EQ(SaveStateFile(state_file_, state), "");

  VirtualHost host(state_file_, std::chrono::milliseconds(0));
  CUsb cusb(host);
  cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "");

  struct Case {
    std::vector<std::uint8_t> command;
    std::uint8_t value;
  };
  const std::vector<Case> cases = {
      {Expand(kSettingCommands[0].get), 0x01}, {Expand(kSettingCommands[1].get), 0x03},
      {Expand(kSettingCommands[2].get), 0xFE}, {Expand(kSettingCommands[3].get), 0x07},
      {Expand(kSettingCommands[4].get), 0xF2},
  };
  std::vector<std::string> expected_wire;
  for (const Case& c : cases) {
    std::array<std::uint8_t, 32> reply{};
    ASSERT_EQ(cusb.GetSettings(c.command, reply), kUsbSuccess);
    EXPECT_EQ(reply[30], c.value);
    expected_wire.push_back("out 1B 40");
    expected_wire.push_back("out 1B 69 61 01");
    std::string out = "out";
    for (std::uint8_t b : c.command)
      out += Hex(b);
    expected_wire.push_back(out);
    expected_wire.push_back(ReplyLine(c.value));
  }
  EXPECT_EQ(ReadLines(WireLogPath(state_file_)), expected_wire);
  EXPECT_TRUE(host.other_printer_received().empty());
  EXPECT_TRUE(host.non_printer_received().empty());
  EXPECT_EQ(cusb.GetLastError(), kUsbSuccess);
}

TEST_F(TransportOverVirtualPrinter, ReadsOverEveryBidirectionalLayout) {
  for (const std::vector<std::uint8_t>& layout :
       {std::vector<std::uint8_t>{1, 2}, std::vector<std::uint8_t>{2},
        std::vector<std::uint8_t>{2, 1}}) {
    SCOPED_TRACE(testing::Message()
                 << "layout of " << layout.size() << ", first " << int{layout[0]});
    PrinterState state;
    state.settings.full_cut = 7;
    state.usb.alternate_settings = layout;
    VirtualHost host(state, std::chrono::milliseconds(0));
    CUsb cusb(host);
    cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "");
    std::array<std::uint8_t, 32> reply{};
    ASSERT_EQ(cusb.GetSettings(std::vector<std::uint8_t>{0x55, 0x0B, 0x04, 0x0E}, reply),
              kUsbSuccess);
    EXPECT_EQ(reply[30], 7);
  }
}

TEST_F(TransportOverVirtualPrinter, SetIsStoredAndAPrinterThatIsNotThereGivesCode1) {
  VirtualHost host(state_file_, std::chrono::milliseconds(0));
  CUsb cusb(host);
  cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "");

  const std::vector<std::uint8_t> set{0x55, 0x0B, 0x03, 0x0E, 0x07};
  const std::vector<std::uint8_t> get{0x55, 0x0B, 0x04, 0x0E};
  std::array<std::uint8_t, 32> reply{};
  ASSERT_EQ(cusb.SetSettings(set, get, reply), kUsbSuccess);
  EXPECT_EQ(reply[30], 0x07);
  const StateResult stored = LoadStateFile(state_file_);
  ASSERT_TRUE(stored.state) << stored.error;
  EXPECT_EQ(stored.state->settings.full_cut, 7);

  // Unplugged between two exchanges: the state file is read at each search.
  PrinterState unplugged = *stored.state;
  unplugged.faults.connected = false;
  ASSERT_EQ(SaveStateFile(state_file_, unplugged), "");
  EXPECT_EQ(cusb.GetSettings(get, reply), kUsbNoPrinter);
  EXPECT_EQ(cusb.GetLastError(), kUsbNoPrinter);
  EXPECT_EQ(cusb.GetLastOSError(), 0u);
}

// What one process gave up on is known to the next through the record: only then does
// the next one ask the printer to drop it (SOFT_RESET), and read its first value twice.
TEST_F(TransportOverVirtualPrinter, TheNextProcessKnowsWhatTheLastOneGaveUpOn) {
  for (const bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "with the record" : "without a record");
    PrinterState state;
    state.faults.reply = ReplyFault::kNone;
    state.faults.reply_once = true;
    ASSERT_EQ(SaveStateFile(state_file_, state), "");
    fs::remove(WireLogPath(state_file_));
    // One printer, reached by two processes in turn.
    VirtualHost host(state_file_, std::chrono::milliseconds(0));
    const std::optional<fs::path> folder =
        recorded ? std::optional(dir_ / "runtime" / "lx4170-settings") : std::nullopt;
    fs::create_directories(dir_ / "runtime");
    const std::vector<std::uint8_t> get{0x55, 0x0B, 0x04, 0x0D};
    std::array<std::uint8_t, 32> reply{};
    {
      CUsb first(host);
      first.SetRecordFolder(folder);
      first.SetDeviceInf("Varnesk", "LX-4170QDW", "");
      ASSERT_EQ(first.GetSettings(get, reply), kUsbReadFailed);
    }
    CUsb second(host);
    second.SetRecordFolder(folder);
    second.SetDeviceInf("Varnesk", "LX-4170QDW", "");
    ASSERT_EQ(second.GetSettings(get, reply), kUsbSuccess);
    EXPECT_EQ(second.ExchangeSuspect(), recorded);
    const std::vector<std::string> wire = ReadLines(WireLogPath(state_file_));
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "reset"), recorded ? 1 : 0);
  }
}

TEST_F(TransportOverVirtualPrinter, PrinterThatNeverAnswersFailsWithCode3AfterItsBudget) {
  PrinterState state;
  state.faults.reply = ReplyFault::kNone;
  VirtualHost host(state, std::chrono::milliseconds(0));
  CUsb cusb(host);
  cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "");

  std::array<std::uint8_t, 32> reply{};
  EXPECT_EQ(cusb.GetSettings(std::vector<std::uint8_t>{0x55, 0x0B, 0x04, 0x0D}, reply),
            kUsbReadFailed);
  EXPECT_EQ(cusb.GetLastOSError(), 0u);
  // 41 read cycles, each followed by a pause of 100, between the transaction's pauses.
  EXPECT_EQ(std::count(pauses_.pauses.begin(), pauses_.pauses.end(), 100), 41);
}

// A stop asked for while a silent printer's read waits: the read ends at its next cycle,
// and the exchanges after it open and send nothing.
class StopAfterCycles final : public PauseHook, public StopSignal {
 public:
  explicit StopAfterCycles(int count) : left_(count) {}
  void Pause(int n) override {
    if (n == 100 && left_ > 0) {
      --left_;
      ++cycles;
    }
  }
  bool StopRequested() const override { return left_ == 0; }
  int cycles = 0;

 private:
  int left_;
};

TEST_F(TransportOverVirtualPrinter, AStopEndsTheReadAtItsNextCycleAndNothingIsSentAfter) {
  PrinterState state;
  state.faults.reply = ReplyFault::kNone;
  VirtualHost host(state, std::chrono::milliseconds(0));
  CUsb cusb(host);
  cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "");
  StopAfterCycles stop(3);
  ScopedPauseHook pause(stop);
  ScopedStopSignal signal(stop);

  std::array<std::uint8_t, 32> reply{};
  EXPECT_EQ(cusb.GetSettings(std::vector<std::uint8_t>{0x55, 0x0B, 0x04, 0x0D}, reply),
            kUsbReadFailed);
  EXPECT_EQ(stop.cycles, 3);
  EXPECT_EQ(static_cast<HostStatus>(cusb.GetLastOSError()), host_error::kInterrupted);
  const std::size_t sent = host.printer().commands().size();

  const std::vector<std::uint8_t> set{0x55, 0x0B, 0x03, 0x0D, 0x02};
  const std::vector<std::uint8_t> get{0x55, 0x0B, 0x04, 0x0D};
  EXPECT_EQ(cusb.SetSettings(set, get, reply), kUsbOpenFailed);
  EXPECT_EQ(cusb.GetSettings(get, reply), kUsbOpenFailed);
  EXPECT_EQ(static_cast<HostStatus>(cusb.GetLastOSError()), host_error::kInterrupted);
  EXPECT_EQ(host.printer().commands().size(), sent);
  EXPECT_EQ(host.printer().state().settings.length, 0);
}

}  // namespace
}  // namespace lx4170

namespace lx4170 {
namespace {

// A reply that comes after the read gave up stays queued on the printer's IN pipe;
// the next exchange must not take it for the answer to its own command.
TEST(TransportOverVirtualPrinterStaleReply, TheNextExchangeReadsItsOwnAnswer) {
  RecordingPauseHook pauses;
  ScopedPauseHook pause_scope(pauses);
  NullTraceSink trace;
  ScopedTraceSink trace_scope(trace);
  PrinterState state;
  state.settings.power = 1;
  state.settings.length = 6;
  state.faults.reply = ReplyFault::kLate;
  state.faults.late_ms = 30;
  VirtualHost host(state, std::chrono::milliseconds(0));
  CUsb cusb(host);
  cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "");

  std::array<std::uint8_t, 32> reply{};
  // The pauses cost nothing here, so the budget runs out before the late answer comes.
  EXPECT_EQ(cusb.GetSettings(std::vector<std::uint8_t>{0x1B, 0x69, 0x55, 0x70, 0x01}, reply),
            kUsbReadFailed);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the power answer is queued

  PrinterState prompt = host.printer().state();
  prompt.faults.reply = ReplyFault::kNormal;
  host.printer().SetState(prompt);
  reply.fill(0);
  ASSERT_EQ(cusb.GetSettings(std::vector<std::uint8_t>{0x55, 0x0B, 0x04, 0x0D}, reply),
            kUsbSuccess);
  EXPECT_EQ(reply[30], 6) << "the stale power reply was read as the length";
}

// A reply that comes after its read gave up, or never: the printer answers in order, so
// it comes ahead of the replies to later commands. Whether the printer takes the
// SOFT_RESET of the next open or refuses it, each read shows its own setting's value or
// fails; none shows another's.
struct LateCase {
  const char* name;
  ReplyFault fault;  // of the first reply only, the power's
  // How far into the next exchange the late reply comes, in read budgets.
  double into_next;
  SoftResetFault reset;
  std::array<bool, 4> read;  // which of the four reads succeed
  int asked;                 // opens that owe bytes and send SOFT_RESET
};

void PrintTo(const LateCase& row, std::ostream* os) {
  *os << row.name;
}

class LateReply : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateReply, NoReadShowsAnotherSettingsValue) {
  const LateCase& c = GetParam();
  RecordingPauseHook pauses;
  ScopedPauseHook pause_scope(pauses);
  NullTraceSink trace;
  ScopedTraceSink trace_scope(trace);
  // Pauses cost nothing here: a read that gets nothing lasts 41 read time-outs.
  constexpr std::chrono::milliseconds kTimeout(20);
  const auto budget = 41 * kTimeout;
  PrinterState state;
  state.settings = {.power = 1, .command_mode = 3, .length = -2, .full_cut = 7};
  state.faults.reply = c.fault;
  state.faults.reply_once = true;
  state.faults.late_ms = static_cast<int>((budget * (1 + c.into_next)).count());
  state.faults.soft_reset = c.reset;
  RecordingWireLog wire;
  VirtualHost host(state, kTimeout, &wire);
  CUsb cusb(host);
  cusb.SetDeviceInf("Varnesk", "LX-4170QDW", "");

  const std::array<std::vector<std::uint8_t>, 4> gets{
      {Expand(kSettingCommands[0].get), Expand(kSettingCommands[1].get),
       Expand(kSettingCommands[2].get), Expand(kSettingCommands[3].get)}};
  const std::array<std::uint8_t, 4> values{1, 3, 0xFE, 7};
  for (std::size_t i = 0; i < gets.size(); ++i) {
    std::array<std::uint8_t, 32> reply{};
    const UsbResult result = cusb.GetSettings(gets[i], reply);
    EXPECT_EQ(result == kUsbSuccess, c.read[i]) << "read " << i << " gave " << result;
    if (result == kUsbSuccess) {
      EXPECT_EQ(reply[30], values[i]) << "read " << i << " showed another setting's value";
    }
  }
  const bool refused = c.reset == SoftResetFault::kRefuse;
  EXPECT_EQ(std::count(wire.lines.begin(), wire.lines.end(), refused ? "reset refused" : "reset"),
            c.asked);
  if (!refused) {
    // One read budget for the reply given up on, one cycle for each other read.
    EXPECT_EQ(std::count(pauses.pauses.begin(), pauses.pauses.end(), 100), 41 + 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    TransportOverVirtualPrinter, LateReply,
    ::testing::Values(
        LateCase{.name = "LateIntoTheNextReadFlushed",
                 .fault = ReplyFault::kLate,
                 .into_next = 0.75,
                 .reset = SoftResetFault::kFlush,
                 .read = {false, true, true, true},
                 .asked = 1},
        LateCase{.name = "LateIntoTheNextReadKept",
                 .fault = ReplyFault::kLate,
                 .into_next = 0.75,
                 .reset = SoftResetFault::kRefuse,
                 .read = {false, true, true, true},
                 .asked = 1},
        LateCase{.name = "LatePastTheNextReadFlushed",
                 .fault = ReplyFault::kLate,
                 .into_next = 2.5,
                 .reset = SoftResetFault::kFlush,
                 .read = {false, true, true, true},
                 .asked = 1},
        // Each read fails until one receives every owed byte and its own reply.
        LateCase{.name = "LatePastTheNextReadKept",
                 .fault = ReplyFault::kLate,
                 .into_next = 2.5,
                 .reset = SoftResetFault::kRefuse,
                 .read = {false, false, false, true},
                 .asked = 3},
        LateCase{.name = "NeverSentFlushed",
                 .fault = ReplyFault::kNone,
                 .into_next = 0,
                 .reset = SoftResetFault::kFlush,
                 .read = {false, true, true, true},
                 .asked = 1},
        // What came cannot be told from the owed reply: every read fails rather than guess.
        LateCase{.name = "NeverSentKept",
                 .fault = ReplyFault::kNone,
                 .into_next = 0,
                 .reset = SoftResetFault::kRefuse,
                 .read = {false, false, false, false},
                 .asked = 3}),
    [](const ::testing::TestParamInfo<LateCase>& test) { return test.param.name; });

}  // namespace
}  // namespace lx4170
