// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/tests/files.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

// Checks how a PrinterState turns into JSON text and back, and how that text is stored in a file.
// The StateJson tests work on strings alone; the StateFile tests make a temporary folder and go
// through LoadStateFile and SaveStateFile, using StateToJson to tell what the file must hold. A
// StateResult carries a state or an error text, so the tests assert the state before they
// dereference it and print the error when it is absent. NonDefaultState supplies values that a
// reader falling back to the defaults would not produce.
PrinterState NonDefaultState() {
  PrinterState state;
  // Manufacturer and product equal the defaults, so within the identity it is the serial that
  // shows whether the text was really read.
  state.identity = {.manufacturer = "Varnesk", .product = "LX-4170QDW", .serial = "A1B2C3"};
  state.settings = {.power = 1, .command_mode = 3, .length = -8, .full_cut = 14, .half_cut = -7};
  state.status = {.cover_open = true, .no_tape = true};
  state.faults = {.connected = false,
                  .reply = ReplyFault::kLate,
                  .late_ms = 1500,
                  .reply_once = true,
                  .ignore_set = true,
                  .soft_reset = SoftResetFault::kRefuse};
  return state;
}

// A field that the writer dropped or the reader ignored would come back with its default, and the
// comparison with a non-default value would fail.
TEST(StateJson, RoundTripsEveryField) {
  for (const ReplyFault fault :
       {ReplyFault::kNormal, ReplyFault::kNone, ReplyFault::kLate, ReplyFault::kShort}) {
    PrinterState state = NonDefaultState();
    // Replaces the kLate of NonDefaultState, so that the four enumerators pass through their JSON
    // words. late_ms stays 1500 throughout: it is kept also when the reply is not late.
    state.faults.reply = fault;
    const StateResult result = StateFromJson(StateToJson(state));
    ASSERT_TRUE(result.state) << result.error;
    EXPECT_EQ(*result.state, state);
  }
}

// The comparison is with the whole text, so the key order, the two-space indent and the final
// newline are part of the format. The layout under "usb" is empty here and therefore not written.
TEST(StateJson, WritesTheDocumentedKeysAndWireValues) {
  PrinterState state;
  // A negative value shows that settings are written as signed numbers, -8 and not the byte value
  // 248.
  state.settings.length = -8;
  state.faults.reply = ReplyFault::kShort;
  EXPECT_EQ(StateToJson(state),
            R"({
  "identity": {
    "manufacturer": "Varnesk",
    "product": "LX-4170QDW",
    "serial": "000000000001"
  },
  "settings": {
    "power": 0,
    "command_mode": 0,
    "length": -8,
    "full_cut": 0,
    "half_cut": 0
  },
  "status": {
    "cover_open": false,
    "no_tape": false
  },
  "faults": {
    "connected": true,
    "reply": "short",
    "late_ms": 0,
    "reply_once": false,
    "ignore_set": false,
    "soft_reset": "flush",
    "left_reply": false
  }
}
)");
}

// A missing key, a missing group and an empty group leave the defaults in place.
TEST(StateJson, EveryKeyIsOptional) {
  EXPECT_EQ(StateFromJson("{}").state, PrinterState{});
  EXPECT_EQ(StateFromJson(R"({"settings": {}, "faults": {}})").state, PrinterState{});

  // Sets one key in each of three groups. The expected state starts from the defaults, so the
  // neighbours of a given key, such as power beside half_cut, must stay as they were.
  const StateResult partial = StateFromJson(
      R"({"settings": {"half_cut": -14}, "faults": {"reply": "none"}, "identity": {"serial": "X"}})");
  ASSERT_TRUE(partial.state) << partial.error;
  PrinterState expected;
  expected.settings.half_cut = -14;
  expected.faults.reply = ReplyFault::kNone;
  expected.identity.serial = "X";
  EXPECT_EQ(*partial.state, expected);
}

// Settings are signed bytes, from -128 to 127, and late_ms goes up to 2147483647, the largest
// 32-bit signed integer. kBadCases holds the values just outside, such as -129, 128 and
// 2147483648.
TEST(StateJson, AcceptsTheEdgesOfEachRange) {
  const StateResult result = StateFromJson(
      R"({"settings": {"power": -128, "length": 127}, "faults": {"late_ms": 2147483647}})");
  ASSERT_TRUE(result.state) << result.error;
  EXPECT_EQ(result.state->settings.power, -128);
  EXPECT_EQ(result.state->settings.length, 127);
  EXPECT_EQ(result.state->faults.late_ms, 2147483647);
}

