// SPDX-License-Identifier: MIT

// Writes, reads and close on an open connection, over a scripted host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/tests/scripted_host.h"
#include "usb/usb.h"

namespace lx4170 {
namespace {

using scripted::Bytes;
using scripted::Fault;
using scripted::kStatusAccess;
using scripted::kStatusNotResponding;
using scripted::MakeInterface;
using scripted::Printer;
using scripted::ReadCycle;
using scripted::ScriptedDevice;
using scripted::ScriptedHost;
using ::testing::ElementsAre;

// Preset into the context before each test, so a result can show who wrote osError last. In the
// tables, success leaves 77 in place, a read that runs out of cycles sets 0, and a failed host
// call stores that call's status.
constexpr std::uint32_t kPreset = 77;  // an osError left by an earlier failure
// The context keeps osError unsigned, so the host's status is cast before it can be compared. The
// trace prints the same value as e00002ed.
constexpr std::uint32_t kNotResponding = static_cast<std::uint32_t>(kStatusNotResponding);

// An open connection to one printer: bulk OUT pipe 1, bulk IN pipe 2.
class Connection : public ::testing::Test {
 protected:
  // The connection is set up by hand instead of through an open call, so the host's call log holds
  // nothing from it. That is why the tests below can expect an empty log, or exactly two entries
  // after a close.
  Connection() : device_(host_.Add(Printer())), usb_(host_) {
    device_.open = true;
    context_.intf = MakeInterface(host_, 0);
    context_.outPipe = 1;
    context_.inPipe = 2;
    context_.osError = kPreset;
  }

