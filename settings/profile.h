// SPDX-License-Identifier: MIT

#pragma once

// Settings profiles: the object that `lx4170ctl get --json` prints, such as
// {"power": "OFF", "command-mode": "ESC/P", "length": "0.0%", "full-cut": "0.0mm",
// "half-cut": "0.0mm", "errors": []}, with or without "schema": 1. Both front ends read
// and write them here, and apply them by one rule: only what differs from what the
// printer holds is written, in the order of the settings table.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json_file.h"
#include "settings/command_set.h"
#include "settings/setting_table.h"
#include "usb/usb.h"

namespace lx4170 {

struct SettingName {
  std::string_view name;
  SettingMode mode;
};

// The five settings under their profile names, in the order of the settings table.
inline constexpr std::array<SettingName, kSettingTable.size()> kProfileSettings = [] {
  std::array<SettingName, kSettingTable.size()> names{};
  for (std::size_t i = 0; i < kSettingTable.size(); ++i) {
    names[i] = {kSettingTable[i].name, kSettingTable[i].mode};
  }
  return names;
}();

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
// With `regularOnly` (the window, whose reading must not wait for a FIFO's writer) only a
// regular file is read, and anything else is refused before it is opened.
struct ProfileRead {
  enum class Problem { kNone, kSystem, kFolder, kNotAFile, kTooLarge };
  std::string text;
  Problem problem = Problem::kNone;
  int error = 0;  // kSystem: the errno
};

// The profile at `path`; "-" is standard input.
ProfileRead ReadProfile(const std::string& path, bool regularOnly = false);

// The profile of the values shown, one line: each setting by its profile name with the
// text shown for it (a value that could not be read as null), "schema", and an empty
// "errors".
std::string ProfileText(std::span<const std::pair<SettingMode, std::optional<std::string>>> shown);

// The command mode's localized entry as every profile and every --json object writes it,
// whatever language the program speaks.
inline constexpr std::string_view kProfileRaster = "Raster";

// A value shown by a program whose command list holds `raster`, as a profile writes it:
// the localized command-mode entry as kProfileRaster, everything else as shown.
std::string ProfileValueText(SettingMode mode, std::string_view shown, std::string_view raster);

// A text of the strings table (its key) and what goes into its placeholders %1, %2, ...
struct ProfileMessage {
  std::string key;
  std::vector<std::string> args;
  std::optional<SettingMode> setting;  // the setting it concerns
};

// One setting of a checked profile: the entry of its choice list.
struct ProfileEntry {
  SettingMode mode;
  int index;
};

struct CheckedProfile {
  std::vector<ProfileEntry> entries;  // in the order of kProfileSettings
  std::optional<ProfileMessage> problem;
};

// How a program's choice lists read: its own text of the raster entry, and the texts of
// that entry in every language shipped, which a profile may hold too.
struct ProfileLists {
  std::string raster;
  std::vector<std::string> rasterTexts;
};

// The profile `text` read from `path` checked, by one rule for both programs: its first
// problem, in this order: not JSON (a key twice first), not an object, another schema, what
// a failed read printed, keys that are no setting, then each value in table order (by
// FindValue, or the raster entry's text in any language). A problem's first argument is
// the path, with control characters escaped.
CheckedProfile CheckProfileText(std::string_view text, const std::string& path,
                                const ProfileLists& lists);
// The profile at `path` ("-": standard input) read (ReadProfile) and checked.
CheckedProfile LoadProfile(const std::string& path, bool regularOnly, const ProfileLists& lists);

// What applying a profile did to one setting.
enum class ProfileOutcome {
  kUnchanged,    // it held the profile's value already
  kWouldChange,  // --check: it would be written
  kChanged,      // written, and read back as the profile's value
  kRefused,      // written, but the printer holds another value
  kFailed,       // the write's exchange failed
  kNotWritten,   // not tried: a read, or an earlier write's exchange, failed
  kNotAsked,     // not read: an earlier read got no answer (stopWhenSilent)
};

struct ProfileSettingReport {
  SettingMode mode;
  ProfileOutcome outcome;
  std::string before;  // shown before (empty when not read)
  std::string wanted;  // the profile's value
  std::string after;   // shown after the write
  UsbResult read = kUsbSuccess;
};

struct ProfileReport {
  std::vector<ProfileSettingReport> settings;  // in the order of the entries
  bool allRead = true;
  bool stopped = false;                   // the run's stop() asked to end it
  std::optional<SettingMode> unanswered;  // the read that got no answer (stopWhenSilent)
  // Everything read and nothing failed or refused.
  bool ok() const;
  bool wouldChange() const;
};

// How a program reads, writes and shows a setting for ApplyProfile.
struct ProfileRun {
  std::function<UsbResult(SettingMode)> read;  // the value then shows in shown()
  // Selects the entry and writes it (the service reads it back).
  std::function<UsbResult(SettingMode, int)> write;
  std::function<std::string(SettingMode)> shown;
  std::function<std::string(SettingMode, int)> title;
  std::function<bool()> stop;  // asked before each exchange; may be empty
  bool check = false;
  // After a read that got no answer the other settings are not asked (each would cost
  // the whole read budget too).
  bool stopWhenSilent = false;
};

// The profile applied by one rule for both programs: each setting read, then, when all
// were read, those that differ written in table order; a failed exchange leaves the rest
// unwritten; a setting is changed only when its read-back is the profile's value.
ProfileReport ApplyProfile(std::span<const ProfileEntry> entries, const ProfileRun& run);

// The report's line for one setting, `label` naming it.
ProfileMessage ProfileReportLine(const ProfileSettingReport& setting, std::string label);

}  // namespace lx4170
