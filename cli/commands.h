// SPDX-License-Identifier: MIT

#pragma once

// The commands of lx4170ctl: what the whole run knows, the table of the commands with
// the checks of their operands.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/completion.h"
#include "cli/output.h"
#include "cli/request.h"
#include "cli/session.h"
#include "cli/texts.h"
#include "hosts/host_choice.h"
#include "resources/strings.h"

namespace lx4170::ctl {

// What the whole run knows besides the command's own request.
struct Context {
  const Arguments& args;
  const StringsTable& strings;
  const Texts& texts;
  HostChoice host;
};

struct Command {
  std::string_view name;
  std::string_view argumentsKey;  // its arguments as --help and usage errors show them; "" none
  std::string_view helpKey;       // its line in --help
  Checked (*check)(const std::vector<std::string>& operands, const Texts& texts);
  // The command on one printer; none for the commands that look at every printer.
  Outcome (*run)(Session& session, const Request& request);
  // The commands that look at every printer themselves: list, doctor.
  int (*runAlone)(const Context& context);
  // Its JSON object when it fails before any exchange.
  Json (*empty)(const Request& request);
  // What its operands are, for the completion scripts.
  Operands operands = Operands::kNone;
};

extern const std::array<Command, 9> kCommands;

const Command& CommandNamed(std::string_view name);

// The command with its arguments, e.g. "set SETTING VALUE".
std::string Synopsis(const Command& command, const Texts& texts);

}  // namespace lx4170::ctl
