// SPDX-License-Identifier: MIT

// Feeds arbitrary text to the profile reader: what it takes has each key once, and its
// values are written and read back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/format.h"
#include "platform/tests/json_duplicates.h"
#include "settings/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lx4170;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedProfile parsed = ParseProfile(text);
  for (const ProfileValue& value : parsed.values) {
    if (EscapedExcerpt(value.value).size() > 4 * 64 + 3) {
      __builtin_trap();  // a message quotes a short part of a value only
    }
  }
  if (!parsed.malformed && HasDuplicateKeys(text)) {
    __builtin_trap();  // a key twice is refused
  }
  if (!parsed.ok()) {
    return 0;
  }
  std::vector<std::pair<SettingMode, std::optional<std::string>>> shown;
  for (const ProfileValue& value : parsed.values) {
    shown.emplace_back(value.mode, value.value);
  }
  const ParsedProfile again = ParseProfile(ProfileText(shown));
  if (!again.ok() || again.values.size() != parsed.values.size()) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < again.values.size(); ++i) {
    if (again.values[i].mode != parsed.values[i].mode ||
        again.values[i].value != parsed.values[i].value) {
      __builtin_trap();  // what was read must be written back the same
    }
  }
  return 0;
}
