// SPDX-License-Identifier: MIT

#pragma once

// Settings profiles: the object that `lx4170ctl get --json` prints, such as
// {"power": "OFF", "command-mode": "ESC/P", "length": "0.0%", "full-cut": "0.0mm",
// "half-cut": "0.0mm", "errors": []}, with or without "schema": 1. Both front ends read
// and write them here, and apply them by one rule: only what differs from what the
// printer holds is written, in the order of the settings table.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json_file.h"
#include "settings/command_set.h"

namespace lx4170 {

struct SettingName {
  std::string_view name;
  SettingMode mode;
};

// The five settings under their profile names, in the order of the settings table.
inline constexpr std::array<SettingName, 5> kProfileSettings{{{"power", ModePower},
                                                              {"command-mode", ModeCommand},
                                                              {"length", ModeLength},
                                                              {"full-cut", ModeFullcut},
                                                              {"half-cut", ModeHalfcut}}};

// The "schema" a profile written here carries.
inline constexpr int kProfileSchema = 1;

// One setting of a profile: the value as the profile writes it.
struct ProfileValue {
  SettingMode mode;
  std::string value;
};

struct ParsedProfile {
  // In the order of kProfileSettings; only the settings the profile names.
  std::vector<ProfileValue> values;
  // Not JSON by the rule of ParseJsonDocument (a key twice, nesting too deep, ...).
  std::optional<JsonProblem> malformed;
  // JSON, but not a JSON object.
  bool notAnObject = false;
  // A non-empty "errors": what `get --json` printed after a read that failed. The
  // settings that were not read (null, or named by an error), in the table's order.
  std::optional<std::vector<std::string>> failedRead;
  // Keys that are no setting (besides "schema" and "errors"), as written.
  std::vector<std::string> unknownKeys;
  // A "schema" other than kProfileSchema, as written: a profile of another shape.
  std::optional<std::string> otherSchema;
  bool ok() const {
    return !malformed && !notAnObject && !failedRead && unknownKeys.empty() && !otherSchema;
  }
};

ParsedProfile ParseProfile(std::string_view text);

// Reading a profile file: like a state file, at most kMaxJsonFileSize bytes, from a
// regular file, a FIFO or standard input; a folder or a device is refused at once.
struct ProfileRead {
  enum class Problem { kNone, kSystem, kFolder, kNotAFile, kTooLarge };
  std::string text;
  Problem problem = Problem::kNone;
  int error = 0;  // kSystem: the errno
};

// The profile at `path`; "-" is standard input.
ProfileRead ReadProfile(const std::string& path);

// The profile of the values shown, one line: each setting by its profile name with the
// text shown for it (a value that could not be read as null), "schema", and an empty
// "errors".
std::string ProfileText(std::span<const std::pair<SettingMode, std::optional<std::string>>> shown);

// Whether applying `wanted` would change a setting that shows `shown`.
inline bool ProfileChanges(std::string_view shown, std::string_view wanted) {
  return shown != wanted;
}

}  // namespace lx4170
