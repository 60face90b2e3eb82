// SPDX-License-Identifier: MIT

#include "cli/values.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace lx4170 {
namespace {

// Finds the entry of a choice list that a typed value names. FindValue tries the exact title, then
// the title in any letter case, then, for modes with a unit, the number it denotes. A step is
// tried only when the one before it gave no single entry. Typed numbers and titles both go through
// Thousandths, so they are compared as integers and not as text or floating point.
std::string Fold(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

// An empty unit marks a mode without numeric entries, for which FindValue skips the number step.
std::string_view UnitOf(SettingMode mode) {
  switch (mode) {
    case ModeLength:
      return "%";
    case ModeFullcut:
    case ModeHalfcut:
      return "mm";
    default:
      return {};
  }
}

// A number such as "+1.0%", "-0.5", "1mm" or "0" in thousandths, when `unit` (or no
// unit) follows it; none for anything else, and for more decimals than thousandths hold.
std::optional<long> Thousandths(std::string_view text, std::string_view unit) {
  // Only the text is folded, so `unit` must be given in lower case; "1MM" then loses its unit like
  // "1mm".
  if (!unit.empty() && text.size() >= unit.size() &&
      Fold(text.substr(text.size() - unit.size())) == unit) {
    text.remove_suffix(unit.size());
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
  };
  // Six digits at most keep the result within a 32-bit long: 999999 times 1000 is 999999000. A
  // lone sign and "1." are refused here too.
  if (whole.empty() || whole.size() > 6 || !digits(whole) || !digits(decimals) ||
      (point != std::string_view::npos && decimals.empty())) {
    return std::nullopt;
  }
  long value = std::stol(std::string(whole)) * 1000;
  // The weight of the next decimal: "-1.25" adds up 1000, 200 and 50 and returns -1250.
  long scale = 100;
  for (std::size_t i = 0; i < decimals.size(); ++i) {
    const long digit = decimals[i] - '0';
    // Reached after three decimals, when 1 / 10 has become 0. Further zeros change nothing, so
    // "1.0000" is still 1000, but "1.0001" is refused instead of rounded.
    if (scale == 0) {
      if (digit != 0) {
        return std::nullopt;
      }
      continue;
    }
    value += digit * scale;
    scale /= 10;
  }
  return negative ? -value : value;
}

}  // namespace

int FindValue(SettingMode mode, const std::vector<std::string>& titles, std::string_view value) {
  const auto exact = std::find(titles.begin(), titles.end(), value);
  if (exact != titles.end()) {
    return static_cast<int>(exact - titles.begin());
  }
  // Gives -1 for several matches as well as for none, so an ambiguous value never picks the first
  // entry.
  const auto unique = [&titles](auto&& same) {
    int found = -1;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (same(titles[i])) {
        if (found >= 0) {
          return -1;
        }
        found = static_cast<int>(i);
      }
    }
    return found;
  };
  const std::string folded = Fold(value);
  if (const int found = unique([&folded](const std::string& t) { return Fold(t) == folded; });
      found >= 0) {
    return found;
  }
  const std::string_view unit = UnitOf(mode);
  const std::optional<long> number = unit.empty() ? std::nullopt : Thousandths(value, unit);
  if (!number) {
    return -1;
  }
  // A title that is no number yields an empty optional, which cannot equal `number`, known to hold
  // a value here.
  return unique([&](const std::string& title) { return Thousandths(title, unit) == number; });
}

}  // namespace lx4170
