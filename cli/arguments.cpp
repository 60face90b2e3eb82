// SPDX-License-Identifier: MIT

#include "cli/arguments.h"

#include <algorithm>
#include <cctype>

#include "cli/commands.h"
#include "platform/format.h"

namespace lx4170::ctl {
namespace {

// Compares whole names, so the caller must first cut off a "=value" part.
bool TakesValue(std::string_view name) {
  return std::any_of(kValueOptions.begin(), kValueOptions.end(),
                     [name](const auto& option) { return option.first == name; });
}

bool IsCommand(std::string_view word) {
  return std::any_of(kCommands.begin(), kCommands.end(),
                     [word](const Command& command) { return command.name == word; });
}

}  // namespace

Arguments ParseArguments(std::span<char*> argv) {
  Arguments args;
  const auto fail = [&args](Message message) {
    if (!args.error) {
      args.error = std::move(message);
    }
  };
  bool options_done = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string_view arg = argv[i];
    const bool letter = arg.size() > 1 && std::isalpha(static_cast<unsigned char>(arg[1])) != 0;
    if (options_done || !arg.starts_with("-") || (!arg.starts_with("--") && !letter)) {
      args.positional.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::optional<std::string> value;
    if (equals != std::string_view::npos) {
      value = std::string(arg.substr(equals + 1));
    }
    if (TakesValue(name)) {
      const bool separate = !value;
      if (!value && i + 1 < argv.size()) {
        value = argv[++i];
      }
      if (!value || value->empty()) {
        fail(Msg("CliOptionNeedsValue", {EscapeControls(name)}));
        continue;
      }
      // "--virtual get": the state file left out before the command, most likely.
      if (name == "--virtual" && separate && IsCommand(*value)) {
        fail(Msg("CliVirtualNamesCommand", {*value}));
        continue;
      }
      if (name == "--virtual") {
        args.virtualFiles.push_back(std::move(*value));
      } else {
        (name == "--lang"   ? args.language
         : name == "--port" ? args.port
                            : args.serial) = std::move(value);
      }
      continue;
    }
    bool* flag = name == "-h" ? &args.help : nullptr;
    for (const auto& [flag_name, member] : kFlags) {
      if (flag_name == name) {
        flag = &(args.*member);
      }
    }
    if (flag == nullptr || value) {
      fail(Msg("CliUnknownOption", {EscapeControls(arg)}));
      continue;
    }
    *flag = true;
  }
  return args;
}

}  // namespace lx4170::ctl
