// SPDX-License-Identifier: MIT

#include "settings/values.h"

#include <algorithm>
#include <optional>

#include "settings/setting_table.h"

namespace lx4170 {
namespace {

// ASCII letters in lower case, every other byte as it is: no locale changes the match.
std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return folded;
}

// An empty part passes too, since all_of over nothing is true, so Thousandths checks for empty
// parts itself.
bool Digits(std::string_view part) {
  return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A mode without a row gives an empty unit, which sends FindValue to matching by beginnings
// instead of by number.
std::string_view UnitOf(SettingMode mode) {
  const SettingRow* row = FindSetting(mode);
  return row ? row->unit : std::string_view();
}

// A number such as "+1.0%", "-0.5", ".5", "1mm", "0,5" or "0" in thousandths, when `unit`
// (or no unit) follows it; none for anything else, and for more decimals than thousandths
// hold. A decimal comma counts as the point.
std::optional<long> Thousandths(std::string_view text, std::string_view unit) {
  // Only the text is folded, so `unit` must already be in lower case to match. The size check
  // keeps the subtraction from wrapping.
  if (!unit.empty() && text.size() >= unit.size() &&
      Fold(text.substr(text.size() - unit.size())) == unit) {
    text.remove_suffix(unit.size());
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find_first_of(".,");
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // ".5" passes, but "1.", a lone sign or a bare unit does not; a second point fails Digits. Six
  // whole digits at most keep the result within 999999999, which fits a 32-bit long, and keep
  // std::stol from throwing.
  if ((whole.empty() && decimals.empty()) || whole.size() > 6 || !Digits(whole) ||
      !Digits(decimals) || (point != std::string_view::npos && decimals.empty())) {
    return std::nullopt;
  }
  long value = whole.empty() ? 0 : std::stol(std::string(whole)) * 1000;
  long scale = 100;
  // "1.25" gives 1000 + 2 * 100 + 5 * 10 = 1250.
  for (std::size_t i = 0; i < decimals.size(); ++i) {
    const long digit = decimals[i] - '0';
    // After three decimals the scale has gone 100, 10, 1, 0. Further zeros change nothing, so
    // "0.5000" is 500, while "0.0005" is refused rather than rounded.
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

// `text` without the blanks (spaces and tabs) around it.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ValueLookup FindValue(SettingMode mode, const std::vector<std::string>& titles,
                      std::string_view typed) {
  const std::string_view value = Trimmed(typed);
  // The exact match goes first so that titles differing only in case can still be told apart.
  const auto exact = std::find(titles.begin(), titles.end(), value);
  if (exact != titles.end()) {
    return {static_cast<int>(exact - titles.begin()), {}};
  }
  // The titles that satisfy `same`, by index.
  const auto matching = [&titles](auto&& same) {
    std::vector<int> found;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (same(titles[i])) {
        found.push_back(static_cast<int>(i));
      }
    }
    return found;
  };
  // No match and several matches both give -1, so an ambiguous value never picks an entry.
  const auto one = [](const std::vector<int>& found) { return found.size() == 1 ? found[0] : -1; };
  const std::string folded = Fold(value);
  if (const int found =
          one(matching([&folded](const std::string& t) { return Fold(t) == folded; }));
      found >= 0) {
    return {found, {}};
  }
  const std::string_view unit = UnitOf(mode);
  if (!unit.empty()) {
    const std::optional<long> number = Thousandths(value, unit);
    if (!number) {
      return {};
    }
    // `number` holds a value here, so a title that is no number never equals it. "1%" and "+1.0%"
    // both come to 1000.
    return {one(matching([&](const std::string& t) { return Thousandths(t, unit) == number; })),
            {}};
  }
  // Every title starts with the empty text, so a blank value would otherwise list them all as
  // candidates.
  if (folded.empty()) {
    return {};
  }
  const std::vector<int> begun =
      matching([&folded](const std::string& t) { return Fold(t).starts_with(folded); });
  ValueLookup lookup{one(begun), {}};
  if (begun.size() > 1) {
    for (const int i : begun) {
      lookup.candidates.push_back(titles[static_cast<std::size_t>(i)]);
    }
  }
  return lookup;
}

// Only `value` is trimmed; blanks around `title` count. Beginnings and equal numbers do not match
// here.
bool SameWord(std::string_view value, std::string_view title) {
  return Fold(Trimmed(value)) == Fold(title);
}

}  // namespace lx4170
