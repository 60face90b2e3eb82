// SPDX-License-Identifier: MIT

#pragma once

// The names the command line and its JSON give the settings, the test prints and the
// reset groups.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/suggest.h"
#include "settings/command_set.h"
#include "settings/profile.h"
#include "settings/setting_table.h"

namespace lx4170::ctl {

using Name = SettingName;

// The settings under the names the tool and its JSON use, in the window's order, which
// is also the order in which a profile is applied: the profiles' own table.
inline constexpr const std::array<Name, 5>& kSettings = kProfileSettings;
// The settings with a test print, in the same order.
inline constexpr auto kTestPrints = [] {
  constexpr auto kCount =
      std::count_if(kSettingTable.begin(), kSettingTable.end(),
                    [](const SettingRow& row) { return row.testPrint.has_value(); });
  std::array<Name, kCount> names{};
  std::size_t next = 0;
  for (const SettingRow& row : kSettingTable) {
    if (row.testPrint) {
      names[next++] = {row.name, row.mode};
    }
  }
  return names;
}();
inline constexpr std::array<Name, 2> kResetGroups{
    {{"basic", ModeBasicReset}, {"calibration", ModeCalibrationReset}}};

// The window's default selections, by slot: "OFF", "ESC/P", "0.0%", "0.0mm", "0.0mm".
inline constexpr std::array<int, kSettingTable.size()> kDefaultSelection = [] {
  std::array<int, kSettingTable.size()> indexes{};
  for (std::size_t i = 0; i < kSettingTable.size(); ++i) {
    indexes[i] = DefaultIndex(kSettingTable[i]);
  }
  return indexes;
}();

inline std::size_t SlotOf(SettingMode mode) {
  return static_cast<std::size_t>(mode) - 1;
}

// Names count in any letter case.
template <std::size_t N>
std::optional<SettingMode> Find(const std::array<Name, N>& names, std::string_view name) {
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  for (const Name& entry : names) {
    if (std::equal(entry.name.begin(), entry.name.end(), name.begin(), name.end(), same)) {
      return entry.mode;
    }
  }
  return std::nullopt;
}

std::string NameOf(SettingMode mode);

// The name of `names` that the mistyped `word` likely means (see Suggestion).
template <std::size_t N>
std::optional<std::string> SuggestName(const std::array<Name, N>& names, std::string_view word) {
  std::vector<std::string> known;
  for (const Name& entry : names) {
    known.emplace_back(entry.name);
  }
  return Suggestion(word, known);
}

template <std::size_t N>
std::string JoinNames(const std::array<Name, N>& names) {
  std::string text;
  for (const Name& entry : names) {
    text += (text.empty() ? "" : ", ");
    text += entry.name;
  }
  return text;
}

}  // namespace lx4170::ctl
