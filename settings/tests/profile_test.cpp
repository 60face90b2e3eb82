// SPDX-License-Identifier: MIT

#include "settings/profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/tests/files.h"

namespace lx4170 {
namespace {

// Checks the route a settings profile takes from JSON text to a device. ParseProfile turns text
// into values or into the reasons it is no profile, and ProfileText writes the same form back.
// CheckProfileText goes further and yields either choice indexes per setting or one problem with
// its message arguments. ApplyProfile then takes such entries and reaches the device through the
// callbacks of a ProfileRun, which FakePrinter supplies here from plain maps. The larger tests are
// tables of cases run in one loop, with SCOPED_TRACE naming the row that failed.
TEST(Profile, WhatGetJsonPrintsIsReadWithOrWithoutSchema) {
  // The two texts hold the same five settings; the second adds the schema number and moves
  // half-cut to the front, so equal results show that neither matters.
  for (const char* text :
       {R"({"power": "ON", "command-mode": "Raster", "length": "-1.0%", "full-cut": "0.0mm",)"
        R"( "half-cut": "+0.5mm", "errors": []})",
        R"({"schema": 1, "half-cut": "+0.5mm", "power": "ON", "command-mode": "Raster",)"
        R"( "length": "-1.0%", "full-cut": "0.0mm", "errors": []})"}) {
    const ParsedProfile parsed = ParseProfile(text);
    ASSERT_TRUE(parsed.ok()) << text;
    std::vector<std::pair<SettingMode, std::string>> values;
    for (const ProfileValue& value : parsed.values) {
      values.emplace_back(value.mode, value.value);
    }
    // In the order of the settings table, whatever the file's order.
    EXPECT_EQ(values, (std::vector<std::pair<SettingMode, std::string>>{{ModePower, "ON"},
                                                                        {ModeCommand, "Raster"},
                                                                        {ModeLength, "-1.0%"},
                                                                        {ModeFullcut, "0.0mm"},
                                                                        {ModeHalfcut, "+0.5mm"}}))
        << text;
  }
}

// Each row fails in its own way, and the other fields stay at their empty state, so a caller can
// tell the reasons apart without reading a message. Text that breaks the JSON rules, which here
// includes a repeated key, sets malformed; valid JSON of another shape sets notAnObject.
TEST(Profile, WhatIsNoProfileIsToldApart) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* text;
    bool malformed;
    bool notAnObject;
    std::vector<std::string> unknown;
    // Holds the schema value as JSON text, so the string "one" keeps its quotes while the number 2
    // is a bare 2.
    std::optional<std::string> otherSchema;
    // Three states: nullopt is no failed read, an empty list is a failed read that names no
    // setting, and a filled list names the settings. A setting that is both null and named by an
    // error, as half-cut is below, is listed once.
    std::optional<Names> failedRead;
  };
  const Case cases[] = {
      {.text = "",
       .malformed = true,
       .notAnObject = false,
       .unknown = {},
       .otherSchema = std::nullopt,
       .failedRead = std::nullopt},
      {.text = "[1, 2]",
       .malformed = false,
       .notAnObject = true,
       .unknown = {},
       .otherSchema = std::nullopt,
       .failedRead = std::nullopt},
      {.text = "{\"power\": \"ON\",}",
       .malformed = true,
       .notAnObject = false,
       .unknown = {},
       .otherSchema = std::nullopt,
       .failedRead = std::nullopt},
      {.text = R"({"power": "ON", "power": "OFF"})",
       .malformed = true,
       .notAnObject = false,
       .unknown = {},
       .otherSchema = std::nullopt,
       .failedRead = std::nullopt},
      {.text = R"({"power": "ON", "colour": "red"})",
       .malformed = false,
       .notAnObject = false,
       .unknown = {"colour"},
       .otherSchema = std::nullopt,
       .failedRead = std::nullopt},
      {.text = R"({"power": "ON", "schema": "one"})",
       .malformed = false,
       .notAnObject = false,
       .unknown = {},
       .otherSchema = R"("one")",
       .failedRead = std::nullopt},
      {.text = R"({"power": "ON", "schema": 2})",
       .malformed = false,
       .notAnObject = false,
       .unknown = {},
       .otherSchema = "2",
       .failedRead = std::nullopt},
      // What get --json printed after a read that failed: the settings not read are null,
      // or named by an error.
      {.text = R"({"power": "ON", "errors": [{"key": "GettingGetCommandError"}]})",
       .malformed = false,
       .notAnObject = false,
       .unknown = {},
       .otherSchema = std::nullopt,
       .failedRead = Names{}},
      {.text = R"({"power": null, "length": "0.0%", "half-cut": null, "errors": [{"key": "A",)"
               R"( "setting": "command-mode"}, {"key": "B", "setting": "half-cut"}]})",
       .malformed = false,
       .notAnObject = false,
       .unknown = {},
       .otherSchema = std::nullopt,
       .failedRead = Names{"power", "command-mode", "half-cut"}},
      {.text = R"({"power": "ON", "errors": "none"})",
       .malformed = false,
       .notAnObject = false,
       .unknown = {},
       .otherSchema = std::nullopt,
       .failedRead = Names{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedProfile parsed = ParseProfile(c.text);
    EXPECT_FALSE(parsed.ok());
    // Only the presence of malformed is compared; the detail it carries is left to the caller's
    // message.
    EXPECT_EQ(parsed.malformed.has_value(), c.malformed);
    EXPECT_EQ(parsed.notAnObject, c.notAnObject);
    EXPECT_EQ(parsed.unknownKeys, c.unknown);
    EXPECT_EQ(parsed.otherSchema, c.otherSchema);
    EXPECT_EQ(parsed.failedRead, c.failedRead);
  }
}

TEST(Profile, WrittenAsGetJsonPrintsItAndReadBack) {
  // Given out of table order on purpose: the text must come out as power, command-mode, half-cut.
  // Length and full-cut are not in the list, so they get no key, while the setting without a value
  // is written as null.
  const std::vector<std::pair<SettingMode, std::optional<std::string>>> shown = {
      {ModeHalfcut, "+0.5mm"}, {ModePower, "OFF"}, {ModeCommand, std::nullopt}};
  const std::string text = ProfileText(shown);
  EXPECT_EQ(text,
            "{\"schema\":1,\"power\":\"OFF\",\"command-mode\":null,\"half-cut\":\"+0.5mm\","
            "\"errors\":[]}\n");
  const ParsedProfile parsed = ParseProfile(text);
  // A null is accepted here because the errors list is empty; with an entry in errors, the same
  // null counts as a failed read.
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed.values.size(), 3u);
  EXPECT_EQ(parsed.values[0].value, "OFF");
  // The JSON null comes back as the four letters of its text, not as a missing value.
  EXPECT_EQ(parsed.values[1].value, "null");
}

// One rule for both programs: every form a value may take in a profile, whatever
// language wrote it, and the problems in their order.
TEST(CheckProfile, EachValueFormAndEachProblem) {
  struct Case {
    const char* name;
    const char* text;
    // The index is the place in the setting's list of choices. The cut lists climb by 0.5mm from
    // -1.0mm at 0, so +0.5mm is (0.5 + 1.0) / 0.5 = 3, which is also what the short ".5" must
    // find.
    std::vector<ProfileEntry> entries;  // when it is a profile
    const char* problem;                // its key otherwise
    // Set only for a problem with one value; a problem with the document as a whole must leave it
    // empty, and the rows that omit it check that.
    std::optional<SettingMode> setting = std::nullopt;
  };
  // Several rows hold two faults to fix which is reported: schema comes before a failed read, that
  // before unknown keys, and those before bad values. Among bad values the settings table decides,
  // so length is named although half-cut stands first in the text.
  const Case cases[] = {
      {.name = "as_get_json_prints",
       .text = R"({"schema":1,"power":"ON","command-mode":"Raster","length":"+2.0%",)"
               R"("full-cut":"-0.5mm","half-cut":"0.0mm","errors":[]})",
       .entries =
           {{ModePower, 1}, {ModeCommand, 2}, {ModeLength, 6}, {ModeFullcut, 1}, {ModeHalfcut, 2}},
       .problem = nullptr},
      {.name = "decimal_commas",
       .text = R"({"length":"+2,0%","full-cut":"0,0mm","half-cut":"-1,0mm"})",
       .entries = {{ModeLength, 6}, {ModeFullcut, 2}, {ModeHalfcut, 0}},
       .problem = nullptr},
      {.name = "short_forms",
       .text = R"({"power":" on ","command-mode":"zim","length":"2","full-cut":".5"})",
       .entries = {{ModePower, 1}, {ModeCommand, 1}, {ModeLength, 6}, {ModeFullcut, 3}},
       .problem = nullptr},
      {.name = "raster_of_another_language",
       .text = R"({"command-mode":"TRAME"})",
       .entries = {{ModeCommand, 2}},
       .problem = nullptr},
      {.name = "raster_fixed_text_in_a_program_of_another_language",
       .text = R"({"command-mode":"Raster"})",
       .entries = {{ModeCommand, 2}},
       .problem = nullptr},
      {.name = "a_byte_no_title_holds",
       .text = "{\"power\":\"O\u200bN\"}",
       .entries = {},
       .problem = "CliValueNotInList",
       .setting = ModePower},
      {.name = "ambiguous",
       .text = R"({"power":"o"})",
       .entries = {},
       .problem = "CliValueAmbiguous",
       .setting = ModePower},
      {.name = "first_bad_value_in_table_order",
       .text = R"({"half-cut":"9","length":"9"})",
       .entries = {},
       .problem = "CliValueNotInList",
       .setting = ModeLength},
      {.name = "unknown_key_before_values",
       .text = R"({"power":"x","colour":"red"})",
       .entries = {},
       .problem = "CliProfileUnknownKeys"},
      {.name = "failed_read_before_unknown_keys",
       .text = R"({"colour":"red","errors":[{"key":"GettingGetCommandError"}]})",
       .entries = {},
       .problem = "CliProfileFromFailedRead"},
      {.name = "schema_before_failed_read",
       .text = R"({"schema":2,"errors":[{"key":"GettingGetCommandError"}]})",
       .entries = {},
       .problem = "CliProfileSchemaUnknown"},
      {.name = "not_an_object",
       .text = R"(["power","ON"])",
       .entries = {},
       .problem = "CliProfileNotAnObject"},
      {.name = "key_twice",
       .text = R"({"power":"ON","power":"OFF"})",
       .entries = {},
       .problem = "CliProfileDuplicateKey"},
      {.name = "not_json", .text = "{\"power\":", .entries = {}, .problem = "CliProfileMalformed"},
  };
  // A program in a language whose raster entry is "Trame", which ships "Raster" too.
  const ProfileLists french{"Trame", {"Raster", "Trame"}};
  // The first member is the program's own raster title, the second the raster titles of the
  // languages it ships. Both lists know both titles, so a file from one language must give index 2
  // in the other.
  const ProfileLists english{"Raster", {"Raster", "Trame"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const ProfileLists* lists : {&english, &french}) {
      // The path holds a control byte so that the escaping shows: the message must have the four
      // characters \x01 in its place.
      const CheckedProfile checked = CheckProfileText(c.text, "p\x01.json", *lists);
      if (c.problem == nullptr) {
        // The streamed key is evaluated only when the assertion fails, which is when problem holds
        // something to dereference.
        ASSERT_FALSE(checked.problem) << checked.problem->key;
        ASSERT_EQ(checked.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
          EXPECT_EQ(checked.entries[i].mode, c.entries[i].mode);
          EXPECT_EQ(checked.entries[i].index, c.entries[i].index);
        }
      } else {
        ASSERT_TRUE(checked.problem);
        EXPECT_EQ(checked.problem->key, c.problem);
        // A value problem need not start with the path, so its key prefix passes too. The left
        // side runs first, so at(0) needs at least one argument for those problems as well.
        EXPECT_EQ(checked.problem->args.at(0).find("p\\x01.json") == 0 ||
                      checked.problem->key.starts_with("CliValue"),
                  true)
            << "the path comes first, escaped";
        EXPECT_EQ(checked.problem->setting, c.setting);
        // A problem leaves no partial list that a caller could apply by mistake.
        EXPECT_TRUE(checked.entries.empty());
      }
    }
  }
  // The parser's English stays out of the text: only where it is.
  const CheckedProfile malformed = CheckProfileText("{\n\"power\":", "p.json", english);
  ASSERT_TRUE(malformed.problem);
  // Path, line and column, both counted from 1. The second line, "power": with its quotes and
  // colon, has 8 characters, so the text ends where column 9 would begin.
  EXPECT_EQ(malformed.problem->args, (std::vector<std::string>{"p.json", "2", "9"}));
}

// Only the command mode's own raster title is replaced. Other command modes and other settings
// pass through, and the fixed text can then be read by a program in any of the languages tested
// above.
TEST(ProfileValueText, TheLocalizedRasterEntryIsWrittenAsItsFixedText) {
  EXPECT_EQ(ProfileValueText(ModeCommand, "Trame", "Trame"), "Raster");
  EXPECT_EQ(ProfileValueText(ModeCommand, "ESC/P", "Trame"), "ESC/P");
  EXPECT_EQ(ProfileValueText(ModeLength, "+2.0%", "Trame"), "+2.0%");
}

// The window never waits for what is not a regular file; the tool reads a FIFO.
TEST(ReadProfile, OnlyARegularFileWhenAskedFor) {
  const TempDir dir("lx4170-profile");
  const std::string fifo = (dir.path() / "fifo").string();
  // Checked first, since a FIFO that was not made would give a different problem below.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // here instead of failing it.
  EXPECT_EQ(ReadProfile(fifo, true).problem, ProfileRead::Problem::kNotAFile);
  EXPECT_EQ(ReadProfile("/dev/null", true).problem, ProfileRead::Problem::kNotAFile);
  EXPECT_EQ(ReadProfile(dir.path().string(), true).problem, ProfileRead::Problem::kFolder);
  EXPECT_EQ(ReadProfile("-", true).problem, ProfileRead::Problem::kSystem);  // no file "-"
  // Without the restriction a device is still refused.
  EXPECT_EQ(ReadProfile("/dev/null", false).problem, ProfileRead::Problem::kNotAFile);
}

// A printer as ApplyProfile sees it: values by entry, a write that is refused or fails.
struct FakePrinter {
  // Index of the choice each setting holds now; a write that is accepted changes it.
  std::map<SettingMode, int> held;
  // A setting without an entry here reads successfully.
  std::map<SettingMode, UsbResult> readResult;
  std::map<SettingMode, UsbResult> writeResult;
  // Settings whose write reports success but changes nothing, so the refusal can be seen only by
  // reading the value back.
  std::vector<SettingMode> refuses;
  // Every attempt in order, including those refused or failed.
  std::vector<SettingMode> written;