// `error` is a fragment, so a row may give only the start of a long message, or leave out the line
// number that follows "malformed JSON at line ".
struct BadCase {
  const char* json;
  const char* error;  // the error must contain this
};

// Wrong keys, types, ranges and syntax. 18446744073709551615 is 2^64 - 1, which would turn into -1
// and pass the range check if it were cut to a signed 64-bit integer first. 10.0 and 2.0 are
// refused although their values are whole: the number must be written as an integer. The last row
// holds the byte FF, which cannot occur in UTF-8.
const BadCase kBadCases[] = {
    {R"({"colour": 1})", R"(unknown key "colour")"},
    {R"({"faults": {"reply": "normal", "slow": true}})", R"(unknown key "faults.slow")"},
    {R"({"settings": {"cut": 1}})", R"(unknown key "settings.cut")"},
    {R"({"settings": []})", R"("settings" must be an object)"},
    {R"({"identity": "Varnesk"})", R"("identity" must be an object)"},
    {R"({"settings": {"power": true}})", R"("settings.power" must be an integer from -128 to 127)"},
    {R"({"settings": {"length": "2"}})", R"("settings.length" must be an integer)"},
    {R"({"settings": {"full_cut": 7.5}})", R"("settings.full_cut" must be an integer)"},
    {R"({"settings": {"half_cut": 128}})",
     R"("settings.half_cut" must be an integer from -128 to 127)"},
    {R"({"settings": {"command_mode": -129}})", R"("settings.command_mode" must be an integer)"},
    {R"({"settings": {"power": 18446744073709551615}})", R"("settings.power" must be an integer)"},
    {R"({"status": {"cover_open": 1}})", R"("status.cover_open" must be true or false)"},
    {R"({"status": {"no_tape": "false"}})", R"("status.no_tape" must be true or false)"},
    {R"({"faults": {"connected": null}})", R"("faults.connected" must be true or false)"},
    {R"({"faults": {"ignore_set": 0}})", R"("faults.ignore_set" must be true or false)"},
    {R"({"faults": {"reply": "slow"}})",
     R"("faults.reply" must be one of "normal", "none", "late", "short")"},
    {R"({"faults": {"reply": 1}})", R"("faults.reply" must be one of)"},
    {R"({"faults": {"reply": "Normal"}})", R"("faults.reply" must be one of)"},
    {R"({"faults": {"reply_once": "yes"}})", R"("faults.reply_once" must be true or false)"},
    {R"({"faults": {"soft_reset": "stall"}})",
     R"("faults.soft_reset" must be one of "flush", "refuse")"},
    {R"({"faults": {"soft_reset": false}})", R"("faults.soft_reset" must be one of)"},
    {R"({"faults": {"late_ms": -1}})", R"("faults.late_ms" must be an integer from 0 to)"},
    {R"({"faults": {"late_ms": 2147483648}})", R"("faults.late_ms" must be an integer from 0 to)"},
    {R"({"faults": {"late_ms": 10.0}})", R"("faults.late_ms" must be an integer from 0 to)"},
    {R"({"identity": {"product": 4170}})", R"("identity.product" must be a string)"},
    {R"({"identity": {"serial": "\u6F22"}})",
     R"("identity.serial" must hold only characters of the Mac Roman set)"},
    {R"({"usb": {"layout": [1]}})", R"(unknown key "usb.layout")"},
    {R"({"usb": {"alternate_settings": []}})",
     R"("usb.alternate_settings" must be a list of 1 to 8 protocols, each 1 (bulk OUT only) or 2)"},
    {R"({"usb": {"alternate_settings": [1, 3]}})", R"("usb.alternate_settings" must be a list)"},
    {R"({"usb": {"alternate_settings": [2.0]}})", R"("usb.alternate_settings" must be a list)"},
    {R"({"usb": {"alternate_settings": "12"}})", R"("usb.alternate_settings" must be a list)"},
    {R"({"usb": {"alternate_settings": [1, 2, 1, 2, 1, 2, 1, 2, 1]}})",
     R"("usb.alternate_settings" must be a list)"},
    {R"([1, 2])", "the state must be a JSON object"},
    {R"("text")", "the state must be a JSON object"},
    {R"({"settings": {"power": 1})", "malformed JSON at line "},
    {"", "malformed JSON at line "},
    {R"({"settings": {"power": 1}} x)", "malformed JSON at line "},
    {"{\"identity\": {\"product\": \"\xFF\"}}", "malformed JSON at line "},
};

