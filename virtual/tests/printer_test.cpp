// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/tests/files.h"
#include "usb/tests/setting_commands.h"
#include "virtual/printer.h"

namespace lx4170 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_commands::Expand;
using test_commands::kSettingCommands;
using Clock = VirtualPrinter::Clock;
using std::chrono::milliseconds;

// Plays the USB host towards a VirtualPrinter: bytes go in through Write, replies come out through
// Read, and the tests then look at the stored settings, the recorded commands, the count of
// skipped bytes and the wire log. Time is an argument of both calls, so late replies are tested
// without waiting. B and Reply build the byte strings, and kSettingCommands gives the get and set
// commands where a test runs over the five settings. The last tests cover the log file and the
// device ID.
Bytes B(std::initializer_list<int> values) {
  Bytes out;
  for (const int v : values)
    out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// A 32-byte reply that is zero except for the bytes given as {index, value}.
Bytes Reply(std::initializer_list<std::pair<int, int>> set) {
  // Parentheses are needed here: Bytes{32, 0} would be a list of the two bytes 32 and 0.
  Bytes out(32, 0);
  for (const auto& [index, value] : set)
    out[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
  return out;
}

// An arbitrary fixed moment. Only the distance from it counts, as in kT0 + 250 ms.
const Clock::time_point kT0{std::chrono::seconds(1000)};

// Five different values, so that a reply taken from the wrong setting is noticed. Two are negative
// and show how the sign travels: -8 is the byte F8 and -14 is F2.
PrinterState DistinctSettings() {
  PrinterState state;
  state.settings = {.power = 1, .command_mode = 3, .length = -8, .full_cut = 7, .half_cut = -14};
  return state;
}

struct GetCase {
  const char* name;
  Bytes command;
  Bytes reply;
};

TEST(VirtualPrinterCommands, EachGetCommandAnswersWithTheStoredValueAtByte30) {
  // The slot is the index into kSettingCommands, in the order of the rows below: 0 is power and 4
  // is half cut.
  const auto get = [](std::size_t slot) { return Expand(kSettingCommands[slot].get); };
  const GetCase cases[] = {
      {.name = "power", .command = get(0), .reply = Reply({{30, 0x01}})},
      {.name = "command mode", .command = get(1), .reply = Reply({{30, 0x03}})},
      {.name = "length", .command = get(2), .reply = Reply({{30, 0xF8}})},
      {.name = "full cut", .command = get(3), .reply = Reply({{30, 0x07}})},
      {.name = "half cut", .command = get(4), .reply = Reply({{30, 0xF2}})},
  };
  for (const GetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new printer for each case, so that no reply or partial command of the previous one is left
    // over.
    VirtualPrinter printer(DistinctSettings());
    printer.Write(c.command, kT0);
    // The room of 64 exceeds the 32 bytes of a reply, so the comparison also checks the reply's
    // length.
    EXPECT_EQ(printer.Read(64, kT0), c.reply);
    EXPECT_EQ(printer.Read(64, kT0), Bytes{});  // one reply per get
    EXPECT_EQ(printer.skipped_bytes(), 0u);
  }
}

// `field` points to a member of VirtualSettings, which lets one test body compute the expected
// state for whichever setting the row is about.
struct SetCase {
  const char* name;
  Bytes set;
  Bytes get;
  std::int8_t VirtualSettings::*field;
  std::int8_t value;
};

// Takes both commands from the same table entry. `slot` and `field` must mean the same setting;
// otherwise the test would expect the value in a member that the command does not address.
SetCase Setting(std::size_t slot, std::int8_t VirtualSettings::*field, std::int8_t value) {
  return {.name = kSettingCommands[slot].name,
          .set = Expand(kSettingCommands[slot].set, value),
          .get = Expand(kSettingCommands[slot].get),
          .field = field,
          .value = value};
}

// None of the values is 0, the default. Setting a value that is already held calls nobody back, so
// a 0 here would break the expectation of one call.
const SetCase kSetCases[] = {
    Setting(0, &VirtualSettings::power, 1),      Setting(1, &VirtualSettings::command_mode, 3),
    Setting(2, &VirtualSettings::length, -8),    Setting(3, &VirtualSettings::full_cut, 7),
    Setting(4, &VirtualSettings::half_cut, -14),
};

TEST(VirtualPrinterCommands, EachSetCommandStoresItsValueWhichTheFollowingGetAnswers) {
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.name);
    VirtualPrinter printer;
    std::vector<PrinterState> saved;
    // Keeps a copy of the state from each call, so that both the number of calls and the state
    // handed over can be checked.
    printer.OnSettingsChanged([&](const PrinterState& s) { saved.push_back(s); });

    printer.Write(c.set, kT0);
    EXPECT_EQ(printer.Read(64, kT0), Bytes{}) << "a set command has no reply of its own";
    printer.Write(c.get, kT0);
    // The reply carries the value as a two's complement byte: the length -8 is expected as F8.
    EXPECT_EQ(printer.Read(64, kT0), Reply({{30, static_cast<std::uint8_t>(c.value)}}));

    // Starts from the defaults and changes the one member, so a set command that also touched a
    // neighbour would fail the comparison.
    VirtualSettings expected;
    expected.*c.field = c.value;
    EXPECT_EQ(printer.state().settings, expected) << "only the addressed setting changes";
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].settings, expected);
  }
}

