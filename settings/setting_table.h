// SPDX-License-Identifier: MIT

#pragma once

// The five settings the printer stores, one row each: their names in every place that
// names them, the keys of their texts, their choice lists with the wire value of each
// entry, how a value read back is shown, and the bytes that read, write and test-print
// them. Everything else that concerns one setting reads it from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "settings/command_set.h"

namespace lx4170 {

// A command: fixed head bytes, the value byte repeated `values` times, fixed tail bytes.
struct CommandShape {
  std::span<const std::uint8_t> head;
  int values = 0;
  std::span<const std::uint8_t> tail;
};

// One entry of a choice list and its wire value.
struct Choice {
  std::string_view title;  // unused when `raster`
  bool raster = false;     // the title is the localized text of kRasterKey
  std::int8_t value = 0;
};

enum class Encoding {
  kByTitle,  // the title of the selected entry names the value
  kByIndex,  // the position of the selected entry names the value
};

enum class Decoding {
  kZeroOrNot,  // 0 shows the entry of value 0, anything else the entry of value 1
  kListed,     // the entry with that value; other values have no text
  kScaled,     // value / divisor with one decimal, "+" above zero, then the unit
};

// Strings-table keys of the alerts of a write, a read-back and a test print.
struct AlertKeys {
  std::string_view setError;
  std::string_view getError;
  std::string_view mismatch;
};

// Strings-table keys of the two labels in a setting's box.
struct LabelKeys {
  std::string_view current;
  std::string_view settings;
};

struct TestPrintShape {
  CommandShape command;
  std::string_view logName;  // the log line "CUsbCom:TestPrint:<logName>:(value)"
  bool logDecimal;           // the value in that line with one decimal
};

struct SettingRow {
  SettingMode mode;
  std::string_view name;      // in profiles, on the command line and in its JSON
  std::string_view stateKey;  // in the virtual printer's state file
  // The first part of the object names of the setting's controls in the window
  // ("length": lengthBox, lengthCurrentValue, lengthSettingsPopUp, lengthApplyButton, ...).
  std::string_view control;
  std::string_view boxKey;       // the title of its box in the window
  LabelKeys labels;              // the labels in that box
  std::string_view progressKey;  // the progress message of its Apply command
  bool logsApply;                // its Apply command writes the "Action:" log line
  AlertKeys alerts;
  std::span<const Choice> choices;  // in list order
  Encoding encoding;
  Decoding decoding;
  float divisor = 0;      // kScaled only
  std::string_view unit;  // kScaled only
  CommandShape get;
  CommandShape set;
  std::optional<TestPrintShape> testPrint;
};

namespace setting_parts {

inline constexpr std::uint8_t kPowerGet[] = {0x1B, 0x69, 0x55, 0x70, 0x01};    // ESC i U p 01
inline constexpr std::uint8_t kPowerSet[] = {0x1B, 0x69, 0x55, 0x70, 0x00};    // ESC i U p 00 v
inline constexpr std::uint8_t kCommandGet[] = {0x1B, 0x69, 0x55, 0x61, 0x01};  // ESC i U a 01
inline constexpr std::uint8_t kCommandSet[] = {0x1B, 0x69, 0x55, 0x61, 0x00};  // ESC i U a 00 v
inline constexpr std::uint8_t kLengthGet[] = {0x55, 0x0B, 0x04, 0x0D};         // U 0B 04 0D
inline constexpr std::uint8_t kLengthSet[] = {0x55, 0x0B, 0x03, 0x0D};         // U 0B 03 0D v
inline constexpr std::uint8_t kFullcutGet[] = {0x55, 0x0B, 0x04, 0x0E};
inline constexpr std::uint8_t kFullcutSet[] = {0x55, 0x0B, 0x03, 0x0E};
inline constexpr std::uint8_t kHalfcutGet[] = {0x55, 0x0B, 0x04, 0x0F};
inline constexpr std::uint8_t kHalfcutSet[] = {0x55, 0x0B, 0x03, 0x0F};
inline constexpr std::uint8_t kLengthTest[] = {0x54, 0x0C};   // T 0C v 00
inline constexpr std::uint8_t kFullcutTest[] = {0x54, 0x0D};  // T 0D v v 00
inline constexpr std::uint8_t kHalfcutTest[] = {0x54, 0x0E};  // T 0E v v 00
inline constexpr std::uint8_t kTestTail[] = {0x00};

inline constexpr Choice kPowerChoices[] = {{"OFF", false, 0}, {"ON", false, 1}};
inline constexpr Choice kCommandChoices[] = {
    {"ESC/P", false, 0}, {"Zimbrel Template", false, 3}, {{}, true, 1}};
inline constexpr Choice kLengthChoices[] = {
    {"-4.0%", false, -8}, {"-3.0%", false, -6}, {"-2.0%", false, -4},
    {"-1.0%", false, -2}, {"0.0%", false, 0},   {"+1.0%", false, 2},
    {"+2.0%", false, 4},  {"+3.0%", false, 6},  {"+4.0%", false, 8}};
inline constexpr Choice kCutChoices[] = {{"-1.0mm", false, -14},
                                         {"-0.5mm", false, -7},
                                         {"0.0mm", false, 0},
                                         {"+0.5mm", false, 7},
                                         {"+1.0mm", false, 14}};

inline constexpr LabelKeys kLabels{"CurrentSetting", "Settings"};
inline constexpr LabelKeys kCommandLabels{"CurrentCommandSettings", "CommandSettings"};

}  // namespace setting_parts

// In the order of their modes, which is also the window's order and the order in which
// a profile is applied.
inline constexpr std::array<SettingRow, 5> kSettingTable{{
    {.mode = ModePower,
     .name = "power",
     .stateKey = "power",
     .control = "power",
     .boxKey = "PowerBoxName",
     .labels = setting_parts::kLabels,
     .progressKey = "PowerOnProgress",
     .logsApply = true,
     .alerts = AlertKeys{"PowerSettingSetCommandError", "PowerSettingGetCommandError",
                         "PowerSettingMatchingError"},
     .choices = setting_parts::kPowerChoices,
     .encoding = Encoding::kByTitle,
     .decoding = Decoding::kZeroOrNot,
     .divisor = 0,
     .unit = {},
     .get = {setting_parts::kPowerGet, 0, {}},
     .set = {setting_parts::kPowerSet, 1, {}},
     .testPrint = std::nullopt},
    {.mode = ModeCommand,
     .name = "command-mode",
     .stateKey = "command_mode",
     .control = "command",
     .boxKey = "CommandBoxName",
     .labels = setting_parts::kCommandLabels,
     .progressKey = "CommandProgress",
     .logsApply = true,
     .alerts = AlertKeys{"CommandSettingSetCommandError", "CommandSettingGetCommandError",
                         "CommandSettingMatchingError"},
     .choices = setting_parts::kCommandChoices,
     .encoding = Encoding::kByTitle,
     .decoding = Decoding::kListed,
     .divisor = 0,
     .unit = {},
     .get = {setting_parts::kCommandGet, 0, {}},
     .set = {setting_parts::kCommandSet, 1, {}},
     .testPrint = std::nullopt},
    {.mode = ModeLength,
     .name = "length",
     .stateKey = "length",
     .control = "length",
     .boxKey = "LengthBoxName",
     .labels = setting_parts::kLabels,
     .progressKey = "LengthProgress",
     .logsApply = false,
     .alerts = AlertKeys{"LengthSettingSetCommandError", "LengthSettingGetCommandError",
                         "LengthSettingMatchingError"},
     .choices = setting_parts::kLengthChoices,
     .encoding = Encoding::kByIndex,
     .decoding = Decoding::kScaled,
     .divisor = 2.0f,
     .unit = "%",
     .get = {setting_parts::kLengthGet, 0, {}},
     .set = {setting_parts::kLengthSet, 1, {}},
     .testPrint =
         TestPrintShape{
             {setting_parts::kLengthTest, 1, setting_parts::kTestTail}, "LengthAdjustment", false}},
    {.mode = ModeFullcut,
     .name = "full-cut",
     .stateKey = "full_cut",
     .control = "fullcut",
     .boxKey = "FullcutBoxName",
     .labels = setting_parts::kLabels,
     .progressKey = "FullcutProgress",
     .logsApply = true,
     .alerts = AlertKeys{"FullcutSettingSetCommandError", "FullcutSettingGetCommandError",
                         "FullcutSettingMatchingError"},
     .choices = setting_parts::kCutChoices,
     .encoding = Encoding::kByIndex,
     .decoding = Decoding::kScaled,
     .divisor = 14.0f,
     .unit = "mm",
     .get = {setting_parts::kFullcutGet, 0, {}},
     .set = {setting_parts::kFullcutSet, 1, {}},
     .testPrint = TestPrintShape{{setting_parts::kFullcutTest, 2, setting_parts::kTestTail},
                                 "FullcutAdjustment",
                                 true}},
    // The half-cut mismatch key is spelt "Hulfcut" in the strings table.
    {.mode = ModeHalfcut,
     .name = "half-cut",
     .stateKey = "half_cut",
     .control = "halfcut",
     .boxKey = "HalfcutBoxName",
     .labels = setting_parts::kLabels,
     .progressKey = "HalfcutProgress",
     .logsApply = true,
     .alerts = AlertKeys{"HalfcutSettingSetCommandError", "HalfcutSettingGetCommandError",
                         "HulfcutSettingMatchingError"},
     .choices = setting_parts::kCutChoices,
     .encoding = Encoding::kByIndex,
     .decoding = Decoding::kScaled,
     .divisor = 14.0f,
     .unit = "mm",
     .get = {setting_parts::kHalfcutGet, 0, {}},
     .set = {setting_parts::kHalfcutSet, 1, {}},
     .testPrint = TestPrintShape{{setting_parts::kHalfcutTest, 2, setting_parts::kTestTail},
                                 "HalfcutAdjustment",
                                 true}},
}};

// The row of `mode`; none for the group resets and unknown modes.
constexpr const SettingRow* FindSetting(SettingMode mode) {
  for (const SettingRow& row : kSettingTable) {
    if (row.mode == mode) {
      return &row;
    }
  }
  return nullptr;
}

// The position of a setting's row in the table (its mode − 1); none for other modes.
constexpr std::optional<std::size_t> SettingSlot(SettingMode mode) {
  const SettingRow* row = FindSetting(mode);
  return row ? std::optional<std::size_t>(static_cast<std::size_t>(row - kSettingTable.data()))
             : std::nullopt;
}

// The entry a choice list shows until a value is read: the one of value 0, which is also
// what a write at start-up and a group reset store.
constexpr int DefaultIndex(const SettingRow& row) {
  for (std::size_t i = 0; i < row.choices.size(); ++i) {
    if (row.choices[i].value == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace lx4170
