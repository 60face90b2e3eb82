// SPDX-License-Identifier: MIT

#include "settings/command_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace lx4170 {
namespace {

// A localized raster title that is not the key itself, so a hard-coded "Raster" shows.
constexpr std::string_view kRaster = "Rastergrafik";

// In a command pattern, V stands for the value byte.
constexpr int V = -1;

std::vector<std::uint8_t> Expand(std::initializer_list<int> pattern, std::int8_t value = 0) {
  std::vector<std::uint8_t> bytes;
  for (int b : pattern) {
    bytes.push_back(b == V ? static_cast<std::uint8_t>(value) : static_cast<std::uint8_t>(b));
  }
  return bytes;
}

std::vector<std::uint8_t> ToVector(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

struct CommandRow {
  SettingMode mode;
  std::initializer_list<int> pattern;
};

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
  const CommandRow rows[] = {
      {ModePower, {0x1B, 0x69, 0x55, 0x70, 0x01}}, {ModeCommand, {0x1B, 0x69, 0x55, 0x61, 0x01}},
      {ModeLength, {0x55, 0x0B, 0x04, 0x0D}},      {ModeFullcut, {0x55, 0x0B, 0x04, 0x0E}},
      {ModeHalfcut, {0x55, 0x0B, 0x04, 0x0F}},
  };
  for (const CommandRow& row : rows) {
    EXPECT_EQ(GetCommand(row.mode), Expand(row.pattern)) << "mode " << row.mode;
  }
  for (SettingMode mode : kNotSettings) {
    EXPECT_EQ(GetCommand(mode), std::nullopt) << "mode " << mode;
  }
}

TEST(CommandSet, SetCommandsCarryEveryValueByte) {
  const CommandRow rows[] = {
      {ModePower, {0x1B, 0x69, 0x55, 0x70, 0x00, V}},
      {ModeCommand, {0x1B, 0x69, 0x55, 0x61, 0x00, V}},
      {ModeLength, {0x55, 0x0B, 0x03, 0x0D, V}},
      {ModeFullcut, {0x55, 0x0B, 0x03, 0x0E, V}},
      {ModeHalfcut, {0x55, 0x0B, 0x03, 0x0F, V}},
  };
  for (const CommandRow& row : rows) {
    for (int v = -128; v <= 127; ++v) {
      const auto value = static_cast<std::int8_t>(v);
      EXPECT_EQ(SetCommand(row.mode, value), Expand(row.pattern, value))
          << "mode " << row.mode << " value " << v;
    }
  }
  for (SettingMode mode : kNotSettings) {
    EXPECT_EQ(SetCommand(mode, 0), std::nullopt) << "mode " << mode;
  }
}

TEST(CommandSet, TestPrintCommandsCarryEveryValueByte) {
  const CommandRow rows[] = {
      {ModeLength, {0x54, 0x0C, V, 0x00}},
      {ModeFullcut, {0x54, 0x0D, V, V, 0x00}},
      {ModeHalfcut, {0x54, 0x0E, V, V, 0x00}},
  };
  for (const CommandRow& row : rows) {
    for (int v = -128; v <= 127; ++v) {
      const auto value = static_cast<std::int8_t>(v);
      EXPECT_EQ(TestPrintCommand(row.mode, value), Expand(row.pattern, value))
          << "mode " << row.mode << " value " << v;
    }
  }
  for (SettingMode mode : {ModePower, ModeCommand}) {
    EXPECT_EQ(TestPrintCommand(mode, 0), std::nullopt) << "mode " << mode;
  }
  for (SettingMode mode : kNotSettings) {
    EXPECT_EQ(TestPrintCommand(mode, 0), std::nullopt) << "mode " << mode;
  }
}

TEST(CommandSet, TransportCommands) {
  EXPECT_EQ(ToVector(kStatusRequestCommand), Expand({0x1B, 0x69, 0x53}));
  ASSERT_EQ(kOpeningCommands.size(), 2u);
  EXPECT_EQ(ToVector(kOpeningCommands[0]), Expand({0x1B, 0x40}));
  EXPECT_EQ(ToVector(kOpeningCommands[1]), Expand({0x1B, 0x69, 0x61, 0x01}));
}

TEST(CommandSet, ResetMembersInWriteOrder) {
  const auto members = [](SettingMode mode) {
    const auto span = ResetMembers(mode);
    return std::vector<SettingMode>(span.begin(), span.end());
  };
  EXPECT_EQ(members(ModeBasicReset), (std::vector<SettingMode>{ModePower, ModeCommand}));
  EXPECT_EQ(members(ModeCalibrationReset),
            (std::vector<SettingMode>{ModeLength, ModeFullcut, ModeHalfcut}));
  for (SettingMode mode : kAllSettings) {
    EXPECT_TRUE(members(mode).empty()) << "mode " << mode;
  }
  EXPECT_TRUE(members(static_cast<SettingMode>(0)).empty());
  EXPECT_TRUE(members(static_cast<SettingMode>(8)).empty());
}

struct EntryRow {
  SettingMode mode;
  int index;
  std::string_view title;
  std::uint8_t value_byte;
};

// Every entry of every choice list, in list order; the text shown for the value is the
// entry's title.
const EntryRow kEntries[] = {
    {ModePower, 0, "OFF", 0x00},      {ModePower, 1, "ON", 0x01},
    {ModeCommand, 0, "ESC/P", 0x00},  {ModeCommand, 1, "Zimbrel Template", 0x03},
    {ModeCommand, 2, kRaster, 0x01},  {ModeLength, 0, "-4.0%", 0xF8},
    {ModeLength, 1, "-3.0%", 0xFA},   {ModeLength, 2, "-2.0%", 0xFC},
    {ModeLength, 3, "-1.0%", 0xFE},   {ModeLength, 4, "0.0%", 0x00},
    {ModeLength, 5, "+1.0%", 0x02},   {ModeLength, 6, "+2.0%", 0x04},
    {ModeLength, 7, "+3.0%", 0x06},   {ModeLength, 8, "+4.0%", 0x08},
    {ModeFullcut, 0, "-1.0mm", 0xF2}, {ModeFullcut, 1, "-0.5mm", 0xF9},
    {ModeFullcut, 2, "0.0mm", 0x00},  {ModeFullcut, 3, "+0.5mm", 0x07},
    {ModeFullcut, 4, "+1.0mm", 0x0E}, {ModeHalfcut, 0, "-1.0mm", 0xF2},
    {ModeHalfcut, 1, "-0.5mm", 0xF9}, {ModeHalfcut, 2, "0.0mm", 0x00},
    {ModeHalfcut, 3, "+0.5mm", 0x07}, {ModeHalfcut, 4, "+1.0mm", 0x0E},
};

TEST(ChoiceLists, TitlesInListOrder) {
  for (SettingMode mode : kAllSettings) {
    std::vector<std::string> expected;
    for (const EntryRow& row : kEntries) {
      if (row.mode == mode) {
        expected.emplace_back(row.title);
      }
    }
    EXPECT_EQ(ChoiceTitles(mode, kRaster), expected) << "mode " << mode;
  }
  EXPECT_EQ(ChoiceTitles(ModeCommand, "Raster")[2], "Raster");
  for (SettingMode mode : kNotSettings) {
    EXPECT_TRUE(ChoiceTitles(mode, kRaster).empty()) << "mode " << mode;
  }
}

TEST(ChoiceLists, EveryEntryEncodesAndDecodesBack) {
  for (const EntryRow& row : kEntries) {
    const auto value = static_cast<std::int8_t>(row.value_byte);
    EXPECT_EQ(EncodeEntry(row.mode, false, row.index, row.title, kRaster), value)
        << "mode " << row.mode << " " << row.title;
    EXPECT_EQ(DecodeValue(row.mode, value, kRaster), std::string(row.title))
        << "mode " << row.mode << " value " << int{value};
  }
}

TEST(ChoiceLists, StartupEncodesZeroWhateverIsSelected) {
  for (SettingMode mode : kAllSettings) {
    for (int index : {-1, 0, 1, 4, 8, 99}) {
      for (std::string_view title : {"", "ON", "Zimbrel Template", "+4.0%", "junk"}) {
        EXPECT_EQ(EncodeEntry(mode, true, index, title, kRaster), 0)
            << "mode " << mode << " index " << index << " " << title;
      }
    }
  }
}

TEST(ChoiceLists, TitleModesEncodeByTitleOnly) {
  struct Row {
    SettingMode mode;
    int index;
    std::string_view title;
    std::string_view raster_text;
    int value;
  };
  const Row rows[] = {
      {ModePower, 0, "ON", kRaster, 1},  // the index plays no part
      {ModePower, 1, "OFF", kRaster, 0},
      {ModePower, -1, "", kRaster, 0},  // nothing selected
      {ModePower, 1, "on", kRaster, 0},
      {ModePower, 1, "ON ", kRaster, 0},
      {ModeCommand, 2, "ESC/P", kRaster, 0},
      {ModeCommand, 0, "Zimbrel Template", kRaster, 3},
      {ModeCommand, 1, kRaster, kRaster, 1},
      {ModeCommand, 2, "Raster", kRaster, 0},  // the key, not the localized text
      {ModeCommand, 2, "Raster", "Raster", 1},
      {ModeCommand, -1, "", kRaster, 0},
      {ModeCommand, -1, "", "", 0},  // an empty title never matches an empty raster text
      {ModeCommand, 0, "junk", kRaster, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EncodeEntry(row.mode, false, row.index, row.title, row.raster_text), row.value)
        << "mode " << row.mode << " " << row.title;
  }
}

TEST(ChoiceLists, IndexModesRefuseAnIndexOutsideTheList) {
  struct Row {
    SettingMode mode;
    int index;
    std::optional<std::int8_t> value;
  };
  const Row rows[] = {
      {ModeLength, -1, std::nullopt},
      {ModeLength, 9, std::nullopt},
      {ModeLength, INT_MIN, std::nullopt},
      {ModeLength, INT_MAX, std::nullopt},
      {ModeFullcut, -1, std::nullopt},
      {ModeFullcut, 5, std::nullopt},
      {ModeHalfcut, -1, std::nullopt},
      {ModeHalfcut, 5, std::nullopt},
      {ModeLength, 8, 8},  // the title plays no part
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EncodeEntry(row.mode, false, row.index, "-4.0%", kRaster), row.value)
        << "mode " << row.mode << " index " << row.index;
  }
}