TEST(VirtualPrinterCommands, SettingTheValueAlreadyHeldIsNoChange) {
  VirtualPrinter printer(DistinctSettings());
  int calls = 0;
  printer.OnSettingsChanged([&](const PrinterState&) { ++calls; });
  // The last byte, 07, is the full_cut that DistinctSettings already holds.
  printer.Write(B({0x55, 0x0B, 0x03, 0x0E, 0x07}), kT0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(printer.state(), DistinctSettings());
}

TEST(VirtualPrinterCommands, OpeningCommandsAreAcceptedWithoutReply) {
  VirtualPrinter printer;
  printer.Write(B({0x1B, 0x40}), kT0);
  printer.Write(B({0x1B, 0x69, 0x61, 0x01}), kT0);
  EXPECT_EQ(printer.Read(64, kT0), Bytes{});
  // Commands are recorded complete and in order of arrival, with their parameter bytes.
  EXPECT_EQ(printer.commands(), (std::vector<Bytes>{B({0x1B, 0x40}), B({0x1B, 0x69, 0x61, 0x01})}));
  EXPECT_EQ(printer.skipped_bytes(), 0u);
  EXPECT_EQ(printer.state(), PrinterState{});
}

TEST(VirtualPrinterCommands, TestPrintsAreRecordedWithoutReplyAndStoreNothing) {
  VirtualPrinter printer;
  int changes = 0;
  printer.OnSettingsChanged([&](const PrinterState&) { ++changes; });
  // The prints carry parameter bytes such as F8 and 0E, which are also valid setting values. The
  // checks below make sure that none of them ends up in the settings.
  const std::vector<Bytes> prints = {B({0x54, 0x0C, 0xF8, 0x00}), B({0x54, 0x0D, 0x0E, 0x0E, 0x00}),
                                     B({0x54, 0x0E, 0xF9, 0xF9, 0x00})};
  for (const Bytes& p : prints)
    printer.Write(p, kT0);
  EXPECT_EQ(printer.test_prints(), prints);
  EXPECT_EQ(printer.Read(64, kT0), Bytes{});
  EXPECT_EQ(printer.state(), PrinterState{});
  EXPECT_EQ(changes, 0);
}

TEST(VirtualPrinterCommands, StatusRequestReportsTapeAndCover) {
  struct Case {
    bool no_tape;
    bool cover_open;
    int byte8;
    int byte9;
    bool width;  // byte 10 carries a tape width
  };
  // The two conditions are reported independently, and both can be set at once. An open cover
  // leaves the tape width in place; only a missing tape removes it.
  const Case cases[] = {
      {.no_tape = false, .cover_open = false, .byte8 = 0x00, .byte9 = 0x00, .width = true},
      {.no_tape = true, .cover_open = false, .byte8 = 0x01, .byte9 = 0x00, .width = false},
      {.no_tape = false, .cover_open = true, .byte8 = 0x00, .byte9 = 0x10, .width = true},
      {.no_tape = true, .cover_open = true, .byte8 = 0x01, .byte9 = 0x10, .width = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "no_tape " << c.no_tape << " cover_open " << c.cover_open);
    PrinterState state = DistinctSettings();
    state.status = {.cover_open = c.cover_open, .no_tape = c.no_tape};
    VirtualPrinter printer(state);
    printer.Write(B({0x1B, 0x69, 0x53}), kT0);
    Bytes reply = printer.Read(64, kT0);
    ASSERT_EQ(reply.size(), 32u);
    EXPECT_EQ(reply[8], c.byte8);
    EXPECT_EQ(reply[9], c.byte9);
    // Only the presence of a width is checked here; ShortReplyHasOnly16Bytes fixes its value at
    // 12.
    EXPECT_EQ(reply[10] != 0, c.width);
    // Clears the three bytes that were checked, so that one comparison covers the other 29. The
    // settings are not zero in this test, so a setting's value at byte 30 of a status reply would
    // be found.
    reply[8] = reply[9] = reply[10] = 0;
    EXPECT_EQ(reply, Bytes(32, 0)) << "no other byte is set";
  }
}

// One write exchange of the full-cut setting, as the transport sends it.
const std::vector<Bytes> kExchange = {B({0x1B, 0x40}), B({0x1B, 0x69, 0x61, 0x01}),
                                      B({0x55, 0x0B, 0x03, 0x0E, 0x07}),
                                      B({0x55, 0x0B, 0x04, 0x0E})};

// Adds no separator: the printer has to find the end of each command from its bytes alone.
Bytes Joined(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(VirtualPrinterStream, CommandsJoinedInOneTransferAreEachHandled) {
  VirtualPrinter printer;
  printer.Write(Joined(kExchange), kT0);
  EXPECT_EQ(printer.commands(), kExchange);
  EXPECT_EQ(printer.state().settings.full_cut, 7);
  // The set takes effect before the get behind it in the same transfer is answered: full_cut was 0
  // and the reply says 07.
  EXPECT_EQ(printer.Read(64, kT0), Reply({{30, 0x07}}));
  EXPECT_EQ(printer.skipped_bytes(), 0u);
}

TEST(VirtualPrinterStream, CommandsSplitAcrossTransfersAtEveryPointAreHandled) {
  const Bytes stream = Joined(kExchange);
  // The stream has 2 + 4 + 5 + 4 = 15 bytes, so the transfers are 1 to 14 bytes long. With 4, the
  // first one is 1B 40 1B 69 and ends inside the second command.
  for (std::size_t chunk = 1; chunk < stream.size(); ++chunk) {
    SCOPED_TRACE(testing::Message() << "transfers of " << chunk << " bytes");
    VirtualPrinter printer;
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
      // The last transfer may be shorter: with a chunk of 4, the one at offset 12 has the 3 bytes
      // that are left.
      const std::size_t n = std::min(chunk, stream.size() - i);
      printer.Write(std::span(stream).subspan(i, n), kT0);
    }
    EXPECT_EQ(printer.commands(), kExchange);
    EXPECT_EQ(printer.Read(64, kT0), Reply({{30, 0x07}}));
    EXPECT_EQ(printer.skipped_bytes(), 0u);
  }
}

TEST(VirtualPrinterStream, AnIncompleteCommandWaitsForTheRestAndAnswersNothingMeanwhile) {
  VirtualPrinter printer(DistinctSettings());
  // The first four of the five bytes that ask for the power setting. The 01 sent later completes
  // them, so the printer must keep them across a read and an empty write.
  printer.Write(B({0x1B, 0x69, 0x55, 0x70}), kT0);
  EXPECT_EQ(printer.Read(64, kT0), Bytes{});
  printer.Write({}, kT0);  // a zero-length write neither completes nor drops it
  printer.Write(B({0x01}), kT0);
  EXPECT_EQ(printer.Read(64, kT0), Reply({{30, 0x01}}));
}

TEST(VirtualPrinterStream, UnknownBytesAreSkippedAndTheNextCommandIsFound) {
  struct Case {
    const char* name;
    Bytes garbage;
    std::size_t skipped;
  };
  // The count must equal the length of the garbage, so that no byte of the valid command behind it
  // is lost. The last case is the delicate one: 1B 69 55 could still become a command, and only
  // the next transfer shows that it does not. Its first byte, 55, must then be taken as the start
  // of a new command.
  const Case cases[] = {
      {.name = "bytes that start no command", .garbage = B({0x00, 0xFF, 0x42}), .skipped = 3},
      {.name = "ESC followed by an unknown letter", .garbage = B({0x1B, 0x7A}), .skipped = 2},
      {.name = "unknown sub-command of U", .garbage = B({0x55, 0x0B, 0x05, 0x0E}), .skipped = 4},
      {.name = "setting selector out of range",
       .garbage = B({0x55, 0x0B, 0x04, 0x10}),
       .skipped = 4},
      {.name = "get with a wrong last byte",
       .garbage = B({0x1B, 0x69, 0x55, 0x70, 0x02}),
       .skipped = 5},
      {.name = "test print without its closing 00",
       .garbage = B({0x54, 0x0C, 0x02, 0x01}),
       .skipped = 4},
      {.name = "an interrupted command", .garbage = B({0x1B, 0x69, 0x55}), .skipped = 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualPrinter printer(DistinctSettings());
    printer.Write(c.garbage, kT0);
    printer.Write(B({0x55, 0x0B, 0x04, 0x0F}), kT0);
    EXPECT_EQ(printer.Read(64, kT0), Reply({{30, 0xF2}}));
    EXPECT_EQ(printer.skipped_bytes(), c.skipped);
    EXPECT_EQ(printer.commands(), std::vector<Bytes>{B({0x55, 0x0B, 0x04, 0x0F})});
    // A command that is wrong only in its last byte must have no effect, not even in part.
    EXPECT_EQ(printer.state(), DistinctSettings());
    EXPECT_TRUE(printer.test_prints().empty());
  }
}

TEST(VirtualPrinterReads, ReadGivesAtMostRoomAndKeepsTheRestQueued) {
  VirtualPrinter printer(DistinctSettings());
  printer.Write(B({0x55, 0x0B, 0x04, 0x0E}), kT0);
  const Bytes full = Reply({{30, 0x07}});
  // The first read takes bytes 0 to 19, and the other 12 stay queued. The value at byte 30
  // therefore arrives at index 10 of the second part.
  EXPECT_EQ(printer.Read(20, kT0), Bytes(full.begin(), full.begin() + 20));
  // A read without room takes nothing and must not drop the rest of the reply.
  EXPECT_EQ(printer.Read(0, kT0), Bytes{});
  EXPECT_EQ(printer.Read(64, kT0), Bytes(full.begin() + 20, full.end()));
  EXPECT_EQ(printer.Read(64, kT0), Bytes{});
}

TEST(VirtualPrinterReads, OneReadReturnsOneReplyEvenWithMoreQueued) {
  VirtualPrinter printer(DistinctSettings());
  // The room of 64 would hold both replies of 32 bytes. They must still come from separate reads,
  // in the order of their commands: power as 01, then length as F8.
  printer.Write(Joined({B({0x1B, 0x69, 0x55, 0x70, 0x01}), B({0x55, 0x0B, 0x04, 0x0D})}), kT0);
  EXPECT_EQ(printer.Read(64, kT0), Reply({{30, 0x01}}));
  EXPECT_EQ(printer.Read(64, kT0), Reply({{30, 0xF8}}));
}

TEST(VirtualPrinterFaults, NoReplyNeverAnswers) {
  PrinterState state = DistinctSettings();
  state.faults.reply = ReplyFault::kNone;
  VirtualPrinter printer(state);
  printer.Write(B({0x55, 0x0B, 0x04, 0x0E}), kT0);
  printer.Write(B({0x1B, 0x69, 0x53}), kT0);
  // No time is announced because no reply is queued, which tells this fault from a very late
  // reply. The read an hour later confirms it.
  EXPECT_EQ(printer.NextReplyTime(), std::nullopt);
  EXPECT_EQ(printer.Read(64, kT0 + std::chrono::hours(1)), Bytes{});
}

TEST(VirtualPrinterFaults, LateReplyBecomesReadableAfterLateMs) {
  PrinterState state = DistinctSettings();
  state.faults.reply = ReplyFault::kLate;
  state.faults.late_ms = 250;
  VirtualPrinter printer(state);
  printer.Write(B({0x55, 0x0B, 0x04, 0x0E}), kT0);
  // The delay counts from the write that completed the command. A caller can use this time to know
  // when a read will give something.
  EXPECT_EQ(printer.NextReplyTime(), kT0 + milliseconds(250));
  EXPECT_EQ(printer.Read(64, kT0), Bytes{});
  EXPECT_EQ(printer.Read(64, kT0 + milliseconds(249)), Bytes{});
  // The due moment itself counts as readable: nothing at 249 ms, the whole reply at 250 ms.
  EXPECT_EQ(printer.Read(64, kT0 + milliseconds(250)), Reply({{30, 0x07}}));
}

TEST(VirtualPrinterFaults, ShortReplyHasOnly16Bytes) {
  PrinterState state = DistinctSettings();
  state.faults.reply = ReplyFault::kShort;
  state.status.cover_open = true;
  VirtualPrinter printer(state);
  printer.Write(B({0x55, 0x0B, 0x04, 0x0E}), kT0);
  // The setting's value would be at byte 30, beyond the cut, so only zeros are left of this reply.
  EXPECT_EQ(printer.Read(64, kT0), Bytes(16, 0));
  // The other 16 bytes are dropped, not kept for a later read as they are when the room is too
  // small.
  EXPECT_EQ(printer.Read(64, kT0), Bytes{});
  printer.Write(B({0x1B, 0x69, 0x53}), kT0);
  // The status bytes lie within the first 16 and survive the cut: 10 hex at byte 9 for the open
  // cover and the tape width 12 at byte 10.
  EXPECT_EQ(printer.Read(64, kT0), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 12, 0, 0, 0, 0, 0}));
}

