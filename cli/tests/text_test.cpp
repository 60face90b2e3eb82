// SPDX-License-Identifier: MIT

// The tool's text helpers: the short forms of values, and one line for an alert raised
// alike for several settings.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/suggest.h"
#include "cli/text_ports.h"
#include "settings/command_set.h"
#include "settings/values.h"

namespace lx4170 {
namespace {

// Checks how typed words and numbers are matched to a setting's choice list, which mistyped words
// earn a suggestion, and how raised alerts become report lines. The first three tests walk tables
// of input and expected result. The two on values take their titles from ChoiceTitles, hand them
// to FindValue and look at both the index and the candidates it returns. The alert test also
// checks SettingOfAlertKey, because the setting it finds in a key decides whether a line is
// prefixed with setting names.
TEST(FindValue, ShortFormsNameExactlyOneEntry) {
  // Pairs of typed text and the title it must name; an empty title means that nothing may match.
  // The mode matters: "0.5" names nothing for the length, while "0.5mm" names "+0.5mm" for the
  // full cut.
  const std::map<SettingMode, std::vector<std::pair<std::string, std::string>>> cases = {
      {ModeLength, {{"+1.0%", "+1.0%"}, {"1%", "+1.0%"}, {"+1", "+1.0%"},   {"1.0%", "+1.0%"},
                    {"1.00", "+1.0%"},  {"-4", "-4.0%"}, {"0", "0.0%"},     {"-0", "0.0%"},
                    {"0.0", "0.0%"},    {".0", "0.0%"},  {"0.5", ""},       {"1mm", ""},
                    {"5%", ""},         {"+", ""},       {"1.", ""},        {".", ""},
                    {"-.", ""},         {".5", ""},      {"1,0%", "+1.0%"}, {" -2,0 ", "-2.0%"},
                    {"1.0001", ""},     {"1,", ""},      {"1 %", ""},       {"", ""}}},
      {ModeFullcut,
       {{"0.5mm", "+0.5mm"},
        {"+0.5", "+0.5mm"},
        {".5", "+0.5mm"},
        {"-.5", "-0.5mm"},
        {"+.5MM", "+0.5mm"},
        {"-1", "-1.0mm"},
        {"1MM", "+1.0mm"},
        {"0", "0.0mm"},
        {"0.25", ""},
        {"1%", ""},
        {"+1.", ""},
        {"-0,5mm", "-0.5mm"}}},
      // Compared on what was typed: blanks around it go, any other byte must match.
      {ModePower,
       {{"on", "ON"},
        {"Off", "OFF"},
        {"of", "OFF"},
        {" on\t", "ON"},
        {"O\xffN", ""},
        {"O\u200bN", ""},
        {"\xc3\x96N", ""},
        {"o n", ""},
        {"1", ""},
        {"onn", ""}}},
      {ModeCommand,
       {{"raster", "Raster"},
        {"RAS", "Raster"},
        {"r", "Raster"},
        {"zimbrel template", "Zimbrel Template"},
        {"zim", "Zimbrel Template"},
        {"Zimbrel-Template", ""},
        {"escp", ""},
        {"esc", "ESC/P"},
        {"esc/p", "ESC/P"},
        {"ESC-P", ""},
        {"/", ""},
        {"", ""},
        {"0", ""},
        {"rasterx", ""},
        {"pcl", ""}}},
  };
  for (const auto& [mode, values] : cases) {
    // The second argument supplies the localized title of one command mode, so the table can
    // expect the literal "Raster" for "r" and "RAS".
    const std::vector<std::string> titles = ChoiceTitles(mode, "Raster");
    for (const auto& [value, title] : values) {
      // The checks below share their lines across all table rows, so a failure needs the typed
      // value to be traceable.
      SCOPED_TRACE(value);
      const ValueLookup found = FindValue(mode, titles, value);
      // The index is tested before it is used, as -1 cast to an unsigned type would read far
      // outside the titles. Comparing titles instead of indices keeps the table independent of the
      // list's order.
      EXPECT_EQ(found.index < 0 ? std::string() : titles[static_cast<std::size_t>(found.index)],
                title);
      // Holds for a miss as well as for a match: "escp" is unknown, not ambiguous, so it must not
      // come with candidates.
      EXPECT_TRUE(found.candidates.empty());
    }
  }
}

// A beginning that several entries share names none of them, and says which they are.
TEST(FindValue, ABeginningOfSeveralEntriesNamesTheCandidates) {
  // "o" begins both OFF and ON. "Ersatz" stands in for the raster title so that "e" also begins
  // ESC/P and a second title. The candidates are compared in order, so OFF must come before ON.
  const struct {
    SettingMode mode;
    std::string raster;  // the localized text of the third command mode
    std::string value;
    std::vector<std::string> candidates;
  } cases[] = {
      {ModePower, "Raster", "o", {"OFF", "ON"}},
      {ModePower, "Raster", "O", {"OFF", "ON"}},
      {ModeCommand, "Ersatz", "e", {"ESC/P", "Ersatz"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const ValueLookup found = FindValue(c.mode, ChoiceTitles(c.mode, c.raster), c.value);
    // The index is the same -1 as for an unknown value; the candidates are what tells the two
    // situations apart.
    EXPECT_EQ(found.index, -1);
    EXPECT_EQ(found.candidates, c.candidates);
  }
}

TEST(Suggestion, NamesTheOneWordWithinReach) {
  const std::vector<std::string> settings = {"power", "command-mode", "length", "full-cut",
                                             "half-cut"};
  const std::vector<std::string> commands = {"list", "get", "set", "reset", "status"};
  const std::vector<std::string> power = {"OFF", "ON"};
  struct Case {
    std::string word;
    // A reference, so the word lists above must be named variables that outlive the table; a
    // temporary list here would dangle.
    const std::vector<std::string>& known;
    std::optional<std::string> suggestion;
  };
  // The suggestion has the spelling of the known list, so "HALF-CUTT" gives "half-cut" and "onn"
  // gives "ON". "comand-mod" lacks an m and the final e and is still accepted at that length,
  // while "et" is one letter from both "get" and "set" and so gets no suggestion.
  const std::vector<Case> cases = {
      {.word = "fullcut", .known = settings, .suggestion = "full-cut"},         // left out
      {.word = "full_cut", .known = settings, .suggestion = "full-cut"},        // changed
      {.word = "HALF-CUTT", .known = settings, .suggestion = "half-cut"},       // added, any case
      {.word = "lenght", .known = settings, .suggestion = "length"},            // swapped
      {.word = "comand-mod", .known = settings, .suggestion = "command-mode"},  // two edits
      {.word = "gte", .known = commands, .suggestion = "get"},
      {.word = "sett", .known = commands, .suggestion = "set"},
      {.word = "onn", .known = power, .suggestion = "ON"},
      {.word = "et", .known = commands, .suggestion = std::nullopt},     // get and set: a tie
      {.word = "sta", .known = commands, .suggestion = std::nullopt},    // two edits, short word
      {.word = "powr2", .known = settings, .suggestion = std::nullopt},  // not a word
      {.word = "+3mm", .known = settings, .suggestion = std::nullopt},
      {.word = "speed", .known = settings, .suggestion = std::nullopt},
      {.word = "", .known = settings, .suggestion = std::nullopt},
      {.word = "power", .known = settings, .suggestion = std::nullopt},  // nothing mistyped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ctl::Suggestion(c.word, c.known), c.suggestion) << c.word;
  }
}

TEST(AlertLines, AnAlertRaisedForSeveralSettingsIsOneLineNamingThem) {
  // Shared by the alerts that should merge, since grouping compares the text as well as the key
  // and code.
  const std::string read = "The setting could not be read (code -4)";
  // The length mismatch stands between alerts that belong together, so the test fails if only
  // neighbours are merged. The alert with code -3 has the same key as the others but must keep its
  // own line. noAnswer is left at its default, false.
  const std::vector<RaisedAlert> alerts = {
      {"GettingGetCommandError", -4, read, "power"},
      {"GettingGetCommandError", -4, read, "command-mode"},
      {"LengthSettingMatchingError", 0, "The printer did not take the length (code 0)", "length"},
      {"GettingGetCommandError", -4, read, "length"},
      {"GettingGetCommandError", -4, read, "full-cut"},
      {"GettingGetCommandError", -4, read, "half-cut"},
      {"GettingGetCommandError", -3, "The setting could not be read (code -3)", "power"},
      {"TransmitError", -4, "No exchange (code -4)", std::nullopt},
  };
  // Eight alerts give four lines, ordered by when the first alert of a group was raised. The null
  // strings table leaves out explanation lines, so the titles are all that is reported.
  EXPECT_EQ(AlertLines(alerts, nullptr),
            (std::vector<std::string>{
                "power, command-mode, length, full-cut, half-cut: " + read,
                "The printer did not take the length (code 0)",  // its key names the setting
                "power: The setting could not be read (code -3)",
                "No exchange (code -4)",
            }));
  // The key's spelling differs from the setting's name, so the name has to come from the setting
  // table and cannot be cut out of the key.
  EXPECT_EQ(SettingOfAlertKey("HulfcutSettingMatchingError"), "half-cut");
  EXPECT_EQ(SettingOfAlertKey("CommandSettingSetCommandError"), "command-mode");
  EXPECT_EQ(SettingOfAlertKey("TransmitError"), std::nullopt);
}

}  // namespace
}  // namespace lx4170
