// SPDX-License-Identifier: MIT

#include "settings/command_set.h"

#include <charconv>

namespace lx4170 {
namespace {

// A command: fixed head bytes, the value byte repeated `values` times, fixed tail bytes.
struct CommandShape {
  std::span<const std::uint8_t> head;
  int values = 0;
  std::span<const std::uint8_t> tail;
};

// One entry of a choice list and its wire value.
struct Choice {
  std::string_view title;  // unused when `raster`
  bool raster;             // the title is the localized text of kRasterKey
  std::int8_t value;
};

enum class Encoding {
  kNone,     // no choice list
  kByTitle,  // the title of the selected entry names the value
  kByIndex,  // the position of the selected entry names the value
};

enum class Decoding {
  kNone,
  kZeroOrNot,  // 0 shows the entry of value 0, anything else the entry of value 1
  kListed,     // the entry with that value; other values have no text
  kScaled,     // value / divisor with one decimal, "+" above zero, then the unit
};

struct ModeRow {
  SettingMode mode;
  std::optional<CommandShape> get;
  std::optional<CommandShape> set;
  std::optional<CommandShape> test_print;
  std::span<const Choice> choices;
  Encoding encoding;
  Decoding decoding;
  float divisor;          // kScaled only
  std::string_view unit;  // kScaled only
  std::span<const SettingMode> members;
};

constexpr std::uint8_t kPowerGet[] = {0x1B, 0x69, 0x55, 0x70, 0x01};    // ESC i U p 01
constexpr std::uint8_t kPowerSet[] = {0x1B, 0x69, 0x55, 0x70, 0x00};    // ESC i U p 00 v
constexpr std::uint8_t kCommandGet[] = {0x1B, 0x69, 0x55, 0x61, 0x01};  // ESC i U a 01
constexpr std::uint8_t kCommandSet[] = {0x1B, 0x69, 0x55, 0x61, 0x00};  // ESC i U a 00 v
constexpr std::uint8_t kLengthGet[] = {0x55, 0x0B, 0x04, 0x0D};         // U 0B 04 0D
constexpr std::uint8_t kLengthSet[] = {0x55, 0x0B, 0x03, 0x0D};         // U 0B 03 0D v
constexpr std::uint8_t kFullcutGet[] = {0x55, 0x0B, 0x04, 0x0E};
constexpr std::uint8_t kFullcutSet[] = {0x55, 0x0B, 0x03, 0x0E};
constexpr std::uint8_t kHalfcutGet[] = {0x55, 0x0B, 0x04, 0x0F};
constexpr std::uint8_t kHalfcutSet[] = {0x55, 0x0B, 0x03, 0x0F};
constexpr std::uint8_t kLengthTest[] = {0x54, 0x0C};   // T 0C v 00
constexpr std::uint8_t kFullcutTest[] = {0x54, 0x0D};  // T 0D v v 00
constexpr std::uint8_t kHalfcutTest[] = {0x54, 0x0E};  // T 0E v v 00
constexpr std::uint8_t kTestTail[] = {0x00};

constexpr Choice kPowerChoices[] = {{"OFF", false, 0}, {"ON", false, 1}};
constexpr Choice kCommandChoices[] = {
    {"ESC/P", false, 0}, {"Zimbrel Template", false, 3}, {{}, true, 1}};
constexpr Choice kLengthChoices[] = {
    {"-4.0%", false, -8}, {"-3.0%", false, -6}, {"-2.0%", false, -4},
    {"-1.0%", false, -2}, {"0.0%", false, 0},   {"+1.0%", false, 2},
    {"+2.0%", false, 4},  {"+3.0%", false, 6},  {"+4.0%", false, 8}};
constexpr Choice kCutChoices[] = {{"-1.0mm", false, -14},
                                  {"-0.5mm", false, -7},
                                  {"0.0mm", false, 0},
                                  {"+0.5mm", false, 7},
                                  {"+1.0mm", false, 14}};

constexpr SettingMode kBasicMembers[] = {ModePower, ModeCommand};
constexpr SettingMode kCalibrationMembers[] = {ModeLength, ModeFullcut, ModeHalfcut};

constexpr CommandShape Get(std::span<const std::uint8_t> head) {
  return {head, 0, {}};
}
constexpr CommandShape Set(std::span<const std::uint8_t> head) {
  return {head, 1, {}};
}

const ModeRow kModes[] = {
    {ModePower,
     Get(kPowerGet),
     Set(kPowerSet),
     std::nullopt,
     kPowerChoices,
     Encoding::kByTitle,
     Decoding::kZeroOrNot,
     0,
     {},
     {}},
    {ModeCommand,
     Get(kCommandGet),
     Set(kCommandSet),
     std::nullopt,
     kCommandChoices,
     Encoding::kByTitle,
     Decoding::kListed,
     0,
     {},
     {}},
    {ModeLength,
     Get(kLengthGet),
     Set(kLengthSet),
     CommandShape{kLengthTest, 1, kTestTail},
     kLengthChoices,
     Encoding::kByIndex,
     Decoding::kScaled,
     2.0f,
     "%",
     {}},
    {ModeFullcut,
     Get(kFullcutGet),
     Set(kFullcutSet),
     CommandShape{kFullcutTest, 2, kTestTail},
     kCutChoices,
     Encoding::kByIndex,
     Decoding::kScaled,
     14.0f,
     "mm",
     {}},
    {ModeHalfcut,
     Get(kHalfcutGet),
     Set(kHalfcutSet),
     CommandShape{kHalfcutTest, 2, kTestTail},
     kCutChoices,
     Encoding::kByIndex,
     Decoding::kScaled,
     14.0f,
     "mm",
     {}},
    {ModeBasicReset,
     std::nullopt,
     std::nullopt,
     std::nullopt,
     {},
     Encoding::kNone,
     Decoding::kNone,
     0,
     {},
     kBasicMembers},
    {ModeCalibrationReset,
     std::nullopt,
     std::nullopt,
     std::nullopt,
     {},
     Encoding::kNone,
     Decoding::kNone,
     0,
     {},
     kCalibrationMembers},
};

const ModeRow* FindRow(SettingMode mode) {
  for (const ModeRow& row : kModes) {
    if (row.mode == mode) {
      return &row;
    }
  }
  return nullptr;
}

std::optional<std::vector<std::uint8_t>> Build(const std::optional<CommandShape>& shape,
                                               std::int8_t value) {
  if (!shape) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(shape->head.begin(), shape->head.end());
  bytes.insert(bytes.end(), static_cast<std::size_t>(shape->values),
               static_cast<std::uint8_t>(value));
  bytes.insert(bytes.end(), shape->tail.begin(), shape->tail.end());
  return bytes;
}

std::string_view TitleOf(const Choice& choice, std::string_view raster_text) {
  return choice.raster ? raster_text : choice.title;
}

std::optional<std::string> TitleForValue(const ModeRow& row, std::int8_t value,
                                         std::string_view raster_text) {
  for (const Choice& choice : row.choices) {
    if (choice.value == value) {
      return std::string(TitleOf(choice, raster_text));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> GetCommand(SettingMode mode) {
  const ModeRow* row = FindRow(mode);
  return row ? Build(row->get, 0) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> SetCommand(SettingMode mode, std::int8_t value) {
  const ModeRow* row = FindRow(mode);
  return row ? Build(row->set, value) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> TestPrintCommand(SettingMode mode, std::int8_t value) {
  const ModeRow* row = FindRow(mode);
  return row ? Build(row->test_print, value) : std::nullopt;
}

std::span<const SettingMode> ResetMembers(SettingMode mode) {
  const ModeRow* row = FindRow(mode);
  return row ? row->members : std::span<const SettingMode>{};
}

std::vector<std::string> ChoiceTitles(SettingMode mode, std::string_view raster_text) {
  std::vector<std::string> titles;
  if (const ModeRow* row = FindRow(mode)) {
    for (const Choice& choice : row->choices) {
      titles.emplace_back(TitleOf(choice, raster_text));
    }
  }
  return titles;
}

std::optional<std::int8_t> EncodeEntry(SettingMode mode, bool is_startup, int index,
                                       std::string_view title, std::string_view raster_text) {
  const ModeRow* row = FindRow(mode);
  if (row == nullptr || row->encoding == Encoding::kNone) {
    return std::nullopt;
  }
  if (is_startup) {
    return 0;
  }
  if (row->encoding == Encoding::kByTitle) {
    // An empty title means nothing is selected; it must not match an empty raster text.
    if (!title.empty()) {
      for (const Choice& choice : row->choices) {
        if (TitleOf(choice, raster_text) == title) {
          return choice.value;
        }
      }
    }
    return 0;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= row->choices.size()) {
    return std::nullopt;
  }
  return row->choices[static_cast<std::size_t>(index)].value;
}

std::optional<std::string> DecodeValue(SettingMode mode, std::int8_t value,
                                       std::string_view raster_text) {
  const ModeRow* row = FindRow(mode);
  if (row == nullptr) {
    return std::nullopt;
  }
  switch (row->decoding) {
    case Decoding::kNone:
      return std::nullopt;
    case Decoding::kZeroOrNot:
      return TitleForValue(*row, value == 0 ? 0 : 1, raster_text);
    case Decoding::kListed:
      return TitleForValue(*row, value, raster_text);
    case Decoding::kScaled: {
      // Computed in single precision, printed with one decimal and a decimal point in
      // every locale (the titles of the lists have one); zero carries no sign.
      const float amount = static_cast<float>(value) / row->divisor;
      std::array<char, 32> number{};
      const auto written = std::to_chars(number.data(), number.data() + number.size(),
                                         static_cast<double>(amount), std::chars_format::fixed, 1);
      return std::string(value > 0 ? "+" : "") + std::string(number.data(), written.ptr) +
             std::string(row->unit);
    }
  }
  return std::nullopt;
}

}  // namespace lx4170
