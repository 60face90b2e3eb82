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

// Which printers a command goes to, and so what is looked at before it runs.
enum class Reach {
  // The printer that --serial or --port chooses, the only one, or each printer of --all
  // at the same time: `run` on each.
  kChosenPrinters,
  // Every printer of the model, which `runAlone` looks at itself (list), once the virtual
  // printers' state files are known to be usable.
  kEveryPrinter,
  // The same with the state files as they are: `runAlone` reads them itself (the doctor,
  // for which an unusable one is a finding) or only looks at them (completion).
  kEveryPrinterAsIs,
};

struct Command {
  std::string_view name;
  // Its arguments as --help and usage errors show them; "" none.
  std::string_view argumentsKey = {};
  std::string_view helpKey;  // its line in --help
  Checked (*check)(const std::vector<std::string>& operands, const Texts& texts) = nullptr;
  // What its operands are, for the completion scripts.
  Operands operands = Operands::kNone;
  Reach reach = Reach::kChosenPrinters;
  // The command on one printer (Reach::kChosenPrinters).
  Outcome (*run)(Session& session, const Request& request) = nullptr;
  // The command that looks at every printer itself (the other reaches).
  int (*runAlone)(const Context& context) = nullptr;
  // Its JSON object when it fails before any exchange.
  Json (*empty)(const Request& request) = nullptr;
  // Whether it takes --check.
  bool takesCheck = false;
};

extern const std::array<Command, 9> kCommands;

const Command& CommandNamed(std::string_view name);

// The command with its arguments, e.g. "set SETTING VALUE".
std::string Synopsis(const Command& command, const Texts& texts);

}  // namespace lx4170::ctl
