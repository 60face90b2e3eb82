// SPDX-License-Identifier: MIT

#include "settings/command_set.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <clocale>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/tests/files.h"
#include "usb/tests/setting_commands.h"

namespace lx4170 {
namespace {

// A localized raster title that is not the key itself, so a hard-coded "Raster" shows.
constexpr std::string_view kRaster = "Rastergrafik";

using test_commands::Expand;
using test_commands::kSettingCommands;

// std::span has no operator==, so the bytes are copied into a vector that EXPECT_EQ can compare
// with the result of Expand and print on a mismatch.
std::vector<std::uint8_t> ToVector(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// Must keep the order of kSettingCommands: the tests below use one index for both arrays, so a
// swapped entry would compare one setting's command with another's bytes.
constexpr SettingMode kAllSettings[] = {ModePower, ModeCommand, ModeLength, ModeFullcut,
                                        ModeHalfcut};
// Modes that name no single setting: the group resets and values outside the set.
const SettingMode kNotSettings[] = {ModeBasicReset,
                                    ModeCalibrationReset,
                                    static_cast<SettingMode>(0),
                                    static_cast<SettingMode>(8),
                                    static_cast<SettingMode>(-1),
                                    static_cast<SettingMode>(INT32_MIN)};

TEST(CommandSet, GetCommands) {
  for (std::size_t i = 0; i < kSettingCommands.size(); ++i) {
    // An empty optional never equals a byte sequence, so this also proves that the setting has a
    // read command at all.
    EXPECT_EQ(GetCommand(kAllSettings[i]), Expand(kSettingCommands[i].get))
        << "mode " << kAllSettings[i];
  }
  for (SettingMode mode : kNotSettings) {
    EXPECT_EQ(GetCommand(mode), std::nullopt) << "mode " << mode;
  }
}

// Covers all 256 values of the signed byte, not just those in the choice lists: building a command
// does not check the value against a list.
TEST(CommandSet, SetCommandsCarryEveryValueByte) {
  for (std::size_t i = 0; i < kSettingCommands.size(); ++i) {
    // The counter is an int because an int8_t can never exceed 127, so a loop over that type would
    // not end.
    for (int v = -128; v <= 127; ++v) {
      const auto value = static_cast<std::int8_t>(v);
      EXPECT_EQ(SetCommand(kAllSettings[i], value), Expand(kSettingCommands[i].set, value))
          << "mode " << kAllSettings[i] << " value " << v;
    }
  }
  for (SettingMode mode : kNotSettings) {
    // Value 0 belongs to an entry of each choice list, so only the mode can be the reason for the
    // refusal.
    EXPECT_EQ(SetCommand(mode, 0), std::nullopt) << "mode " << mode;
  }
}

TEST(CommandSet, TestPrintCommandsCarryEveryValueByte) {
  for (std::size_t i = 0; i < kSettingCommands.size(); ++i) {
    const SettingMode mode = kAllSettings[i];
    // Empty expected bytes mark a setting without a test print. The result must then be nullopt,
    // not a command of no bytes; in the settings table this concerns ModePower and ModeCommand.
    if (kSettingCommands[i].testPrint.empty()) {
      EXPECT_EQ(TestPrintCommand(mode, 0), std::nullopt) << "mode " << mode;
      continue;
    }
    for (int v = -128; v <= 127; ++v) {
      const auto value = static_cast<std::int8_t>(v);
      // The number of value bytes differs by setting: length sends the value once, so -8 gives 54
      // 0C F8 00, while the two cuts send it twice, so 14 for the full cut gives 54 0D 0E 0E 00.
      EXPECT_EQ(TestPrintCommand(mode, value), Expand(kSettingCommands[i].testPrint, value))
          << "mode " << mode << " value " << v;
    }
  }
  for (SettingMode mode : kNotSettings) {
    EXPECT_EQ(TestPrintCommand(mode, 0), std::nullopt) << "mode " << mode;
  }
}

TEST(CommandSet, TransportCommands) {
  // These commands carry no value byte, so the whole sequence is fixed: ESC i S here, then ESC @
  // and ESC i a 01 as the opening pair, whose order is checked by position.
  EXPECT_EQ(ToVector(kStatusRequestCommand), Expand({0x1B, 0x69, 0x53}));
  // ASSERT rather than EXPECT, because the next two lines index the list and must not run on a
  // shorter one.
  ASSERT_EQ(kOpeningCommands.size(), 2u);
  EXPECT_EQ(ToVector(kOpeningCommands[0]), Expand({0x1B, 0x40}));
  EXPECT_EQ(ToVector(kOpeningCommands[1]), Expand({0x1B, 0x69, 0x61, 0x01}));
}

TEST(CommandSet, ResetMembersInWriteOrder) {
  // Copies the returned span into a vector, so that the comparisons below check the order of the
  // members as well as which ones they are.
  const auto members = [](SettingMode mode) {
    const auto span = ResetMembers(mode);
    return std::vector<SettingMode>(span.begin(), span.end());
  };
  EXPECT_EQ(members(ModeBasicReset), (std::vector<SettingMode>{ModePower, ModeCommand}));
  EXPECT_EQ(members(ModeCalibrationReset),
            (std::vector<SettingMode>{ModeLength, ModeFullcut, ModeHalfcut}));
  for (SettingMode mode : kAllSettings) {
    // A single setting is not a group of one: it has no members, so a caller cannot use this list
    // to find the setting itself.
    EXPECT_TRUE(members(mode).empty()) << "mode " << mode;
  }
  // Unknown modes are named one by one here, since kNotSettings also holds the two group resets,
  // which do have members.
  EXPECT_TRUE(members(static_cast<SettingMode>(0)).empty());
  EXPECT_TRUE(members(static_cast<SettingMode>(8)).empty());
}

// One entry of a choice list as the tests expect it, written out by hand instead of read from
// kSettingTable, so that a wrong title or value in the table shows up as a difference.
struct EntryRow {
  SettingMode mode;
  // The position within the list of its own mode, so it starts again at 0 for each mode.
  int index;
  std::string_view title;
  // The byte as it travels on the wire. The tests cast it to int8_t to get the value: 0xF8 is 248,
  // and 248 - 256 = -8, the value of \"-4.0%\".
  std::uint8_t value_byte;
};

// Every entry of every choice list, in list order; the text shown for the value is the
// entry's title.
const EntryRow kEntries[] = {
    {.mode = ModePower, .index = 0, .title = "OFF", .value_byte = 0x00},
    {.mode = ModePower, .index = 1, .title = "ON", .value_byte = 0x01},
    {.mode = ModeCommand, .index = 0, .title = "ESC/P", .value_byte = 0x00},
    {.mode = ModeCommand, .index = 1, .title = "Zimbrel Template", .value_byte = 0x03},
    {.mode = ModeCommand, .index = 2, .title = kRaster, .value_byte = 0x01},
    {.mode = ModeLength, .index = 0, .title = "-4.0%", .value_byte = 0xF8},
    {.mode = ModeLength, .index = 1, .title = "-3.0%", .value_byte = 0xFA},
    {.mode = ModeLength, .index = 2, .title = "-2.0%", .value_byte = 0xFC},
    {.mode = ModeLength, .index = 3, .title = "-1.0%", .value_byte = 0xFE},
    {.mode = ModeLength, .index = 4, .title = "0.0%", .value_byte = 0x00},
    {.mode = ModeLength, .index = 5, .title = "+1.0%", .value_byte = 0x02},
    {.mode = ModeLength, .index = 6, .title = "+2.0%", .value_byte = 0x04},
    {.mode = ModeLength, .index = 7, .title = "+3.0%", .value_byte = 0x06},
    {.mode = ModeLength, .index = 8, .title = "+4.0%", .value_byte = 0x08},
    {.mode = ModeFullcut, .index = 0, .title = "-1.0mm", .value_byte = 0xF2},
    {.mode = ModeFullcut, .index = 1, .title = "-0.5mm", .value_byte = 0xF9},
    {.mode = ModeFullcut, .index = 2, .title = "0.0mm", .value_byte = 0x00},
    {.mode = ModeFullcut, .index = 3, .title = "+0.5mm", .value_byte = 0x07},
    {.mode = ModeFullcut, .index = 4, .title = "+1.0mm", .value_byte = 0x0E},
    {.mode = ModeHalfcut, .index = 0, .title = "-1.0mm", .value_byte = 0xF2},
    {.mode = ModeHalfcut, .index = 1, .title = "-0.5mm", .value_byte = 0xF9},
    {.mode = ModeHalfcut, .index = 2, .title = "0.0mm", .value_byte = 0x00},
    {.mode = ModeHalfcut, .index = 3, .title = "+0.5mm", .value_byte = 0x07},
    {.mode = ModeHalfcut, .index = 4, .title = "+1.0mm", .value_byte = 0x0E},
};

TEST(ChoiceLists, TitlesInListOrder) {
  for (SettingMode mode : kAllSettings) {
    std::vector<std::string> expected;
    // Picks the rows of one mode in the order they stand, without looking at their index, so
    // kEntries must stay in list order within each mode.
    for (const EntryRow& row : kEntries) {
      if (row.mode == mode) {
        expected.emplace_back(row.title);
      }
    }
    EXPECT_EQ(ChoiceTitles(mode, kRaster), expected) << "mode " << mode;
  }
  // The third command-mode entry has no title of its own and takes the raster text passed in; a
  // second text besides kRaster shows that it really follows the argument.
  EXPECT_EQ(ChoiceTitles(ModeCommand, "Raster")[2], "Raster");
  for (SettingMode mode : kNotSettings) {
    EXPECT_TRUE(ChoiceTitles(mode, kRaster).empty()) << "mode " << mode;
  }
}

TEST(ChoiceLists, EveryEntryEncodesAndDecodesBack) {
  for (const EntryRow& row : kEntries) {
    const auto value = static_cast<std::int8_t>(row.value_byte);
    // Index and title both name the same entry here, so the check holds for settings encoded by
    // title and for those encoded by index; the tests further down set the two against each other.
    EXPECT_EQ(EncodeEntry(row.mode, false, row.index, row.title, kRaster), value)
        << "mode " << row.mode << " " << row.title;
    // The way back: index 3 of the full cut encodes to 7, and 7 / 14 = 0.5 is shown as \"+0.5mm\",
    // the title it started from.
    EXPECT_EQ(DecodeValue(row.mode, value, kRaster), std::string(row.title))
        << "mode " << row.mode << " value " << int{value};
  }
}

TEST(ChoiceLists, StartupEncodesZeroWhateverIsSelected) {
  for (SettingMode mode : kAllSettings) {
    // Includes -1 and 99, which the settings encoded by index refuse outside start-up, and 8,
    // which is valid for length only. With the start-up flag set none of this matters.
    for (int index : {-1, 0, 1, 4, 8, 99}) {
      for (std::string_view title : {"", "ON", "Zimbrel Template", "+4.0%", "junk"}) {
        // Comparing with 0 also rules out nullopt: a start-up write has a value for each setting,
        // even when nothing valid is selected.
        EXPECT_EQ(EncodeEntry(mode, true, index, title, kRaster), 0)
            << "mode " << mode << " index " << index << " " << title;
      }
    }
  }
}

TEST(ChoiceLists, TitleModesEncodeByTitleOnly) {
  // The value is a plain int, not an optional, because a title that matches no entry falls back to
  // 0 in these two modes instead of being refused.
  struct Row {
    SettingMode mode;
    int index;
    std::string_view title;
    // Given per row, so that the title \"Raster\" can be tried both as the localized text, which
    // gives 1, and as a mere key beside another text, which gives 0.
    std::string_view raster_text;
    int value;
  };
  const Row rows[] = {
      {.mode = ModePower,
       .index = 0,
       .title = "ON",
       .raster_text = kRaster,
       .value = 1},  // the index plays no part
      {.mode = ModePower, .index = 1, .title = "OFF", .raster_text = kRaster, .value = 0},
      {.mode = ModePower,
       .index = -1,
       .title = "",
       .raster_text = kRaster,
       .value = 0},  // nothing selected
      {.mode = ModePower, .index = 1, .title = "on", .raster_text = kRaster, .value = 0},
      {.mode = ModePower, .index = 1, .title = "ON ", .raster_text = kRaster, .value = 0},
      {.mode = ModeCommand, .index = 2, .title = "ESC/P", .raster_text = kRaster, .value = 0},
      {.mode = ModeCommand,
       .index = 0,
       .title = "Zimbrel Template",
       .raster_text = kRaster,
       .value = 3},
      {.mode = ModeCommand, .index = 1, .title = kRaster, .raster_text = kRaster, .value = 1},
      {.mode = ModeCommand,
       .index = 2,
       .title = "Raster",
       .raster_text = kRaster,
       .value = 0},  // the key, not the localized text
      {.mode = ModeCommand, .index = 2, .title = "Raster", .raster_text = "Raster", .value = 1},
      {.mode = ModeCommand, .index = -1, .title = "", .raster_text = kRaster, .value = 0},
      {.mode = ModeCommand,
       .index = -1,
       .title = "",
       .raster_text = "",
       .value = 0},  // an empty title never matches an empty raster text
      {.mode = ModeCommand, .index = 0, .title = "junk", .raster_text = kRaster, .value = 0},
  };
  // The title must match exactly: \"ON\" gives 1 even with index 0, while \"on\" and \"ON \" give
  // 0, the value of \"OFF\".
  for (const Row& row : rows) {
    EXPECT_EQ(EncodeEntry(row.mode, false, row.index, row.title, row.raster_text), row.value)
        << "mode " << row.mode << " " << row.title;
  }
}

TEST(ChoiceLists, IndexModesRefuseAnIndexOutsideTheList) {
  // Here nullopt is the refusal: unlike an unknown title, an index outside the list does not fall
  // back to 0.
  struct Row {
    SettingMode mode;
    int index;
    std::optional<std::int8_t> value;
  };
  // Length has nine entries, so 9 is the first index past its end; the cuts have five, so theirs
  // is 5. INT_MIN and INT_MAX would show an index that is narrowed or used in arithmetic before
  // its range is checked.
  const Row rows[] = {
      {.mode = ModeLength, .index = -1, .value = std::nullopt},
      {.mode = ModeLength, .index = 9, .value = std::nullopt},
      {.mode = ModeLength, .index = INT_MIN, .value = std::nullopt},
      {.mode = ModeLength, .index = INT_MAX, .value = std::nullopt},
      {.mode = ModeFullcut, .index = -1, .value = std::nullopt},
      {.mode = ModeFullcut, .index = 5, .value = std::nullopt},
      {.mode = ModeHalfcut, .index = -1, .value = std::nullopt},
      {.mode = ModeHalfcut, .index = 5, .value = std::nullopt},
      {.mode = ModeLength, .index = 8, .value = 8},  // the title plays no part
  };
  for (const Row& row : rows) {
    // The title is the same for each row and is a real length entry of value -8. If it were used,
    // the refused length rows would give -8, and so would index 8, which must give 8.
    EXPECT_EQ(EncodeEntry(row.mode, false, row.index, "-4.0%", kRaster), row.value)
        << "mode " << row.mode << " index " << row.index;
  }
}

TEST(ChoiceLists, ModesWithoutAListEncodeNothing) {
  for (SettingMode mode : kNotSettings) {
    // Start-up is tried too, because its fixed 0 holds only for modes that have a choice list; the
    // others still give nullopt.
    for (bool startup : {false, true}) {
      EXPECT_EQ(EncodeEntry(mode, startup, 0, "OFF", kRaster), std::nullopt) << "mode " << mode;
    }
  }
}

// The selected entry, encoded and built into the command that goes on the wire.
TEST(ChoiceLists, SelectedEntriesOnTheWire) {
  // One selection and the full command it must lead to, so that encoding and command building are
  // checked together and not only each against its own table.
  struct Row {
    SettingMode mode;
    bool startup;
    int index;
    std::string_view title;
    bool test_print;
    // An initializer_list does not own its elements. They live as long as the array rows, so a Row
    // copied to somewhere that outlives it would be left with dangling bytes.
    std::initializer_list<int> bytes;
  };
  // The start-up rows select \"ON\" and \"+4.0%\" on purpose: their commands must still end in 00,
  // not in 01 or 08.
  const Row rows[] = {
      {.mode = ModePower,
       .startup = false,
       .index = 1,
       .title = "ON",
       .test_print = false,
       .bytes = {0x1B, 0x69, 0x55, 0x70, 0x00, 0x01}},
      {.mode = ModePower,
       .startup = false,
       .index = 0,
       .title = "OFF",
       .test_print = false,
       .bytes = {0x1B, 0x69, 0x55, 0x70, 0x00, 0x00}},
      {.mode = ModePower,
       .startup = true,
       .index = 1,
       .title = "ON",
       .test_print = false,
       .bytes = {0x1B, 0x69, 0x55, 0x70, 0x00, 0x00}},
      {.mode = ModeCommand,
       .startup = false,
       .index = 1,
       .title = "Zimbrel Template",
       .test_print = false,
       .bytes = {0x1B, 0x69, 0x55, 0x61, 0x00, 0x03}},
      {.mode = ModeCommand,
       .startup = false,
       .index = 2,
       .title = kRaster,
       .test_print = false,
       .bytes = {0x1B, 0x69, 0x55, 0x61, 0x00, 0x01}},
      {.mode = ModeFullcut,
       .startup = false,
       .index = 3,
       .title = "+0.5mm",
       .test_print = false,
       .bytes = {0x55, 0x0B, 0x03, 0x0E, 0x07}},
      {.mode = ModeLength,
       .startup = true,
       .index = 8,
       .title = "+4.0%",
       .test_print = false,
       .bytes = {0x55, 0x0B, 0x03, 0x0D, 0x00}},
      {.mode = ModeFullcut,
       .startup = false,
       .index = 4,
       .title = "+1.0mm",
       .test_print = true,
       .bytes = {0x54, 0x0D, 0x0E, 0x0E, 0x00}},
      {.mode = ModeHalfcut,
       .startup = false,
       .index = 1,
       .title = "-0.5mm",
       .test_print = true,
       .bytes = {0x54, 0x0E, 0xF9, 0xF9, 0x00}},
      {.mode = ModeLength,
       .startup = false,
       .index = 0,
       .title = "-4.0%",
       .test_print = true,
       .bytes = {0x54, 0x0C, 0xF8, 0x00}},
      {.mode = ModeLength,
       .startup = false,
       .index = 4,
       .title = "0.0%",
       .test_print = true,
       .bytes = {0x54, 0x0C, 0x00, 0x00}},
  };
  for (const Row& row : rows) {
    const auto value = EncodeEntry(row.mode, row.startup, row.index, row.title, kRaster);
    // Must come before *value is used, since reading an empty optional is undefined; a failure
    // here ends the test and leaves the later rows unchecked.
    ASSERT_TRUE(value) << "mode " << row.mode << " " << row.title;
    // The same value byte goes into either kind of command. Half cut index 1 encodes to -7, which
    // is F9, and its test print is 54 0E F9 F9 00.
    const auto command =
        row.test_print ? TestPrintCommand(row.mode, *value) : SetCommand(row.mode, *value);
    EXPECT_EQ(command, Expand(row.bytes)) << "mode " << row.mode << " " << row.title;
  }
}

// Decoding, spot checks of the edges.
TEST(DecodeValue, Edges) {
  // The value is an int so that the rows can be written as signed numbers; it is cast to int8_t
  // for the call, so it must stay within -128 to 127. A text of nullopt means that nothing can be
  // shown.
  struct Row {
    SettingMode mode;
    int value;
    std::optional<std::string> text;
  };
  // The three decodings differ in what they do with values outside the list. Power shows \"ON\"
  // for anything but 0, command mode has no text for 2 or -1, and the scaled settings show a
  // number for any byte: for the full cut 13 / 14 = 0.93 becomes \"+0.9mm\" and 127 / 14 = 9.07
  // becomes \"+9.1mm\".
  const Row rows[] = {
      {.mode = ModePower, .value = 0, .text = "OFF"},
      {.mode = ModePower, .value = 2, .text = "ON"},
      {.mode = ModePower, .value = -1, .text = "ON"},
      {.mode = ModePower, .value = -128, .text = "ON"},
      {.mode = ModeCommand, .value = 1, .text = std::string(kRaster)},
      {.mode = ModeCommand, .value = 2, .text = std::nullopt},
      {.mode = ModeCommand, .value = -1, .text = std::nullopt},
      {.mode = ModeLength, .value = -8, .text = "-4.0%"},  // byte F8
      {.mode = ModeLength, .value = 0, .text = "0.0%"},
      {.mode = ModeLength, .value = 1, .text = "+0.5%"},
      {.mode = ModeLength, .value = -1, .text = "-0.5%"},
      {.mode = ModeLength, .value = 127, .text = "+63.5%"},
      {.mode = ModeLength, .value = -128, .text = "-64.0%"},
      {.mode = ModeFullcut, .value = 0, .text = "0.0mm"},
      {.mode = ModeFullcut, .value = 3, .text = "+0.2mm"},
      {.mode = ModeFullcut, .value = -1, .text = "-0.1mm"},
      {.mode = ModeFullcut, .value = 13, .text = "+0.9mm"},
      {.mode = ModeFullcut, .value = 127, .text = "+9.1mm"},
      {.mode = ModeFullcut, .value = -128, .text = "-9.1mm"},
      {.mode = ModeHalfcut, .value = 3, .text = "+0.2mm"},
      {.mode = ModeHalfcut, .value = -14, .text = "-1.0mm"},
      {.mode = ModeBasicReset, .value = 0, .text = std::nullopt},
      {.mode = ModeCalibrationReset, .value = 0, .text = std::nullopt},
      {.mode = static_cast<SettingMode>(0), .value = 0, .text = std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecodeValue(row.mode, static_cast<std::int8_t>(row.value), kRaster), row.text)
        << "mode " << row.mode << " value " << row.value;
  }
}

// Reference texts made with integer arithmetic: tenths of the unit, rounded to nearest
// (no value of a signed byte lies on a tie for either scale).
std::string TenthsText(int tenths, std::string_view unit) {
  // The sign is written apart from the digits, because -5 / 10 is 0 in integer division and would
  // lose it: -5 tenths becomes \"-\", then \"0.5\". Zero gets no sign.
  std::string text = tenths > 0 ? "+" : tenths < 0 ? "-" : "";
  text += std::to_string(std::abs(tenths) / 10) + "." + std::to_string(std::abs(tenths) % 10);
  text += unit;
  return text;
}

// The expected text for any byte, worked out without the settings table or floating point, so that
// DecodeValue is not checked against its own method.
std::optional<std::string> ExpectedText(SettingMode mode, int v) {
  switch (mode) {
    case ModePower:
      return v == 0 ? "OFF" : "ON";
    case ModeCommand:
      if (v == 0)
        return "ESC/P";
      if (v == 1)
        return std::string(kRaster);
      if (v == 3)
        return "Zimbrel Template";
      // Command mode has no text for a value outside its list, unlike power, where each nonzero
      // byte reads as \"ON\".
      return std::nullopt;
    case ModeLength:
      return TenthsText(5 * v, "%");  // v × 0.5 % = 5v tenths
    case ModeFullcut:
    case ModeHalfcut: {
      // Adding half the divisor rounds to nearest: for 3, (60 + 14) / 28 = 2, so 0.2mm; for 13,
      // 274 / 28 = 9, so 0.9mm. The sign is put back afterwards because integer division cuts
      // toward zero and would round negative values differently. Even 1 gives 34 / 28 = 1, so no
      // nonzero value is shown as zero.
      const int tenths = (20 * std::abs(v) + 14) / 28;  // round(|v| × 10 / 14)
      return TenthsText(v < 0 ? -tenths : tenths, "mm");
    }
    default:
      return std::nullopt;
  }
}

// The window runs in the user's locale, whose numbers may have a decimal comma (de, tr):
// the value shown must still be its list's title. The locale is made for the test with
// glibc's localedef, since a system may have none generated.
TEST(DecodeValue, TheDecimalPointInALocaleWithADecimalComma) {
  const TempDir dir("lx4170-locale");
  const std::string command =
      "localedef -i de_DE -f UTF-8 " + (dir.path() / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
  // std::system returns a wait status, not an exit code, so it has to be taken apart with
  // WIFEXITED and WEXITSTATUS.
  const int made = std::system(command.c_str());
  // A shell that does not find localedef also ends with a nonzero code, so a system without the
  // tool skips the test instead of failing it.
  if (!WIFEXITED(made) || WEXITSTATUS(made) != 0) {
    GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 (Debian's package locales)";
  }
  // glibc looks for locales in LOCPATH when setlocale is called, so this has to be set first.
  setenv("LOCPATH", dir.path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  char probe[16];
  // Records how this locale really prints a decimal. Without it, a locale that kept the point
  // would let both decodings pass and prove nothing.
  std::snprintf(probe, sizeof probe, "%.1f", 2.0);
  const std::string comma = probe;
  // Both values are decoded while the comma locale is in force and only stored; 4 / 2 is 2.0 and
  // -7 / 14 is -0.5.
  const std::optional<std::string> length = DecodeValue(ModeLength, 4, kRaster);
  const std::optional<std::string> cut = DecodeValue(ModeFullcut, -7, kRaster);
  // The locale belongs to the whole process, so it is put back before the checks below: a failing
  // ASSERT returns at once and would otherwise leave the comma to the tests that follow.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  ASSERT_EQ(comma, "2,0") << "the locale has a decimal comma";
  EXPECT_EQ(length, "+2.0%");
  EXPECT_EQ(cut, "-0.5mm");
}

TEST(DecodeValue, EveryByteOfEverySetting) {
  for (SettingMode mode : kAllSettings) {
    const std::vector<std::string> titles = ChoiceTitles(mode, kRaster);
    for (int v = -128; v <= 127; ++v) {
      const auto text = DecodeValue(mode, static_cast<std::int8_t>(v), kRaster);
      // For values without a text both sides are nullopt, so this also checks that none is made up
      // for them.
      EXPECT_EQ(text, ExpectedText(mode, v)) << "mode " << mode << " value " << v;
      // Only the values of the list's entries give one of its titles, so that showing a
      // value selects the right entry or none.
      if (mode == ModeLength || mode == ModeFullcut || mode == ModeHalfcut) {
        // The stored byte is unsigned, so it is cast before the comparison: 0xF2 would otherwise
        // be 242 and never equal -14.
        const bool is_entry = std::any_of(std::begin(kEntries), std::end(kEntries), [&](auto& e) {
          return e.mode == mode && static_cast<std::int8_t>(e.value_byte) == v;
        });
        // The next check reads *text, and the scaled settings must have a text for each byte, so a
        // missing one ends the test here.
        ASSERT_TRUE(text);
        // Rounding must not give a neighbour an entry's title. For the cuts 6 / 14 shows
        // \"+0.4mm\" and 8 / 14 \"+0.6mm\", so \"+0.5mm\" belongs to 7 alone; a coarser format
        // would select an entry the printer does not hold.
        EXPECT_EQ(std::find(titles.begin(), titles.end(), *text) != titles.end(), is_entry)
            << "mode " << mode << " value " << v << " " << *text;
      }
    }
  }
}

TEST(PrinterReply, ValueIsByte30Signed) {
  struct Row {
    std::uint8_t byte;
    int value;
  };
  const Row rows[] = {{0x00, 0}, {0x0E, 14}, {0x7F, 127}, {0x80, -128}, {0xF8, -8}, {0xFF, -1}};
  for (const Row& row : rows) {
    PrinterReply reply;
    // The filler 0x55 reads as 85, which no row expects, so taking the value from a neighbouring
    // byte fails in each row.
    std::fill(reply.bytes.begin(), reply.bytes.end(), 0x55);
    reply.bytes[30] = row.byte;
    // int{} makes a failure print a number, since a signed byte would be streamed as a character.
    EXPECT_EQ(int{reply.Value()}, row.value) << "byte " << int{row.byte};
  }
}

TEST(PrinterReply, StatusBits) {
  // The three bytes that carry the status and the two answers drawn from them. The cover depends
  // on byte 9 alone; missing tape has two independent signs, bit 0 of byte 8 or a zero in byte 10,
  // and either is enough.
  struct Row {
    std::uint8_t byte8, byte9, byte10;
    bool cover_open, no_tape;
  };
  // Byte 10 is nonzero wherever the other bytes are tested, because a zero there would report no
  // tape and hide what byte 8 does. The masks 0xFE and 0xEF set all bits but the one that counts.
  const Row rows[] = {
      {.byte8 = 0x00, .byte9 = 0x00, .byte10 = 0x01, .cover_open = false, .no_tape = false},
      {.byte8 = 0x01,
       .byte9 = 0x00,
       .byte10 = 0x01,
       .cover_open = false,
       .no_tape = true},  // byte 8 bit 0
      {.byte8 = 0xFE,
       .byte9 = 0x00,
       .byte10 = 0xFF,
       .cover_open = false,
       .no_tape = false},  // every other bit of byte 8
      {.byte8 = 0x00,
       .byte9 = 0x00,
       .byte10 = 0x00,
       .cover_open = false,
       .no_tape = true},  // byte 10 zero
      {.byte8 = 0x00,
       .byte9 = 0x10,
       .byte10 = 0x01,
       .cover_open = true,
       .no_tape = false},  // byte 9 bit 4
      {.byte8 = 0x00,
       .byte9 = 0xEF,
       .byte10 = 0x01,
       .cover_open = false,
       .no_tape = false},  // every other bit of byte 9
      {.byte8 = 0x01, .byte9 = 0x10, .byte10 = 0x00, .cover_open = true, .no_tape = true},
  };
  for (const Row& row : rows) {
    PrinterReply reply;
    // Neighbours set to every bit, so reading the wrong byte shows.
    std::fill(reply.bytes.begin(), reply.bytes.end(), 0xFF);
    // These three writes have to follow the fill, which covers the whole reply.
    reply.bytes[8] = row.byte8;
    reply.bytes[9] = row.byte9;
    reply.bytes[10] = row.byte10;
    EXPECT_EQ(reply.CoverOpen(), row.cover_open)
        << int{row.byte8} << " " << int{row.byte9} << " " << int{row.byte10};
    EXPECT_EQ(reply.NoTape(), row.no_tape)
        << int{row.byte8} << " " << int{row.byte9} << " " << int{row.byte10};
  }
  const PrinterReply zeroed;  // a fresh reply is zero-filled: byte 10 says no tape
  // A reply that was never filled in therefore does not pass for a printer with tape loaded. Its
  // Value(), however, is 0, which is also a real setting value, so the value alone cannot tell
  // whether a reply arrived.
  EXPECT_FALSE(zeroed.CoverOpen());
  EXPECT_TRUE(zeroed.NoTape());
  EXPECT_EQ(zeroed.Value(), 0);
}

}  // namespace
}  // namespace lx4170