// The order of the list matters: {1, 2} and {2, 1} are different layouts, and each must come back
// as it was given.
TEST(StateJson, TheUsbLayoutIsReadAndWrittenOnlyWhenGiven) {
  for (const std::vector<std::uint8_t>& layout :
       {std::vector<std::uint8_t>{1, 2}, std::vector<std::uint8_t>{2},
        std::vector<std::uint8_t>{2, 1}}) {
    PrinterState state;
    state.usb.alternate_settings = layout;
    const StateResult result = StateFromJson(StateToJson(state));
    ASSERT_TRUE(result.state) << result.error;
    EXPECT_EQ(result.state->usb.alternate_settings, layout);
  }
  // Reads a literal text as well, because a round trip alone would also pass if writer and reader
  // agreed on some other key name.
  const StateResult given = StateFromJson(R"({"usb": {"alternate_settings": [2, 1]}})");
  ASSERT_TRUE(given.state) << given.error;
  EXPECT_EQ(given.state->usb.alternate_settings, (std::vector<std::uint8_t>{2, 1}));
  // The default state has no layout, and its text must not mention the key at all.
  EXPECT_EQ(StateToJson(PrinterState{}).find("\"usb\""), std::string::npos);
}

TEST(StateJson, RejectsWhatIsNotAStateAndNamesTheProblem) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.json);
    const StateResult result = StateFromJson(c.json);
    // One bad key refuses the whole text. In {"reply": "normal", "slow": true} the valid reply is
    // not handed out either.
    EXPECT_FALSE(result.state);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
  }
}

// A USB string descriptor gives its own length in one byte, so it has at most 255 bytes. Two are
// the header, and the other 253 hold 126 UTF-16 units of two bytes.
TEST(StateJson, RejectsAnIdentityLongerThanAStringDescriptorHolds) {
  const std::string fits(126, 'x');
  EXPECT_TRUE(StateFromJson(R"({"identity": {"product": ")" + fits + "\"}}").state);
  // The extra x makes 127 characters, the first length that is refused.
  const StateResult result = StateFromJson(R"({"identity": {"product": ")" + fits + "x\"}}");
  EXPECT_FALSE(result.state);
  EXPECT_NE(result.error.find("\"identity.product\" must be at most 126 characters"),
            std::string::npos)
      << result.error;
}

// The file does not exist before the save, so this also covers creating it. A load that fell back
// to the defaults would not equal NonDefaultState.
TEST(StateFile, SaveAndLoadRoundTrip) {
  const TempDir dir("lx4170-state");
  const fs::path path = dir.path() / "printer.json";
  ASSERT_EQ(SaveStateFile(path, NonDefaultState()), "");
  const StateResult result = LoadStateFile(path);
  ASSERT_TRUE(result.state) << result.error;
  EXPECT_EQ(*result.state, NonDefaultState());
}

TEST(StateFile, AMissingFileIsCreatedWithTheDefaultsAndASerialNumberOfItsOwn) {
  const TempDir dir("lx4170-state");
  const fs::path path = dir.path() / "printer.json";
  const StateResult result = LoadStateFile(path);
  ASSERT_TRUE(result.state) << result.error;
  PrinterState expected;
  // The serial number is not known beforehand, so it is taken over from the result for the
  // comparison and its form, twelve digits, is checked separately below.
  expected.identity.serial = result.state->identity.serial;
  EXPECT_EQ(*result.state, expected);
  // The file must hold the very state that was returned, serial number included, or the next load
  // would show a different printer.
  EXPECT_EQ(ReadFile(path), StateToJson(expected));
  EXPECT_EQ(result.state->identity.serial.size(), 12u);
  EXPECT_EQ(result.state->identity.serial.find_first_not_of("0123456789"), std::string::npos);

  // Printers made from several new files are told apart; a file without the key keeps
  // the number its path gives, the one it is created with.
  const fs::path other = dir.path() / "other.json";
  WriteFile(other, "{}");
  const StateResult second = LoadStateFile(other);
  ASSERT_TRUE(second.state) << second.error;
  EXPECT_NE(second.state->identity.serial, result.state->identity.serial);
  // With the file gone nothing stored can supply the number, so an equal one after the next load
  // must come from the path.
  fs::remove(other);
  EXPECT_EQ(LoadStateFile(other).state->identity.serial, second.state->identity.serial);
  // An empty serial number stays empty: a printer without one.
  WriteFile(other, R"({"identity": {"serial": ""}})");
  EXPECT_EQ(LoadStateFile(other).state->identity.serial, "");
}

