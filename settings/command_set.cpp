// SPDX-License-Identifier: MIT

#include "settings/command_set.h"

#include <charconv>

#include "settings/setting_table.h"

namespace lx4170 {
namespace {

// Builds the printer's command bytes and translates between list entries, value bytes and shown
// text. Apart from ResetMembers, the public functions look up the mode's row with FindSetting and
// give no value, or an empty list, when there is none. No state is kept between calls, so the
// caller passes the localized raster text each time. Titles are compared as strings, so
// EncodeEntry needs the same raster text that ChoiceTitles was given.
constexpr SettingMode kBasicMembers[] = {ModePower, ModeCommand};
constexpr SettingMode kCalibrationMembers[] = {ModeLength, ModeFullcut, ModeHalfcut};

// Puts `shape.values` copies of the value byte between head and tail; with a count of 0 the value
// has no effect. A negative value goes out in two's complement, so -1 becomes 0xFF.
std::vector<std::uint8_t> Build(const CommandShape& shape, std::int8_t value) {
  std::vector<std::uint8_t> bytes(shape.head.begin(), shape.head.end());
  bytes.insert(bytes.end(), static_cast<std::size_t>(shape.values),
               static_cast<std::uint8_t>(value));
  bytes.insert(bytes.end(), shape.tail.begin(), shape.tail.end());
  return bytes;
}

std::string_view TitleOf(const Choice& choice, std::string_view raster_text) {
  return choice.raster ? raster_text : choice.title;
}

std::optional<std::string> TitleForValue(const SettingRow& row, std::int8_t value,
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
  const SettingRow* row = FindSetting(mode);
  return row ? std::optional(Build(row->get, 0)) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> SetCommand(SettingMode mode, std::int8_t value) {
  const SettingRow* row = FindSetting(mode);
  return row ? std::optional(Build(row->set, value)) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> TestPrintCommand(SettingMode mode, std::int8_t value) {
  const SettingRow* row = FindSetting(mode);
  return row && row->testPrint ? std::optional(Build(row->testPrint->command, value))
                               : std::nullopt;
}

std::span<const SettingMode> ResetMembers(SettingMode mode) {
  switch (mode) {
    case ModeBasicReset:
      // The span points into a constant array of this namespace, so it stays valid after the
      // return.
      return kBasicMembers;
    case ModeCalibrationReset:
      return kCalibrationMembers;
    default:
      return {};
  }
}

std::vector<std::string> ChoiceTitles(SettingMode mode, std::string_view raster_text) {
  std::vector<std::string> titles;
  if (const SettingRow* row = FindSetting(mode)) {
    for (const Choice& choice : row->choices) {
      titles.emplace_back(TitleOf(choice, raster_text));
    }
  }
  return titles;
}

std::optional<std::int8_t> EncodeEntry(SettingMode mode, bool is_startup, int index,
                                       std::string_view title, std::string_view raster_text) {
  const SettingRow* row = FindSetting(mode);
  if (row == nullptr) {
    return std::nullopt;
  }
  // Tested after the row lookup, so a mode without a row gets no value even at startup.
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
  const SettingRow* row = FindSetting(mode);
  if (row == nullptr) {
    return std::nullopt;
  }
  switch (row->decoding) {
    case Decoding::kZeroOrNot:
      // Any value but 0 is shown with the title of the entry whose value is 1, so 5 and -1 read
      // the same.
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
      // std::to_chars writes a minus but no plus, and no terminating zero, hence the added sign
      // and the end taken from `written.ptr`. With a divisor of 10, 5 would give "+0.5" and -5
      // "-0.5", each followed by the unit.
      return std::string(value > 0 ? "+" : "") + std::string(number.data(), written.ptr) +
             std::string(row->unit);
    }
  }
  return std::nullopt;
}

}  // namespace lx4170