TEST(ChoiceLists, ModesWithoutAListEncodeNothing) {
  for (SettingMode mode : kNotSettings) {
    for (bool startup : {false, true}) {
      EXPECT_EQ(EncodeEntry(mode, startup, 0, "OFF", kRaster), std::nullopt) << "mode " << mode;
    }
  }
}

// The selected entry, encoded and built into the command that goes on the wire.
TEST(ChoiceLists, SelectedEntriesOnTheWire) {
  struct Row {
    SettingMode mode;
    bool startup;
    int index;
    std::string_view title;
    bool test_print;
    std::initializer_list<int> bytes;
  };
  const Row rows[] = {
      {ModePower, false, 1, "ON", false, {0x1B, 0x69, 0x55, 0x70, 0x00, 0x01}},
      {ModePower, false, 0, "OFF", false, {0x1B, 0x69, 0x55, 0x70, 0x00, 0x00}},
      {ModePower, true, 1, "ON", false, {0x1B, 0x69, 0x55, 0x70, 0x00, 0x00}},
      {ModeCommand, false, 1, "Zimbrel Template", false, {0x1B, 0x69, 0x55, 0x61, 0x00, 0x03}},
      {ModeCommand, false, 2, kRaster, false, {0x1B, 0x69, 0x55, 0x61, 0x00, 0x01}},
      {ModeFullcut, false, 3, "+0.5mm", false, {0x55, 0x0B, 0x03, 0x0E, 0x07}},
      {ModeLength, true, 8, "+4.0%", false, {0x55, 0x0B, 0x03, 0x0D, 0x00}},
      {ModeFullcut, false, 4, "+1.0mm", true, {0x54, 0x0D, 0x0E, 0x0E, 0x00}},
      {ModeHalfcut, false, 1, "-0.5mm", true, {0x54, 0x0E, 0xF9, 0xF9, 0x00}},
      {ModeLength, false, 0, "-4.0%", true, {0x54, 0x0C, 0xF8, 0x00}},
      {ModeLength, false, 4, "0.0%", true, {0x54, 0x0C, 0x00, 0x00}},
  };
  for (const Row& row : rows) {
    const auto value = EncodeEntry(row.mode, row.startup, row.index, row.title, kRaster);
    ASSERT_TRUE(value) << "mode " << row.mode << " " << row.title;
    const auto command =
        row.test_print ? TestPrintCommand(row.mode, *value) : SetCommand(row.mode, *value);
    EXPECT_EQ(command, Expand(row.bytes)) << "mode " << row.mode << " " << row.title;
  }
}

