// SPDX-License-Identifier: MIT

#pragma once

// The shell completion scripts of lx4170ctl, made from the tool's own tables: its
// commands, options, settings and their values. Serial numbers are asked for at
// completion time (`lx4170ctl completion serials`) and offered as literal words.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lx4170 {

enum class Shell { kBash, kZsh, kFish };

// The shells a script is made for, by the names the command takes.
std::optional<Shell> ShellNamed(std::string_view name);
std::vector<std::string> ShellNames();

// What a command's operands are.
enum class Operands {
  kNone,
  kSettingsOnce,    // settings, each at most once (get)
  kSettingValue,    // a setting, then one of its values (set)
  kTestPrintValue,  // a setting with a test print, then one of its values
  kGroup,           // a reset group
  kProfile,         // a file, or - for standard input
  kShell,           // a shell's name
};

// What an option's value is.
enum class OptionValue { kNone, kStateFile, kSerial, kPort, kLanguage };

struct CompletionWords {
  std::vector<std::pair<std::string, Operands>> commands;
  std::vector<std::pair<std::string, OptionValue>> options;
  std::vector<std::pair<std::string, std::vector<std::string>>> settings;  // with values
  std::vector<std::string> testPrints;
  std::vector<std::string> groups;
  std::vector<std::string> languages;
};

// The script for `shell`: bash (a function for `complete -F`), zsh (an autoloaded
// `_lx4170ctl`) or fish (`complete -c lx4170ctl`).
std::string CompletionScript(Shell shell, const CompletionWords& words);

}  // namespace lx4170
