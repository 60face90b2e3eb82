// SPDX-License-Identifier: MIT

#include "cli/ctl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "cli/output.h"
#include "cli/printers.h"
#include "cli/request.h"
#include "cli/suggest.h"
#include "cli/texts.h"
#include "hosts/host_choice.h"
#include "platform/format.h"
#include "platform/trace.h"
#include "resources/strings.h"
#include "usb/model.h"

// One run of lx4170ctl: its help, the failures before any exchange, and the command on
// the printers it goes to.

namespace lx4170 {
namespace ctl {
namespace {

std::string HelpText(const Texts& texts) {
  std::string commands;
  for (const Command& command : kCommands) {
    const std::string head = Synopsis(command, texts);
    std::string help = texts.Tr(command.helpKey);
    std::string indented;
    for (const char c : help) {
      indented += c;
      if (c == '\n') {
        indented += std::string(29, ' ');
      }
    }
    if (head.size() > 26) {
      commands += "  " + head + "\n" + std::string(29, ' ') + indented + "\n";
    } else {
      commands += Format("  %-26s %s\n", head.c_str(), indented.c_str());
    }
  }
  std::string table;
  for (const Name& entry : kSettings) {
    table += Format("  %-13s %s\n", std::string(entry.name).c_str(),
                    Join(ChoiceTitles(entry.mode, texts.Raster())).c_str());
  }
  return texts.Tr("CliHelp", {commands, table, Join(AvailableLanguages())});
}

// ---- One run ---------------------------------------------------------------------

// Prints a failure that comes before any exchange, on standard error and, with --json,
// as the command's object; returns `status`.
int FailEarly(const Context& context, const Json& object, const std::string& key,
              const std::string& message, int status,
              const std::optional<std::string>& setting = std::nullopt, bool hintHelp = true) {
  PrintError(message);
  if (status == kExitUsage && hintHelp) {
    std::fprintf(stderr, "%s\n", context.texts.Tr("CliTryHelp").c_str());
  }
  if (context.args.json) {
    Json out = object;
    out["errors"] = Json::array({ErrorJson(key, 0, message, setting)});
    PrintJson(out);
  }
  return status;
}

// --all on a desk without a printer of the model has nothing to do, which is no failure.
int NoPrinterForAll(const Context& context) {
  PrintError(context.texts.Tr("CliAllNoPrinter"));
  if (context.args.json) {
    PrintJson({{"printers", Json::array()}, {"errors", Json::array()}});
  }
  return kExitOk;
}

// Whether a printer-class device on USB stays unnamed because this user may not open
// it: it may be a printer of the model that the search could not identify.
bool UnidentifiedPrinterDevice(const Context& context) {
  const UsbDeviceListing listing = PrinterDevices(context.host);
  return std::any_of(listing.devices.begin(), listing.devices.end(),
                     [](const UsbDeviceInfo& device) { return !device.canOpen(); });
}

// Whether apply --check found a setting that would change (its "changed" list).
bool WouldChange(const Request& request, const Json& object) {
  const auto changed = object.find("changed");
  return request.check && changed != object.end() && !changed->empty();
}

// A state file named that cannot be used: its place among those named, and its problem.
struct Unusable {
  std::size_t place;
  std::string problem;
};

// Under --all a state file that cannot be used is its printer's failure, and the others
// are reached: sets those aside, keeping the usable ones in `host`.
std::vector<Unusable> SetAsideUnusable(HostChoice& host) {
  std::vector<Unusable> unusable;
  std::vector<std::filesystem::path> usable;
  for (std::size_t i = 0; i < host.stateFiles.size(); ++i) {
    if (const std::optional<std::string> problem =
            StateFilesProblem(HostChoice{host.source, {host.stateFiles[i]}})) {
      unusable.push_back({i, *problem});
    } else {
      usable.push_back(host.stateFiles[i]);
    }
  }
  host.stateFiles = std::move(usable);
  return unusable;
}

// The exit status of a command that finds no printer of the model, once it has said so;
// none where it goes on, so that the exchange says how it fails.
std::optional<int> NoPrinterFound(const Context& context, const Json& empty,
                                  const std::vector<std::string>& unidentified) {
  const Texts& texts = context.texts;
  if (context.args.all) {
    return NoPrinterForAll(context);
  }
  // A printer that did not say who it is is no proof that none is connected.
  if (!unidentified.empty()) {
    const std::string port = EscapeControls(unidentified.front());
    return FailEarly(context, empty, "CliPrinterUnidentified",
                     texts.Tr("CliPrinterUnidentified", {port}), kExitFailed);
  }
  if (context.host.isVirtual()) {
    // The virtual printers are in use already: the hint is what to look at in them.
    return FailEarly(context, empty, "CliNoPrinter",
                     texts.Tr("CliNoVirtualPrinter", {std::string(model::kProduct)}), kExitFailed);
  }
  if (!UnidentifiedPrinterDevice(context)) {
    return FailEarly(context, empty, "CliNoPrinter",
                     texts.Tr("CliNoPrinter", {std::string(model::kProduct)}), kExitFailed);
  }
  return std::nullopt;
}

// The exchanges of the printers chosen: each by its location, named by its serial number
// where that tells it apart. None chosen, and no state file set aside: one exchange
// with whatever the search finds, which says how it fails.
std::vector<Target> Targets(const Context& context, const Chosen& chosen,
                            const std::vector<Listed>& printers,
                            const std::optional<std::string>& port, bool anySetAside) {
  const Arguments& args = context.args;
  std::vector<Target> targets;
  for (const Listed* printer : chosen.printers) {
    const std::string label = SerialAmbiguous(*printer, printers) || !printer->serial
                                  ? PortText(*printer)
                                  : EscapeControls(*printer->serial);
    // Under --all the location alone chooses: each printer once, whatever its serial.
    targets.push_back({args.all ? std::nullopt : args.serial, printer->location, label,
                       printer->file.empty()
                           ? std::nullopt
                           : std::optional<std::filesystem::path>(printer->file)});
  }
  if (targets.empty() && !anySetAside) {
    targets.push_back({args.serial, port, "", std::nullopt});
  }
  return targets;
}

// The command on each target, at the same time; the trace of several is labelled.
std::vector<PrinterRun> RunOnTargets(const Context& context, const Command& command,
                                     const Request& request, const std::vector<Target>& targets) {
  std::vector<PrinterRun> runs(targets.size());
  ParallelTraceSink parallelTrace;
  std::optional<ScopedTraceSink> labelledTrace;
  if (targets.size() > 1 && TraceWanted(context.args.verbose)) {
    labelledTrace.emplace(parallelTrace);
  }
  const std::size_t atOnce = RunInParallel(targets.size(), [&](std::size_t i) {
    ParallelTraceSink::Label(targets[i].label);
    runs[i] = RunOnPrinter(context, command, request, targets[i], targets.size() == 1);
    parallelTrace.Flush();
  });
  if (atOnce < std::min(targets.size(), kMaxParallelRuns)) {
    PrintError(context.texts.Tr("CliFewerParallelRuns",
                                {std::to_string(atOnce), std::to_string(targets.size())}));
  }
  return runs;
}

// What one printer's run prints: its place in the order of the printers, its lines and
// its JSON entry.
struct Entry {
  std::size_t place;
  std::vector<std::string> out;
  std::vector<std::string> err;
  Json object;
};

// Prints the runs of the printers chosen and the state files set aside, in the order of
// the printers whenever each ended, and returns the exit status.
int Report(const Context& context, const Request& request, const Json& empty,
           const std::vector<std::filesystem::path>& named, const Chosen& chosen,
           std::vector<PrinterRun> runs, const std::vector<Unusable>& unusable) {
  const Arguments& args = context.args;
  // A printer's place among the state files named, for the order of --all's entries.
  std::map<std::string, std::size_t> places;
  for (std::size_t i = 0; i < named.size(); ++i) {
    places.emplace(named[i].string(), i);
  }
  const auto place = [&places](const std::string& file) {
    const auto found = places.find(file);
    return found == places.end() ? places.size() : found->second;
  };
  std::vector<Entry> entries;
  bool anyFailed = !unusable.empty();
  bool wouldChange = false;
  Json single;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    PrinterRun& run = runs[i];
    anyFailed |= run.failed;
    wouldChange |= WouldChange(request, run.object);
    const Listed* printer = i < chosen.printers.size() ? chosen.printers[i] : nullptr;
    Json entry = {
        {"port", printer != nullptr ? Json(PortOf(*printer)) : Json(nullptr)},
        {"serial", printer != nullptr && printer->serial ? Json(*printer->serial) : Json(nullptr)}};
    if (!args.all) {
      single = std::move(run.object);
    } else {
      entry.update(run.object);
    }
    entries.push_back({printer != nullptr && !printer->file.empty() ? place(printer->file) : i,
                       std::move(run.out), std::move(run.err), std::move(entry)});
  }
  for (const auto& [at, problem] : unusable) {
    const std::string message = context.texts.Tr("CliVirtualStateUnusable", {problem});
    Json entry = {{"port", named[at].string()}, {"serial", nullptr}};
    entry.update(empty);
    entry["errors"] = Json::array({ErrorJson("CliVirtualStateUnusable", 0, message, std::nullopt)});
    entries.push_back({at, {}, {EscapeControls(named[at].string()) + ": " + message}, entry});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.place < b.place; });
  Json results = Json::array();
  for (Entry& entry : entries) {
    for (const std::string& line : entry.out) {
      PrintLine(line);
    }
    for (const std::string& line : entry.err) {
      PrintError(line);
    }
    results.push_back(std::move(entry.object));
  }
  if (args.json) {
    PrintJson(args.all ? Json{{"printers", results}, {"errors", Json::array()}} : single);
  }
  if (anyFailed) {
    return kExitFailed;
  }
  return wouldChange ? kExitWouldChange : kExitOk;
}

// A command that goes to the chosen printers, once the state files are looked at:
// finds the printers of the model, chooses among them and runs on each.
int RunOnChosen(const Context& context, const Command& command, const Request& request,
                const Json& empty, const std::vector<std::filesystem::path>& named,
                const std::vector<Unusable>& unusable) {
  const Arguments& args = context.args;
  HostStatus status = 0;
  std::vector<std::string> unidentified;
  std::vector<Listed> printers;
  if (!context.host.isVirtual() || !context.host.stateFiles.empty()) {
    printers = ModelPrinters(context, false, status, &unidentified);
  }
  if (printers.empty() && status == 0 && unusable.empty()) {
    if (const std::optional<int> exit = NoPrinterFound(context, empty, unidentified)) {
      return *exit;
    }
  }
  std::optional<std::string> port;
  if (args.port) {
    // A virtual printer's location is its resolved state file, however it is named.
    port = SearchLocation(context.host, *args.port);
  }
  const Chosen chosen =
      ChoosePrinters(printers, port, args.port.value_or(""), args.serial, args.all, context.texts);
  if (chosen.refusal) {
    return FailEarly(context, empty, chosen.refusal->key, context.texts.Tr(*chosen.refusal),
                     chosen.usage ? kExitUsage : kExitFailed);
  }
  const std::vector<Target> targets = Targets(context, chosen, printers, port, !unusable.empty());
  return Report(context, request, empty, named, chosen,
                RunOnTargets(context, command, request, targets), unusable);
}

int RunCommand(Context& context, const Command& command, const Request& request) {
  const Json empty = command.empty(request);
  if (const std::optional<VirtualLine> line = VirtualPrinterLine(context.host)) {
    PrintError(context.texts.Tr(line->key, {line->files}));
  }
  if (command.reach == Reach::kEveryPrinterAsIs) {
    return command.runAlone(context);
  }
  const std::vector<std::filesystem::path> named = context.host.stateFiles;
  std::vector<Unusable> unusable;
  if (context.args.all && command.reach == Reach::kChosenPrinters && context.host.isVirtual()) {
    unusable = SetAsideUnusable(context.host);
  } else if (const std::optional<std::string> problem = StateFilesProblem(context.host)) {
    // Otherwise a state file that cannot be used is reported before anything runs.
    return FailEarly(context, empty, "CliVirtualStateUnusable",
                     context.texts.Tr("CliVirtualStateUnusable", {*problem}), kExitFailed);
  }
  if (command.reach == Reach::kEveryPrinter) {
    return command.runAlone(context);
  }
  return RunOnChosen(context, command, request, empty, named, unusable);
}

int Run(const Arguments& args, const StringsTable& strings, const Texts& texts) {
  Context context{args, strings, texts, {}};
  const auto usage_error = [&](const Message& message,
                               const std::optional<std::string>& setting = std::nullopt,
                               bool hintHelp = true) {
    return FailEarly(context, Json::object(), message.key, texts.Tr(message), kExitUsage, setting,
                     hintHelp);
  };
  if (args.error) {
    return usage_error(*args.error);
  }
  if (args.help) {
    PrintLine(HelpText(texts));
    return kExitOk;
  }
  if (args.version) {
    PrintLine(std::string("lx4170ctl ") + LX4170_VERSION);
    return kExitOk;
  }
  if (args.positional.empty()) {
    return usage_error(Msg("CliNoCommand"));
  }
  const std::string& word = args.positional[0];
  const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&word](const Command& c) { return c.name == word; });
  if (command == kCommands.end()) {
    std::vector<std::string> names;
    for (const Command& c : kCommands) {
      names.emplace_back(c.name);
    }
    return usage_error(Msg("CliUnknownCommand", {EscapeControls(word)}, Suggestion(word, names)));
  }
  if (args.check && !command->takesCheck) {
    return usage_error(Msg("CliOptionNotForCommand", {"--check", word}));
  }
  if (args.all && (args.serial || args.port)) {
    return usage_error(Msg("CliOptionsConflict", {"--all", args.serial ? "--serial" : "--port"}));
  }
  const std::vector<std::string> operands(args.positional.begin() + 1, args.positional.end());
  Checked checked = command->check(operands, texts);
  if (!checked.request) {
    // The help is about the command line; a profile's problem is in the file it names.
    const bool aboutProfile = command->operands == Operands::kProfile && operands.size() == 1;
    return usage_error(checked.error, checked.setting, !aboutProfile);
  }
  checked.request->check = args.check;
  checked.request->stopWhenSilent = args.all;

  if (!checked.request->needsPrinters) {
    return command->runAlone(context);
  }
  // The transport's trace goes to standard error only when asked for (--verbose or
  // LX4170_TRACE).
  NullTraceSink no_trace;
  std::optional<ScopedTraceSink> quiet;
  if (!TraceWanted(args.verbose)) {
    quiet.emplace(no_trace);
  }
  context.host = ChooseHost(args.virtualFiles);
  return RunCommand(context, *command, *checked.request);
}

}  // namespace
}  // namespace ctl

int RunLx4170ctl(int argc, char** argv) {
  const ctl::Arguments args =
      ctl::ParseArguments(std::span<char*>(argv, static_cast<std::size_t>(argc)));
  const Translations translations(args.language.value_or(""));
  const CatalogueStringsTable strings(translations);
  const Texts texts(strings);
  if (!translations.matched() && args.language) {
    ctl::PrintError(texts.Tr("CliUnknownLanguage",
                             {EscapeControls(*args.language), ctl::Join(AvailableLanguages())}));
  }
  if (const std::optional<std::string> trace = TraceVariableNotUnderstood()) {
    ctl::PrintError(texts.Tr("CliTraceVariableUnknown", {EscapeControls(*trace)}));
  }
  const int status = ctl::Run(args, strings, texts);
  // Output that did not reach its file is a failure, e.g. on a full disk.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int error = errno != 0 ? errno : EIO;
    std::clearerr(stdout);
    ctl::PrintError(texts.Tr("CliCannotWriteOutput", {std::strerror(error)}));
    return ctl::kExitFailed;
  }
  return status;
}

}  // namespace lx4170