// Only the file is created when missing, not its folder.
TEST(StateFile, AMissingFileInAMissingDirectoryIsAnErrorNamingTheFile) {
  const TempDir dir("lx4170-state");
  const fs::path path = dir.path() / "no-such-dir" / "printer.json";
  const StateResult result = LoadStateFile(path);
  EXPECT_FALSE(result.state);
  EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
  EXPECT_FALSE(fs::exists(path));
}

// Loading creates a missing file but must not repair a bad one: the user's text stays for them to
// correct.
TEST(StateFile, ABadFileIsAnErrorNamingFileAndProblemAndIsLeftUntouched) {
  const BadCase cases[] = {
      {"{\"settings\": {\"power\": 1,\n", "malformed JSON at line "},
      {R"({"faults": {"reply": "normal", "slow": true}})", R"(unknown key "faults.slow")"},
      {R"({"settings": {"length": "2"}})", R"("settings.length" must be an integer)"},
      {"", "malformed JSON at line "},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.json);
    // A new folder for each case, so that the count of entries below sees only what this load left
    // behind.
    const TempDir dir("lx4170-state");
    const fs::path path = dir.path() / "printer.json";
    WriteFile(path, c.json);
    const StateResult result = LoadStateFile(path);
    EXPECT_FALSE(result.state);
    // rfind with position 0 can match only at the start, so this checks that the error begins with
    // the path.
    EXPECT_EQ(result.error.rfind(path.string() + ": ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    // The last case is an empty file. It exists, so it is malformed JSON and is not filled with
    // the defaults as a missing file would be.
    EXPECT_EQ(ReadFile(path), c.json);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "nothing written beside it";
  }
}

TEST(StateFile, AnUnreadableFileIsAnErrorNamingTheFile) {
  const TempDir dir("lx4170-state");
  const fs::path path = dir.path() / "printer.json";
  fs::create_directory(path);  // a directory cannot be read as a file, also not by root
  const StateResult result = LoadStateFile(path);
  EXPECT_FALSE(result.state);
  EXPECT_EQ(result.error.rfind(path.string() + ": cannot read the state file: ", 0), 0u)
      << result.error;
  EXPECT_TRUE(fs::is_directory(path));
}

// The save renames a new file over the old one, so the mode does not carry over by itself and has
// to be copied.
TEST(StateFile, SaveReplacesTheFileLeavingNoTemporaryAndKeepsItsPermissions) {
  const TempDir dir("lx4170-state");
  const fs::path path = dir.path() / "printer.json";
  // "old" is not valid JSON. Replacing the whole state works all the same, so a save can overwrite
  // a file that a load refuses.
  WriteFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(SaveStateFile(path, NonDefaultState()), "");
  EXPECT_EQ(ReadFile(path), StateToJson(NonDefaultState()));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  // One entry is the state file itself; a second would be a temporary file left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(StateFile, SaveThroughASymbolicLinkReplacesTheTargetAndKeepsTheLink) {
  const TempDir dir("lx4170-state");
  const fs::path target = dir.path() / "real.json";
  const fs::path link = dir.path() / "printer.json";
  WriteFile(target, StateToJson(PrinterState{}));
  fs::create_symlink(target, link);
  ASSERT_EQ(SaveStateFile(link, NonDefaultState()), "");
  // A rename onto the link's own path would put a regular file in its place and leave the target
  // with the old state.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), StateToJson(NonDefaultState()));
}

TEST(StateFile, SaveIntoAMissingDirectoryIsAnErrorNamingTheFile) {
  const TempDir dir("lx4170-state");
  const fs::path path = dir.path() / "gone" / "printer.json";
  const std::string error = SaveStateFile(path, PrinterState{});
  // The text differs from the "cannot read" of a failed load, so the user can tell which step
  // failed.
  EXPECT_EQ(error.rfind(path.string() + ": cannot write the state file: ", 0), 0u) << error;
}

TEST(StateFile, TheWireLogSitsBesideTheStateFile) {
  // The suffix is added after the existing extension and does not replace it, so printer.json
  // gives printer.json.wire and not printer.wire.
  EXPECT_EQ(WireLogPath("/tmp/x/printer.json"), fs::path("/tmp/x/printer.json.wire"));
  EXPECT_EQ(WireLogPath("state"), fs::path("state.wire"));
}

}  // namespace
}  // namespace lx4170
