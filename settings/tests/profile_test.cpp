// SPDX-License-Identifier: MIT

#include "settings/profile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lx4170 {
namespace {

// Covers reading and writing a settings profile, JSON that maps setting names to values.
// ParseProfile returns the values found together with separate marks for the kinds of refusal, and
// ProfileText produces text that it accepts again. The three tests take accepted input, refused
// input with the marks each case must set, and then a round trip from a list of settings to text
// and back. Values come back in the fixed order of the settings, whatever order they were given
// in.
TEST(Profile, WhatGetJsonPrintsIsReadWithOrWithoutSchema) {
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

TEST(Profile, WhatIsNoProfileIsToldApart) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* text;
    bool malformed;
    bool notAnObject;
    std::vector<std::string> unknown;
    // The schema as it stands in the JSON text, so the string one keeps its quotes while the
    // number 2 has none.
    std::optional<std::string> otherSchema;
    // An engaged but empty list means that the profile comes from a failed read whose settings are
    // not named; nullopt means that no such sign was found. In the row with one unnamed error this
    // is the one compared field that shows why the profile is refused.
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
    EXPECT_EQ(parsed.malformed.has_value(), c.malformed);
    EXPECT_EQ(parsed.notAnObject, c.notAnObject);
    EXPECT_EQ(parsed.unknownKeys, c.unknown);
    EXPECT_EQ(parsed.otherSchema, c.otherSchema);
    // Names are gathered from null values and from the errors, once each and in the order of the
    // settings: half-cut is both null and named by an error, and it appears once, after
    // command-mode.
    EXPECT_EQ(parsed.failedRead, c.failedRead);
  }
}

TEST(Profile, WrittenAsGetJsonPrintsItAndReadBack) {
  const std::vector<std::pair<SettingMode, std::optional<std::string>>> shown = {
      {ModeHalfcut, "+0.5mm"}, {ModePower, "OFF"}, {ModeCommand, std::nullopt}};
  // The pairs are given out of order and two settings are left out. The text puts power before
  // half-cut, omits the absent settings, and writes an entry without a value as null.
  const std::string text = ProfileText(shown);
  EXPECT_EQ(text,
            "{\"schema\":1,\"power\":\"OFF\",\"command-mode\":null,\"half-cut\":\"+0.5mm\","
            "\"errors\":[]}\n");
  const ParsedProfile parsed = ParseProfile(text);
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed.values.size(), 3u);
  EXPECT_EQ(parsed.values[0].value, "OFF");
  // A null comes back as the word null. It does not make the profile a failed read here, because
  // the errors list is empty.
  EXPECT_EQ(parsed.values[1].value, "null");
}

}  // namespace
}  // namespace lx4170
