// SPDX-License-Identifier: MIT

#include "cli/commands.h"

#include <algorithm>
#include <span>

#include "cli/list.h"
#include "cli/names.h"
#include "cli/profiles.h"
#include "platform/format.h"
#include "settings/command_set.h"

namespace lx4170::ctl {
namespace {

// Strings-table keys of the commands' lines in --help.
constexpr std::string_view kHelpListKey = "CliHelpList";
constexpr std::string_view kHelpGetKey = "CliHelpGet";
constexpr std::string_view kHelpSetKey = "CliHelpSet";
constexpr std::string_view kHelpResetKey = "CliHelpReset";
constexpr std::string_view kHelpTestPrintKey = "CliHelpTestPrint";
constexpr std::string_view kHelpStatusKey = "CliHelpStatus";
constexpr std::string_view kHelpApplyKey = "CliHelpApply";
constexpr std::string_view kHelpDoctorKey = "CliHelpDoctor";
constexpr std::string_view kHelpCompletionKey = "CliHelpCompletion";
// Strings-table keys of the commands' arguments.
constexpr std::string_view kArgumentsGetKey = "CliArgumentsGet";
constexpr std::string_view kArgumentsResetKey = "CliArgumentsReset";
constexpr std::string_view kArgumentsSetKey = "CliArgumentsSet";
constexpr std::string_view kArgumentsTestPrintKey = "CliArgumentsTestPrint";
constexpr std::string_view kArgumentsApplyKey = "CliArgumentsApply";
constexpr std::string_view kArgumentsCompletionKey = "CliArgumentsCompletion";

// The message carries the command's name and its usage line. Synopsis builds that line for --help
// as well, so a change to a command's argument text shows in both places.
Checked WrongArguments(const Command& command, const Texts& texts) {
  return Fail(Msg("CliWrongArguments",
                  {std::string(command.name), "lx4170ctl " + Synopsis(command, texts)}));
}

// Run looks only at whether `request` is set, so success here is a Checked holding a default
// Request: it names no modes but still counts as a request to carry out.
Checked NoOperands(const std::vector<std::string>& operands, const Command& command,
                   const Texts& texts) {
  return operands.empty() ? Checked{Request{}, {}, {}} : WrongArguments(command, texts);
}

// Templated on the table's length so that kSettings and kTestPrints can both be passed. The names
// listed and the suggestion come from the table in which the lookup failed, so test-print lists
// only names it takes itself. The typed word goes through EscapeControls for the message, while
// SuggestName gets it as typed.
template <std::size_t N>
Checked UnknownSetting(const std::array<Name, N>& names, std::string_view name) {
  return Fail(
      Msg("CliUnknownSetting", {EscapeControls(name), JoinNames(names)}, SuggestName(names, name)));
}

// Settings keep the order in which they were typed: A B A gives the modes A, B. The first unknown
// name ends the check, and the modes gathered so far are dropped with it.
Checked CheckGet(const std::vector<std::string>& operands, const Texts& /*texts*/) {
  Request request;
  for (const std::string& name : operands) {
    const auto mode = Find(kSettings, name);
    if (!mode) {
      return UnknownSetting(kSettings, name);
    }
    // A setting named twice is read and shown once.
    if (std::find(request.modes.begin(), request.modes.end(), *mode) == request.modes.end()) {
      request.modes.push_back(*mode);
    }
  }
  // Still empty only when there were no operands, since an unknown name has returned above and a
  // known one has added a mode. A bare "get" therefore asks for the whole table, in table order.
  if (request.modes.empty()) {
    for (const Name& entry : kSettings) {
      request.modes.push_back(entry.mode);
    }
  }
  return Checked{request, {}, {}};
}

Checked CheckSet(const std::vector<std::string>& operands, const Texts& texts) {
  // Must come first: the lookups below index operands[0] and operands[1].
  if (operands.size() < 2) {
    return WrongArguments(CommandNamed("set"), texts);
  }
  const auto mode = Find(kSettings, operands[0]);
  if (!mode) {
    // The value first and the setting second: "set on power".
    const auto second = Find(kSettings, operands[1]);
    // For "set on power", "on" is no setting but "power" is, and CheckValue accepts "on" for it,
    // so the error can name the right order. The `second` test has to precede `*second`. The
    // Request{} is thrown away: only whether the check passes counts. If a condition fails, the
    // first word is reported as an unknown setting.
    if (operands.size() == 2 && second &&
        CheckValue(*second, operands[0], texts, Request{}).request) {
      return Fail(Msg("CliSetSwapped", {EscapeControls(operands[0]), NameOf(*second)}));
    }
    return UnknownSetting(kSettings, operands[0]);
  }
  // More words than one value: a value with a blank, such as Zimbrel Template, that the
  // shell split, when the words together name a value.
  if (operands.size() > 2) {
    // Joins what follows the setting with single blanks, so the operands S, Zimbrel, Template give
    // "Zimbrel Template". How many blanks stood between the words is unknown here, because the
    // shell has already split them.
    std::string words;
    for (std::size_t i = 1; i < operands.size(); ++i) {
      words += (i > 1 ? " " : "") + operands[i];
    }
    // Even when the joined words are a valid value the command is refused: the message only shows
    // what to put in quotes, and nothing is set from a guess.
    if (CheckValue(*mode, words, texts, Request{}).request) {
      return Fail(Msg("CliQuoteTheValue", {EscapeControls(operands[0]), EscapeControls(words)}));
    }
    return WrongArguments(CommandNamed("set"), texts);
  }
  // The setting goes into `modes` before CheckValue receives the request, and CheckValue's answer
  // is returned unchanged. EmptySettings later takes its keys from `modes`.
  Request request;
  request.modes.push_back(*mode);
  return CheckValue(*mode, operands[1], texts, request);
}

// Takes exactly two words, so a value that the shell split ends in the general usage error,
// without the quoting hint that CheckSet gives.
Checked CheckTestPrint(const std::vector<std::string>& operands, const Texts& texts) {
  if (operands.size() != 2) {
    return WrongArguments(CommandNamed("test-print"), texts);
  }
  const auto mode = Find(kTestPrints, operands[0]);
  if (!mode) {
    // A name that is in kSettings but not in kTestPrints is a real setting without a test print,
    // and gets its own message. This has to be asked before UnknownSetting, which would call the
    // name unknown.
    if (Find(kSettings, operands[0])) {
      return Fail(Msg("CliNoTestPrint", {EscapeControls(operands[0]), JoinNames(kTestPrints)}),
                  operands[0]);
    }
    return UnknownSetting(kTestPrints, operands[0]);
  }
  Request request;
  request.modes.push_back(*mode);
  return CheckValue(*mode, operands[1], texts, request);
}

Checked CheckReset(const std::vector<std::string>& operands, const Texts& texts) {
  if (operands.size() != 1) {
    return WrongArguments(CommandNamed("reset"), texts);
  }
  const auto mode = Find(kResetGroups, operands[0]);
  if (!mode) {
    return Fail(Msg("CliUnknownResetGroup", {EscapeControls(operands[0]), JoinNames(kResetGroups)},
                    SuggestName(kResetGroups, operands[0])));
  }
  // The request holds one mode, and it stands for the group, not for a setting. EmptyGroup reads
  // it as modes[0] and expands it through ResetMembers.
  Request request;
  request.modes.push_back(*mode);
  return Checked{request, {}, {}};
}

// The table's `check` pointer has no parameter for the command, so each check looks up its own row
// by name for the error message. The literal here must match the row's name in kCommands.
Checked CheckList(const std::vector<std::string>& operands, const Texts& texts) {
  return NoOperands(operands, CommandNamed("list"), texts);
}

Checked CheckStatus(const std::vector<std::string>& operands, const Texts& texts) {
  return NoOperands(operands, CommandNamed("status"), texts);
}

Checked CheckDoctor(const std::vector<std::string>& operands, const Texts& texts) {
  return NoOperands(operands, CommandNamed("doctor"), texts);
}

// The shell, or "serials" and "ports": the scripts' own requests for the printers'
// serial numbers and ports.
Checked CheckCompletion(const std::vector<std::string>& operands, const Texts& texts) {
  if (operands.size() != 1 ||
      (!ShellNamed(operands[0]) && operands[0] != "serials" && operands[0] != "ports")) {
    return WrongArguments(CommandNamed("completion"), texts);
  }
  Request request;
  // For a shell's name this is false, and Run calls RunCompletion at once, before it chooses a
  // host. For "serials" and "ports" it is true, so the host is chosen first and RunCommand gets
  // there through Reach::kEveryPrinterAsIs.
  request.needsPrinters = !ShellNamed(operands[0]);
  return Checked{request, {}, {}};
}

// With one operand, Run leaves out the pointer to --help when this fails, because the problem is
// then in the profile. A wrong number of operands keeps that pointer.
Checked CheckApply(const std::vector<std::string>& operands, const Texts& texts) {
  if (operands.size() != 1) {
    return WrongArguments(CommandNamed("apply"), texts);
  }
  return CheckProfile(operands[0], texts, {});
}

// The objects the commands print when they fail before any exchange: their own keys,
// with nothing in them.
Json NullSettings(std::span<const SettingMode> modes) {
  // Made an object from the start, so that an empty `modes` still gives {} and callers can add
  // "errors" to it.
  Json object = Json::object();
  for (const SettingMode mode : modes) {
    object[NameOf(mode)] = nullptr;
  }
  return object;
}

// CheckGet has already turned a bare "get" into the full list, so that failure shows each setting
// as null rather than an empty object.
Json EmptySettings(const Request& request) {
  return NullSettings(request.modes);
}

// Needs at least one mode, which CheckReset provides. RunCommand asks for this object only after
// the check has passed; usage errors start from a plain {} instead.
Json EmptyGroup(const Request& request) {
  return NullSettings(ResetMembers(request.modes[0]));
}

// False rather than null: before any exchange it is certain that nothing was printed, whereas the
// fields of EmptyStatus are simply not known.
Json EmptyTestPrint(const Request& /*request*/) {
  return {{"printed", false}};
}

Json EmptyStatus(const Request& /*request*/) {
  return {{"cover-open", nullptr}, {"no-tape", nullptr}, {"reply", nullptr}};
}

Json EmptyApply(const Request& /*request*/) {
  return {{"changed", Json::array()}, {"unchanged", Json::array()}, {"settings", Json::object()}};
}

Json EmptyList(const Request& /*request*/) {
  return {{"printers", Json::array()}};
}

Json EmptyDoctor(const Request& /*request*/) {
  return {{"checks", Json::array()}};
}

Json EmptyCompletion(const Request& /*request*/) {
  return Json::object();
}

}  // namespace

// `name` must be in kCommands, because the search result is dereferenced without a comparison with
// end(). The checks above pass literals; a word typed by the user goes through Run's own search,
// which handles an unknown one.
const Command& CommandNamed(std::string_view name) {
  return *std::find_if(kCommands.begin(), kCommands.end(),
                       [name](const Command& command) { return command.name == name; });
}

// An empty argumentsKey adds neither a blank nor a lookup, so "list" stays "list", while "set" is
// followed by one blank and its translated arguments.
std::string Synopsis(const Command& command, const Texts& texts) {
  std::string text(command.name);
  if (!command.argumentsKey.empty()) {
    text += " " + texts.Tr(command.argumentsKey);
  }
  return text;
}

// The row order is the order of the commands in --help. A row with Reach::kChosenPrinters needs
// `run`; the other reaches need `runAlone`, which RunCommand calls without testing it. Designators
// must follow the order of Command's members, or the row does not compile. The 9 here and in the
// header must grow with a new row; a size larger than the number of rows would leave an empty
// command with null pointers.
const std::array<Command, 9> kCommands{{
    {.name = "list",
     .helpKey = kHelpListKey,
     .check = CheckList,
     .reach = Reach::kEveryPrinter,
     .runAlone = RunList,
     .empty = EmptyList},
    {.name = "get",
     .argumentsKey = kArgumentsGetKey,
     .helpKey = kHelpGetKey,
     .check = CheckGet,
     .operands = Operands::kSettingsOnce,
     .run = RunGet,
     .empty = EmptySettings},
    {.name = "set",
     .argumentsKey = kArgumentsSetKey,
     .helpKey = kHelpSetKey,
     .check = CheckSet,
     .operands = Operands::kSettingValue,
     .run = RunSet,
     .empty = EmptySettings},
    {.name = "reset",
     .argumentsKey = kArgumentsResetKey,
     .helpKey = kHelpResetKey,
     .check = CheckReset,
     .operands = Operands::kGroup,
     .run = RunReset,
     .empty = EmptyGroup},
    {.name = "test-print",
     .argumentsKey = kArgumentsTestPrintKey,
     .helpKey = kHelpTestPrintKey,
     .check = CheckTestPrint,
     .operands = Operands::kTestPrintValue,
     .run = RunTestPrint,
     .empty = EmptyTestPrint},
    {.name = "status",
     .helpKey = kHelpStatusKey,
     .check = CheckStatus,
     .run = RunStatus,
     .empty = EmptyStatus},
    {.name = "apply",
     .argumentsKey = kArgumentsApplyKey,
     .helpKey = kHelpApplyKey,
     .check = CheckApply,
     .operands = Operands::kProfile,
     .run = RunApply,
     .empty = EmptyApply,
     .takesCheck = true},
    {.name = "doctor",
     .helpKey = kHelpDoctorKey,
     .check = CheckDoctor,
     .reach = Reach::kEveryPrinterAsIs,
     .runAlone = RunDoctorCommand,
     .empty = EmptyDoctor},
    {.name = "completion",
     .argumentsKey = kArgumentsCompletionKey,
     .helpKey = kHelpCompletionKey,
     .check = CheckCompletion,
     .operands = Operands::kShell,
     .reach = Reach::kEveryPrinterAsIs,
     .runAlone = RunCompletion,
     .empty = EmptyCompletion},
}};

}  // namespace lx4170::ctl
