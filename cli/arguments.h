// SPDX-License-Identifier: MIT

#pragma once

// The command line as lx4170ctl reads it: its options, flags and positional words.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion.h"
#include "cli/texts.h"

namespace lx4170::ctl {

struct Arguments {
  std::vector<std::string> positional;  // the command and its operands
  std::vector<std::string> virtualFiles;
  std::optional<std::string> serial;
  std::optional<std::string> port;
  std::optional<std::string> language;
  bool all = false;
  bool check = false;
  bool json = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
  std::optional<Message> error;  // the first usage error
};

// The options that take a value, and the flags; "-h" is also --help.
inline constexpr std::array<std::pair<std::string_view, OptionValue>, 4> kValueOptions{
    {{"--virtual", OptionValue::kStateFile},
     {"--serial", OptionValue::kSerial},
     {"--port", OptionValue::kPort},
     {"--lang", OptionValue::kLanguage}}};
inline constexpr std::array<std::pair<std::string_view, bool Arguments::*>, 6> kFlags{
    {{"--all", &Arguments::all},
     {"--check", &Arguments::check},
     {"--json", &Arguments::json},
     {"--verbose", &Arguments::verbose},
     {"--help", &Arguments::help},
     {"--version", &Arguments::version}}};

// Options are the arguments that begin with "--", or with "-" and a letter ("-h"),
// anywhere on the line, up to a "--". Otherwise a single "-" begins a value, such as
// "-0.5mm" or "-.5", or names standard input.
Arguments ParseArguments(std::span<char*> argv);

}  // namespace lx4170::ctl