TEST(VirtualPrinterFaults, IgnoredSetIsAnsweredWithTheOldValue) {
  PrinterState state = DistinctSettings();
  state.faults.ignore_set = true;
  VirtualPrinter printer(state);
  int changes = 0;
  printer.OnSettingsChanged([&](const PrinterState&) { ++changes; });
  // Asks for F2, which is -14, in place of the 7 that is held. The get behind it shows that the
  // printer accepted the command and kept the old value.
  printer.Write(Joined({B({0x55, 0x0B, 0x03, 0x0E, 0xF2}), B({0x55, 0x0B, 0x04, 0x0E})}), kT0);
  EXPECT_EQ(printer.Read(64, kT0), Reply({{30, 0x07}}));
  EXPECT_EQ(printer.state(), state);
  EXPECT_EQ(changes, 0);
}

TEST(VirtualPrinterFaults, ANewStateTakesEffectForTheNextCommand) {
  VirtualPrinter printer(DistinctSettings());
  PrinterState state = DistinctSettings();
  state.faults.reply = ReplyFault::kShort;
  state.settings.full_cut = 14;
  printer.SetState(state);
  printer.Write(B({0x55, 0x0B, 0x04, 0x0E}), kT0);
  // The length alone shows that the new fault applies; full_cut at byte 30 is not part of a reply
  // of 16 bytes.
  EXPECT_EQ(printer.Read(64, kT0).size(), 16u);
}