  // Declaration order matters: device_ refers to an object that host_ hands out and usb_ is built
  // on host_, so host_ must be constructed first and destroyed last.
  ScriptedHost host_;
  ScriptedDevice& device_;
  CUsb usb_;
  USBIOContext context_;
  RecordingTraceSink trace_;
  // Built after trace_ and destroyed before it, so the installed sink outlives its scope. The
  // pause hook and its scope below follow the same order.
  ScopedTraceSink trace_scope_{trace_};
  RecordingPauseHook pauses_;
  ScopedPauseHook pause_scope_{pauses_};
};

// Bytes count up from first, so a reply cut in two still reads as one sequence: Reply(20) followed
// by Reply(12, 20) equals Reply(32). A lost, repeated or misplaced byte therefore shows up in a
// comparison. Values wrap past 255.
std::vector<std::uint8_t> Reply(std::size_t size, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(first + i);
  }
  return bytes;
}

// Default cycles carry no bytes. Each uses up one read of the budget without shortening what is
// still wanted.
std::deque<ReadCycle> Empty(std::size_t cycles) {
  return std::deque<ReadCycle>(cycles);
}

// One row of the read table: what the device does, then what the caller and the device must see.
// The request is 32 bytes in all rows, so length is the count received, which a failed read
// reports too.
struct ReadCase {
  const char* name;
  std::deque<ReadCycle> replies;
  std::vector<Fault> faults;
  // Makes the device report the full size of a reply longer than the room it was offered, so the
  // read has to limit the count itself.
  bool overReports;
  UsbResult result;
  std::uint32_t length;
  std::uint32_t osError;
  std::vector<std::size_t> room;  // the room offered by each ReadPipe
  std::size_t pauses;             // of 100, one after each cycle that came back
};

// googletest finds this overload through the argument's namespace and prints the row's name in
// failures instead of the struct's raw bytes.
void PrintTo(const ReadCase& row, std::ostream* os) {
  *os << row.name;
}

// WithParamInterface adds the parameter to a fixture that is already a Test. TestWithParam would
// bring in Test as a second base.
class Read : public Connection, public ::testing::WithParamInterface<ReadCase> {};

// Runs one row. The device is scripted before the call, and length goes in as the 32 bytes wanted
// and comes back as the bytes received.
TEST_P(Read, ReadsInCyclesWithinItsBudget) {
  const ReadCase& row = GetParam();
  device_.replies = row.replies;
  device_.faults = row.faults;
  device_.overReports = row.overReports;
  // The caller's 32 bytes, with a guard behind them that nothing may touch.
  std::array<std::uint8_t, 48> memory{};
  // The fill differs from the zeros the array starts with, so even a zero written into the last 16
  // bytes is noticed.
  memory.fill(0xEE);
  std::uint32_t length = 32;
  // The span covers 32 of the 48 bytes, so the read is told nothing of the guard.
  const UsbResult result = usb_.UsbRead(context_, std::span(memory).first(32), length, kReadBudget);
  EXPECT_EQ(result, row.result);
  EXPECT_EQ(length, row.length);
  EXPECT_EQ(context_.osError, row.osError);
  EXPECT_EQ(device_.readRoom, row.room);
  // Parentheses give row.pauses elements of value 100. The comparison checks the number of pauses
  // and the length of each, and rules out pauses of another length.
  EXPECT_EQ(pauses_.pauses, std::vector<int>(row.pauses, 100));
  // The bytes received stand at the start of the buffer; the guard is intact.
  const auto received = Reply(row.length);
  EXPECT_TRUE(std::equal(received.begin(), received.end(), memory.begin()));
  EXPECT_TRUE(std::all_of(memory.begin() + 32, memory.end(), [](auto b) { return b == 0xEE; }));
}

// Each piece becomes one successful cycle, so the number of pieces is the number of reads needed
// to drain them. The argument is taken by value so that its bytes can be moved out.
std::deque<ReadCycle> Pieces(std::vector<std::vector<std::uint8_t>> pieces) {
  std::deque<ReadCycle> out;
  for (auto& piece : pieces) {
    out.push_back(ReadCycle{.status = kHostSuccess, .bytes = std::move(piece)});
  }
  return out;
}

// Places a reply on either side of the budget of 41 cycles: after 40 empty ones it arrives in the
// last read, after 41 it is still queued when the read gives up.
std::deque<ReadCycle> EmptyThen(std::size_t cycles, std::vector<std::uint8_t> bytes) {
  std::deque<ReadCycle> out = Empty(cycles);
  out.push_back(ReadCycle{.status = kHostSuccess, .bytes = std::move(bytes)});
  return out;
}

// Lists the leading rooms, then one room repeated. Room({32}, 40, 12) is one read offered 32
// bytes, then 40 reads offered the 12 still wanted, 41 in all.
std::vector<std::size_t> Room(std::initializer_list<std::size_t> first, std::size_t repeat = 0,
                              std::size_t room = 0) {
  std::vector<std::size_t> out(first);
  out.insert(out.end(), repeat, room);
  return out;
}

// Each read is offered what is still wanted: after 20 of 32 bytes the next room is 12, and a
// 20-byte second piece is cut to fit. Bytes that arrive do not renew the budget, so
// PartlyThenNever still stops at 41 cycles and keeps its 20. The number in a fault picks the call:
// ReadPipe 2 lets the first piece through and fails the second. A cycle whose host call fails ends
// the read at once without a pause, hence 0 and 1 pauses in the last two rows.
INSTANTIATE_TEST_SUITE_P(
    Table, Read,
    ::testing::Values(ReadCase{.name = "AtOnce",
                               .replies = Pieces({Reply(32)}),
                               .faults = {},
                               .overReports = false,
                               .result = kUsbSuccess,
                               .length = 32,
                               .osError = kPreset,
                               .room = {32},
                               .pauses = 1},
                      ReadCase{.name = "InPieces",
                               .replies = Pieces({Reply(20), Reply(12, 20)}),
                               .faults = {},
                               .overReports = false,
                               .result = kUsbSuccess,
                               .length = 32,
                               .osError = kPreset,
                               .room = {32, 12},
                               .pauses = 2},
                      ReadCase{.name = "LongerPieceIsCut",
                               .replies = Pieces({Reply(20), Reply(20, 20)}),
                               .faults = {},
                               .overReports = false,
                               .result = kUsbSuccess,
                               .length = 32,
                               .osError = kPreset,
                               .room = {32, 12},
                               .pauses = 2},
                      ReadCase{.name = "LongerReplyReportedInFullIsCut",
                               .replies = Pieces({Reply(40)}),
                               .faults = {},
                               .overReports = true,
                               .result = kUsbSuccess,
                               .length = 32,
                               .osError = kPreset,
                               .room = {32},
                               .pauses = 1},
                      ReadCase{.name = "Never",
                               .replies = {},
                               .faults = {},
                               .overReports = false,
                               .result = kUsbReadFailed,
                               .length = 0,
                               .osError = 0,
                               .room = Room({}, 41, 32),
                               .pauses = 41},
                      ReadCase{.name = "InTheLastCycle",
                               .replies = EmptyThen(40, Reply(32)),
                               .faults = {},
                               .overReports = false,
                               .result = kUsbSuccess,
                               .length = 32,
                               .osError = kPreset,
                               .room = Room({}, 41, 32),
                               .pauses = 41},
                      ReadCase{.name = "AfterTheBudget",
                               .replies = EmptyThen(41, Reply(32)),
                               .faults = {},
                               .overReports = false,
                               .result = kUsbReadFailed,
                               .length = 0,
                               .osError = 0,
                               .room = Room({}, 41, 32),
                               .pauses = 41},
                      ReadCase{.name = "PartlyThenNever",
                               .replies = Pieces({Reply(20)}),
                               .faults = {},
                               .overReports = false,
                               .result = kUsbReadFailed,
                               .length = 20,
                               .osError = 0,
                               .room = Room({32}, 40, 12),
                               .pauses = 41},
                      ReadCase{.name = "PipeStatusError",
                               .replies = Pieces({Reply(32)}),
                               .faults = {{"GetPipeStatus", 1, kStatusNotResponding}},
                               .overReports = false,
                               .result = kUsbReadFailed,
                               .length = 0,
                               .osError = kNotResponding,
                               .room = {},
                               .pauses = 0},
                      ReadCase{.name = "ReadPipeError",
                               .replies = Pieces({Reply(20), Reply(12, 20)}),
                               .faults = {{"ReadPipe", 2, kStatusNotResponding}},
                               .overReports = false,
                               .result = kUsbReadFailed,
                               .length = 20,
                               .osError = kNotResponding,
                               .room = {32, 12},
                               .pauses = 1}),
    [](const ::testing::TestParamInfo<ReadCase>& test) { return test.param.name; });

// A length of 0 wins over the 32 bytes of room: the read succeeds before asking for the pipe's
// status. The trace still has its start and data lines, followed by an empty line for the bytes.
TEST_F(Connection, ReadingNothingMakesNoCycle) {
  std::array<std::uint8_t, 32> reply{};
  std::uint32_t length = 0;
  EXPECT_EQ(usb_.UsbRead(context_, reply, length, kReadBudget), kUsbSuccess);
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(pauses_.pauses.empty());
  EXPECT_TRUE(host_.CallsOf(0).empty());
  EXPECT_EQ(trace_.text, "ReceiveStart 0\nReceiveData 0\n\n");
}

// Bytes from 0x80 up come out negative, so 0x80 is traced as -128 while 0x7F stays 127. The write
// trace uses hexadecimal instead.
TEST_F(Connection, ReadTracesReceivedBytesAsSignedDecimal) {
  device_.replies = Pieces({Bytes({0x1B, 0x80, 0x7F})});
  std::array<std::uint8_t, 3> reply{};
  std::uint32_t length = 3;
  EXPECT_EQ(usb_.UsbRead(context_, reply, length, kReadBudget), kUsbSuccess);
  EXPECT_EQ(trace_.text, "ReceiveStart 3\nReceiveData 3\n[27][-128][127]\n");
}

// Two failing reads on one context, to show that the count of owed bytes carries over from one
// call to the next.
TEST_F(Connection, ReadFailuresAreTraced) {
  device_.replies = Pieces({Bytes({0x01})});
  // The first cycle delivers one byte of the two wanted, then the status check of the second cycle
  // fails. That leaves length at 1 and one byte owed.
  device_.faults = {{"GetPipeStatus", 2, kStatusNotResponding}};
  std::array<std::uint8_t, 2> reply{};
  std::uint32_t length = 2;
  EXPECT_EQ(usb_.UsbRead(context_, reply, length, kReadBudget), kUsbReadFailed);
  // The byte missing may still come: it is owed, and the next read drops it first.
  EXPECT_EQ(trace_.text,
            "ReceiveStart 2\ninPipe e00002ed\nReceiveData 1\n[1]\nReceiveOwed now 1\n");

  // Cleared so that the next text holds the second read alone. length is not reset, so that read
  // asks for the 1 byte the first one reported.
  trace_.text.clear();
  // The 0 does not pick a call by number: ReadPipe fails here although the first read already made
  // one such call. Nothing is discarded, so the old owed byte and the newly wanted one add up to
  // 2.
  device_.faults = {{"ReadPipe", 0, kStatusAccess}};
  EXPECT_EQ(usb_.UsbRead(context_, reply, length, kReadBudget), kUsbReadFailed);
  EXPECT_EQ(trace_.text,
            "ReceiveStart 1\nReadPipe failed err = 0xFFFFFFFD = -3\nReceiveOwed 1, discarded 0\n"
            "ReceiveData 0\n\nReceiveOwed now 2\n");
}

// The smaller of length and buffer size sets the request. With 32 asked for and 8 bytes of room,
// one read of 8 completes it, and length comes back as 8 with success.
TEST_F(Connection, ReadNeverAsksForMoreThanTheBuffer) {
  device_.replies = Pieces({Reply(32)});
  std::array<std::uint8_t, 8> reply{};
  std::uint32_t length = 32;
  EXPECT_EQ(usb_.UsbRead(context_, reply, length, kReadBudget), kUsbSuccess);
  EXPECT_EQ(length, 8u);
  EXPECT_THAT(device_.readRoom, ElementsAre(8u));
}

// One row of the write table. The trace is compared as a whole, so a changed, added or missing
// line fails the row.
struct WriteCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::vector<Fault> faults;
  UsbResult result;
  std::uint32_t osError;
  std::string trace;
  // 0 when the pipe's status already fails, otherwise 1, even if the transfer itself fails: a
  // write is not retried.
  int writes;  // WritePipe calls
};