// Decoding, spot checks of the edges.
TEST(DecodeValue, Edges) {
  struct Row {
    SettingMode mode;
    int value;
    std::optional<std::string> text;
  };
  const Row rows[] = {
      {ModePower, 0, "OFF"},
      {ModePower, 2, "ON"},
      {ModePower, -1, "ON"},
      {ModePower, -128, "ON"},
      {ModeCommand, 1, std::string(kRaster)},
      {ModeCommand, 2, std::nullopt},
      {ModeCommand, -1, std::nullopt},
      {ModeLength, -8, "-4.0%"},  // byte F8
      {ModeLength, 0, "0.0%"},
      {ModeLength, 1, "+0.5%"},
      {ModeLength, -1, "-0.5%"},
      {ModeLength, 127, "+63.5%"},
      {ModeLength, -128, "-64.0%"},
      {ModeFullcut, 0, "0.0mm"},
      {ModeFullcut, 3, "+0.2mm"},
      {ModeFullcut, -1, "-0.1mm"},
      {ModeFullcut, 13, "+0.9mm"},
      {ModeFullcut, 127, "+9.1mm"},
      {ModeFullcut, -128, "-9.1mm"},
      {ModeHalfcut, 3, "+0.2mm"},
      {ModeHalfcut, -14, "-1.0mm"},
      {ModeBasicReset, 0, std::nullopt},
      {ModeCalibrationReset, 0, std::nullopt},
      {static_cast<SettingMode>(0), 0, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecodeValue(row.mode, static_cast<std::int8_t>(row.value), kRaster), row.text)
        << "mode " << row.mode << " value " << row.value;
  }
}