TEST(VirtualPrinterWireLog, LogsOneLinePerTransferInUppercaseHex) {
  RecordingWireLog log;
  PrinterState state = DistinctSettings();
  // The byte of -7 is F9, the same that the set command below sends. The command changes no
  // setting and is still logged.
  state.settings.full_cut = -7;
  VirtualPrinter printer(state, &log);
  printer.Write(B({0x1B, 0x40}), kT0);
  printer.Write(B({0x1B, 0x69, 0x61, 0x01}), kT0);
  // An empty transfer has a line of its own, the bare word "out" without a trailing space.
  printer.Write({}, kT0);
  // Two commands in one transfer make one line: the log follows the transfers and not the
  // commands.
  printer.Write(Joined({B({0x55, 0x0B, 0x03, 0x0E, 0xF9}), B({0x55, 0x0B, 0x04, 0x0E})}), kT0);
  printer.Read(64, kT0);
  printer.Read(64, kT0);  // nothing queued: no transfer, no line
  printer.Write(B({0x1B, 0x69, 0x53}), kT0);
  // The 32 bytes of the status reply leave in two reads, of 20 and 12 bytes, and so give two "in"
  // lines.
  printer.Read(20, kT0);
  printer.Read(20, kT0);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "out 1B 40",
                           "out 1B 69 61 01",
                           "out",
                           "out 55 0B 03 0E F9 55 0B 04 0E",
                           "in 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                           "00 00 00 00 00 00 00 00 00 00 00 00 00 00 F9 00",
                           "out 1B 69 53",
                           "in 00 00 00 00 00 00 00 00 00 00 0C 00 00 00 00 00 00 00 00 00",
                           "in 00 00 00 00 00 00 00 00 00 00 00 00",
                       }));
}