  // The callbacks keep a pointer to this object, so it must outlive the run and stay where it is.
  // In return, results set on the printer after this call still take effect.
  ProfileRun Run() {
    ProfileRun run;
    run.read = [this](SettingMode mode) {
      return readResult.contains(mode) ? readResult[mode] : kUsbSuccess;
    };
    run.write = [this](SettingMode mode, int index) {
      written.push_back(mode);
      // A failed write returns before held is touched, so the old value stays.
      if (writeResult.contains(mode)) {
        return writeResult[mode];
      }
      if (std::find(refuses.begin(), refuses.end(), mode) == refuses.end()) {
        held[mode] = index;
      }
      return kUsbSuccess;
    };
    // Reads held at the time of the call, so it gives the old title before a write and the new one
    // after. A setting missing from held is added with index 0.
    run.shown = [this](SettingMode mode) { return Title(mode, held[mode]); };
    run.title = [](SettingMode mode, int index) { return Title(mode, index); };
    return run;
  }
  static std::string Title(SettingMode mode, int index) {
    // at() throws for an index outside the list, so a wrong index fails the test rather than
    // reading past the end.
    return ChoiceTitles(mode, "Raster").at(static_cast<std::size_t>(index));
  }
};

TEST(ApplyProfile, ChangedOnlyWhenReadBackAsTheProfilesValue) {
  // Against the held values set in the loop, power goes 0 to 1, length 4 to 6 and half-cut 2 to 3;
  // command mode is 0 on both sides and must never be written.
  const std::vector<ProfileEntry> entries = {
      {ModePower, 1}, {ModeCommand, 0}, {ModeLength, 6}, {ModeHalfcut, 3}};
  using O = ProfileOutcome;
  struct Case {
    const char* name;
    // Gets the run as well as the printer, because check and stopWhenSilent belong to the run.
    std::function<void(FakePrinter&, ProfileRun&)> set;
    // One per entry, in the order of entries.
    std::vector<O> outcomes;
    std::vector<SettingMode> written;
    bool ok;
  };
  // In the failed read row the failing setting is the last entry, yet power is not written either:
  // all reads must succeed before the first write. A failed write, by contrast, stops only what
  // follows it, and a refused value stops nothing.
  const Case cases[] = {
      {.name = "writes_what_differs",
       .set = [](FakePrinter&, ProfileRun&) {},
       .outcomes = {O::kChanged, O::kUnchanged, O::kChanged, O::kChanged},
       .written = {ModePower, ModeLength, ModeHalfcut},
       .ok = true},
      {.name = "a_refused_value_is_no_change_and_the_rest_goes_on",
       .set = [](FakePrinter& p, ProfileRun&) { p.refuses = {ModePower}; },
       .outcomes = {O::kRefused, O::kUnchanged, O::kChanged, O::kChanged},
       .written = {ModePower, ModeLength, ModeHalfcut},
       .ok = false},
      {.name = "a_failed_exchange_leaves_the_rest_unwritten",
       .set = [](FakePrinter& p, ProfileRun&) { p.writeResult[ModeLength] = kUsbReadFailed; },
       .outcomes = {O::kChanged, O::kUnchanged, O::kFailed, O::kNotWritten},
       .written = {ModePower, ModeLength},
       .ok = false},
      {.name = "check_writes_nothing",
       .set = [](FakePrinter&, ProfileRun& run) { run.check = true; },
       .outcomes = {O::kWouldChange, O::kUnchanged, O::kWouldChange, O::kWouldChange},
       .written = {},
       .ok = true},
      {.name = "a_failed_read_writes_nothing",
       .set = [](FakePrinter& p, ProfileRun&) { p.readResult[ModeHalfcut] = kUsbReadFailed; },
       .outcomes = {O::kNotWritten, O::kNotWritten, O::kNotWritten, O::kNotWritten},
       .written = {},
       .ok = false},
      {.name = "silent_printer_is_asked_no_more",
       .set =
           [](FakePrinter& p, ProfileRun& run) {
             // The second read fails. Power was already read, so it counts as not written, while
             // the two settings after the failure are reported as not asked.
             p.readResult[ModeCommand] = kUsbReadFailed;
             run.stopWhenSilent = true;
           },
       .outcomes = {O::kNotWritten, O::kNotWritten, O::kNotAsked, O::kNotAsked},
       .written = {},
       .ok = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new printer per case, so held values and logged writes do not carry over.
    FakePrinter printer;
    printer.held = {{ModePower, 0}, {ModeCommand, 0}, {ModeLength, 4}, {ModeHalfcut, 2}};
    ProfileRun run = printer.Run();
    // Must come after Run(), since a case may change the run itself.
    c.set(printer, run);
    const ProfileReport report = ApplyProfile(entries, run);
    std::vector<O> outcomes;
    for (const ProfileSettingReport& setting : report.settings) {
      outcomes.push_back(setting.outcome);
    }
    EXPECT_EQ(outcomes, c.outcomes);
    EXPECT_EQ(printer.written, c.written);
    EXPECT_EQ(report.ok(), c.ok);
  }
}

TEST(ApplyProfile, TheReportSaysWhatTheRefusedSettingHolds) {
  FakePrinter printer;
  printer.held = {{ModePower, 0}};
  printer.refuses = {ModePower};
  const ProfileReport report =
      ApplyProfile(std::vector<ProfileEntry>{{ModePower, 1}}, printer.Run());
  const ProfileMessage line = ProfileReportLine(report.settings.at(0), "power");
  EXPECT_EQ(line.key, "CliApplyRefused");
  // ON is the title of the wanted index 1. Both OFF come from index 0, which the printer held
  // before the write and, having refused it, still holds after.
  EXPECT_EQ(line.args, (std::vector<std::string>{"power", "OFF", "ON", "OFF"}));
}

}  // namespace
}  // namespace lx4170