// Reference texts made with integer arithmetic: tenths of the unit, rounded to nearest
// (no value of a signed byte lies on a tie for either scale).
std::string TenthsText(int tenths, std::string_view unit) {
  std::string text = tenths > 0 ? "+" : tenths < 0 ? "-" : "";
  text += std::to_string(std::abs(tenths) / 10) + "." + std::to_string(std::abs(tenths) % 10);
  text += unit;
  return text;
}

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
      return std::nullopt;
    case ModeLength:
      return TenthsText(5 * v, "%");  // v × 0.5 % = 5v tenths
    case ModeFullcut:
    case ModeHalfcut: {
      const int tenths = (20 * std::abs(v) + 14) / 28;  // round(|v| × 10 / 14)
      return TenthsText(v < 0 ? -tenths : tenths, "mm");
    }
    default:
      return std::nullopt;
  }
}

TEST(DecodeValue, EveryByteOfEverySetting) {
  for (SettingMode mode : kAllSettings) {
    const std::vector<std::string> titles = ChoiceTitles(mode, kRaster);
    for (int v = -128; v <= 127; ++v) {
      const auto text = DecodeValue(mode, static_cast<std::int8_t>(v), kRaster);
      EXPECT_EQ(text, ExpectedText(mode, v)) << "mode " << mode << " value " << v;
      // Only the values of the list's entries give one of its titles, so that showing a
      // value selects the right entry or none.
      if (mode == ModeLength || mode == ModeFullcut || mode == ModeHalfcut) {
        const bool is_entry = std::any_of(std::begin(kEntries), std::end(kEntries), [&](auto& e) {
          return e.mode == mode && static_cast<std::int8_t>(e.value_byte) == v;
        });
        ASSERT_TRUE(text);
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
    std::fill(reply.bytes.begin(), reply.bytes.end(), 0x55);
    reply.bytes[30] = row.byte;
    EXPECT_EQ(int{reply.Value()}, row.value) << "byte " << int{row.byte};
  }
}

TEST(PrinterReply, StatusBits) {
  struct Row {
    std::uint8_t byte8, byte9, byte10;
    bool cover_open, no_tape;
  };
  const Row rows[] = {
      {0x00, 0x00, 0x01, false, false}, {0x01, 0x00, 0x01, false, true},  // byte 8 bit 0
      {0xFE, 0x00, 0xFF, false, false},  // every other bit of byte 8
      {0x00, 0x00, 0x00, false, true},   // byte 10 zero
      {0x00, 0x10, 0x01, true, false},   // byte 9 bit 4
      {0x00, 0xEF, 0x01, false, false},  // every other bit of byte 9
      {0x01, 0x10, 0x00, true, true},
  };
  for (const Row& row : rows) {
    PrinterReply reply;
    // Neighbours set to every bit, so reading the wrong byte shows.
    std::fill(reply.bytes.begin(), reply.bytes.end(), 0xFF);
    reply.bytes[8] = row.byte8;
    reply.bytes[9] = row.byte9;
    reply.bytes[10] = row.byte10;
    EXPECT_EQ(reply.CoverOpen(), row.cover_open)
        << int{row.byte8} << " " << int{row.byte9} << " " << int{row.byte10};
    EXPECT_EQ(reply.NoTape(), row.no_tape)
        << int{row.byte8} << " " << int{row.byte9} << " " << int{row.byte10};
  }
  const PrinterReply zeroed;  // a fresh reply is zero-filled: byte 10 says no tape
  EXPECT_FALSE(zeroed.CoverOpen());
  EXPECT_TRUE(zeroed.NoTape());
  EXPECT_EQ(zeroed.Value(), 0);
}

}  // namespace
}  // namespace lx4170