void PrintTo(const WriteCase& row, std::ostream* os) {
  *os << row.name;
}

class Write : public Connection, public ::testing::WithParamInterface<WriteCase> {};

// Covers both outcomes of a write: the status check comes first and happens once, and the transfer
// follows if it passes.
TEST_P(Write, SendsTheBytesInOneTransfer) {
  const WriteCase& row = GetParam();
  device_.faults = row.faults;
  EXPECT_EQ(usb_.UsbWrite(context_, row.bytes), row.result);
  EXPECT_EQ(context_.osError, row.osError);
  EXPECT_EQ(trace_.text, row.trace);
  // The 1 inside the text is the OUT pipe's number; the count expected is the last argument.
  EXPECT_EQ(host_.Count(0, "GetPipeStatus 1"), 1);
  EXPECT_EQ(host_.Count(0, "WritePipe 1"), row.writes);
  // A failed write has no delivered bytes to compare. On success, ElementsAre with one element
  // demands a single transfer holding all the bytes, so a command split in two would fail.
  if (row.result == kUsbSuccess) {
    EXPECT_THAT(device_.written, ElementsAre(row.bytes));
  }
  EXPECT_TRUE(pauses_.pauses.empty());
}

// NoBytes still makes one transfer, an empty one. SendCommand is missing from both failure rows,
// because the bytes are traced once the transfer has succeeded. Bytes from 0x80 up are
// sign-extended in the trace, so 0x80 reads FFFFFF80 while 0x69 stays 69.
INSTANTIATE_TEST_SUITE_P(
    Table, Write,
    ::testing::Values(
        WriteCase{.name = "Bytes",
                  .bytes = Bytes({0x1B, 0x69, 0x53, 0x80, 0x9C}),
                  .faults = {},
                  .result = kUsbSuccess,
                  .osError = kPreset,
                  .trace = "WriteStart\nSendCommand[1B][69][53][FFFFFF80][FFFFFF9C]\n",
                  .writes = 1},
        WriteCase{.name = "NoBytes",
                  .bytes = {},
                  .faults = {},
                  .result = kUsbSuccess,
                  .osError = kPreset,
                  .trace = "WriteStart\nSendCommand\n",
                  .writes = 1},
        WriteCase{.name = "PipeStatusError",
                  .bytes = Bytes({0x1B, 0x40}),
                  .faults = {{"GetPipeStatus", 0, kStatusNotResponding}},
                  .result = kUsbWriteFailed,
                  .osError = kNotResponding,
                  .trace = "WriteStart\nOutPipe e00002ed\n",
                  .writes = 0},
        WriteCase{.name = "WritePipeError",
                  .bytes = Bytes({0x1B, 0x40}),
                  .faults = {{"WritePipe", 0, kStatusAccess}},
                  .result = kUsbWriteFailed,
                  .osError = static_cast<std::uint32_t>(kStatusAccess),
                  .trace = "WriteStart\nWritePipe failed err = 0xFFFFFFFD = -3\n",
                  .writes = 1}),
    [](const ::testing::TestParamInfo<WriteCase>& test) { return test.param.name; });

// The interface must be closed before it is released. The first close also clears the context's
// pointer, which lets a second close succeed without reaching the host.
TEST_F(Connection, CloseClosesAndReleasesOnce) {
  EXPECT_EQ(usb_.UsbClose(context_), kUsbSuccess);
  EXPECT_EQ(context_.intf, nullptr);
  EXPECT_THAT(host_.CallsOf(0), ElementsAre("USBInterfaceClose", "release"));
  EXPECT_EQ(usb_.UsbClose(context_), kUsbSuccess);
  // Still the two calls of the first close. A repeated release would give up a reference the
  // context no longer holds.
  EXPECT_EQ(host_.CallsOf(0).size(), 2u);
  // Pipe numbers therefore say nothing about whether a connection is open; intf does.
  EXPECT_EQ(context_.outPipe, 1);  // the pipe references stay
  EXPECT_EQ(context_.inPipe, 2);
  EXPECT_EQ(scripted::Held(host_), "");
  EXPECT_TRUE(trace_.text.empty());
}

}  // namespace
}  // namespace lx4170