TEST(FileWireLog, AppendsLinesToTheFile) {
  const TempDir dir("lx4170-virtual");
  const auto path = dir.path() / "state.json.wire";
  // The temporary stream is closed at the end of this statement, so the line is in the file before
  // the log opens it. It must still be there afterwards, which shows that the log appends.
  std::ofstream(path) << "out 1B 40\n";
  FileWireLog log(path);
  VirtualPrinter printer(DistinctSettings(), &log);
  printer.Write(B({0x1B, 0x69, 0x55, 0x70, 0x01}), kT0);
  printer.Read(64, kT0);
  // The log object still exists here, so its lines must reach the file while it is in use and not
  // only when it is destroyed.
  EXPECT_EQ(ReadFile(path),
            "out 1B 40\n"
            "out 1B 69 55 70 01\n"
            "in 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00\n");
}

TEST(FileWireLog, AFileThatCannotBeWrittenIsLoggedOnceAndThePrinterGoesOn) {
  const TempDir dir("lx4170-virtual");
  RecordingLogSink sink;
  // Set up before the log object is made, so that a message is caught whether it comes when the
  // file is opened or at the first transfer.
  const ScopedLogSink scoped(sink);
  FileWireLog log(dir.path() / "missing-dir" / "state.json.wire");
  VirtualPrinter printer(DistinctSettings(), &log);
  printer.Write(B({0x55, 0x0B, 0x04, 0x0E}), kT0);
  EXPECT_EQ(printer.Read(64, kT0), Reply({{30, 0x07}}));
  // The write and the read are two transfers that could not be logged, yet there is one message.
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_NE(sink.lines[0].find("missing-dir/state.json.wire"), std::string::npos) << sink.lines[0];
}

TEST(VirtualPrinterDeviceId, NamesMakerModelClassAndSerial) {
  VirtualPrinter printer;
  // Compares the complete text, so the order of the keys and the semicolon after each value are
  // fixed too.
  EXPECT_EQ(printer.DeviceId(),
            "MFG:Varnesk;MDL:LX-4170QDW;CMD:ESC/P,RASTER,ZTEMPLATE;CLS:PRINTER;SERN:000000000001;");
  PrinterState state;
  state.identity = {.manufacturer = "Varnesk", .product = "LX-4170QDW", .serial = ""};
  EXPECT_EQ(VirtualPrinter(state).DeviceId(),
            "MFG:Varnesk;MDL:LX-4170QDW;CMD:ESC/P,RASTER,ZTEMPLATE;CLS:PRINTER;")
      << "a printer without a serial number leaves the key out";
  state.identity.product = "LX-4170QDW \xC3\xA9";  // é: 8E in Mac Roman
  EXPECT_NE(VirtualPrinter(state).DeviceId().find("MDL:LX-4170QDW \x8E;"), std::string::npos);
}

}  // namespace
}  // namespace lx4170
