// SPDX-License-Identifier: MIT

#include "cli/ctl.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/completion.h"
#include "cli/doctor.h"
#include "cli/text_ports.h"
#include "cli/texts.h"
#include "cli/values.h"
#include "hosts/host_choice.h"
#include "platform/format.h"
#include "platform/trace.h"
#include "resources/strings.h"
#include "settings/command_set.h"
#include "settings/profile.h"
#include "settings/usb_com.h"
#include "usb/libusb/device_probe.h"
#include "usb/libusb/libusb_host.h"
#include "usb/model.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"
#include "virtual/virtual_host.h"

namespace lx4170 {
namespace {

using Json = nlohmann::ordered_json;

// 3 is apply --check's "something would change"; a failure still gives 1.
enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitWouldChange = 3 };

// The version of the --json objects' shape, the first key of each.
constexpr int kJsonSchema = kProfileSchema;

using Name = SettingName;

// The settings under the names the tool and its JSON use, in the window's order, which
// is also the order in which a profile is applied: the profiles' own table.
constexpr const std::array<Name, 5>& kSettings = kProfileSettings;
constexpr std::array<Name, 3> kTestPrints{
    {{"length", ModeLength}, {"full-cut", ModeFullcut}, {"half-cut", ModeHalfcut}}};
constexpr std::array<Name, 2> kResetGroups{
    {{"basic", ModeBasicReset}, {"calibration", ModeCalibrationReset}}};

// The window's default selections: "OFF", "ESC/P", "0.0%", "0.0mm", "0.0mm".
constexpr std::array<int, 5> kDefaultSelection{0, 0, 4, 2, 2};

std::size_t SlotOf(SettingMode mode) {
  return static_cast<std::size_t>(mode) - 1;
}

// Names count in any letter case.
template <std::size_t N>
std::optional<SettingMode> Find(const std::array<Name, N>& names, std::string_view name) {
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  for (const Name& entry : names) {
    if (std::equal(entry.name.begin(), entry.name.end(), name.begin(), name.end(), same)) {
      return entry.mode;
    }
  }
  return std::nullopt;
}

std::string NameOf(SettingMode mode) {
  for (const Name& entry : kSettings) {
    if (entry.mode == mode) {
      return std::string(entry.name);
    }
  }
  return {};
}

template <std::size_t N>
std::string JoinNames(const std::array<Name, N>& names) {
  std::string text;
  for (const Name& entry : names) {
    text += (text.empty() ? "" : ", ");
    text += entry.name;
  }
  return text;
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += (text.empty() ? "" : ", ");
    text += item;
  }
  return text;
}

void PrintError(const std::string& text) {
  std::fprintf(stderr, "lx4170ctl: %s\n", text.c_str());
}

void PrintLine(const std::string& text) {
  std::fprintf(stdout, "%s\n", text.c_str());
}

void PrintJson(const Json& object) {
  Json versioned = {{"schema", kJsonSchema}};
  versioned.update(object);
  PrintLine(versioned.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// ---- The command line ------------------------------------------------------------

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
constexpr std::array<std::pair<std::string_view, OptionValue>, 4> kValueOptions{
    {{"--virtual", OptionValue::kStateFile},
     {"--serial", OptionValue::kSerial},
     {"--port", OptionValue::kPort},
     {"--lang", OptionValue::kLanguage}}};
constexpr std::array<std::pair<std::string_view, bool Arguments::*>, 6> kFlags{
    {{"--all", &Arguments::all},
     {"--check", &Arguments::check},
     {"--json", &Arguments::json},
     {"--verbose", &Arguments::verbose},
     {"--help", &Arguments::help},
     {"--version", &Arguments::version}}};

bool TakesValue(std::string_view name) {
  return std::any_of(kValueOptions.begin(), kValueOptions.end(),
                     [name](const auto& option) { return option.first == name; });
}

// Options are the arguments that begin with "--", or with "-" and a letter ("-h"),
// anywhere on the line, up to a "--". Otherwise a single "-" begins a value, such as
// "-0.5mm" or "-.5", or names standard input.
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
      if (!value && i + 1 < argv.size()) {
        value = argv[++i];
      }
      if (!value || value->empty()) {
        fail(Msg("CliOptionNeedsValue", {EscapeControls(name)}));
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

// A profile: the values to apply, in the order of kSettings.
struct ProfileEntry {
  SettingMode mode;
  int index;  // the entry of the setting's choice list
};

// What a valid command line asks for.
struct Request {
  std::vector<SettingMode> modes;  // get: the settings; set, test-print: one; reset: the group
  int index = -1;                  // set, test-print: the entry of the value
  std::vector<ProfileEntry> profile;
  bool check = false;  // apply --check
  // --all: a printer that gives no answer to a read is asked nothing more, so that it
  // holds up the run of every printer by one read budget, not by one per setting.
  bool stopWhenSilent = false;
};

struct Checked {
  std::optional<Request> request;
  Message error;
  std::optional<std::string> setting;  // the setting the error concerns
};

Checked Fail(Message message, std::optional<std::string> setting = std::nullopt) {
  return Checked{std::nullopt, std::move(message), std::move(setting)};
}

struct Command;
Checked WrongArguments(const Command& command, const Texts& texts);

// The entry of `mode`'s list that `value` names, or the usage error that says it does not.
Checked CheckValue(SettingMode mode, std::string_view value, const Texts& texts, Request request) {
  const std::vector<std::string> titles = ChoiceTitles(mode, texts.Raster());
  const ValueLookup found = FindValue(mode, titles, value);
  request.index = found.index;
  if (!found.candidates.empty()) {
    return Fail(
        Msg("CliValueAmbiguous", {EscapeControls(value), NameOf(mode), Join(found.candidates)}),
        NameOf(mode));
  }
  if (request.index < 0) {
    return Fail(Msg("CliValueNotInList", {EscapedExcerpt(value), NameOf(mode), Join(titles)}),
                NameOf(mode));
  }
  return Checked{std::move(request), {}, {}};
}

// ---- Profiles --------------------------------------------------------------------

Checked CheckProfile(const std::string& file, const Texts& texts, Request request) {
  const std::string shown = EscapeControls(file);
  const ProfileRead read = ReadProfile(file);
  switch (read.problem) {
    case ProfileRead::Problem::kNone:
      break;
    case ProfileRead::Problem::kSystem:
      return Fail(Msg("CliProfileUnreadable", {shown, std::strerror(read.error)}));
    case ProfileRead::Problem::kFolder:
      return Fail(Msg("CliProfileFolder", {shown}));
    case ProfileRead::Problem::kNotAFile:
      return Fail(Msg("CliProfileNotAFile", {shown}));
    case ProfileRead::Problem::kTooLarge:
      return Fail(Msg("CliProfileTooLarge", {shown}));
  }
  const ParsedProfile profile = ParseProfile(read.text);
  if (profile.malformed && profile.malformed->duplicateKey) {
    return Fail(
        Msg("CliProfileDuplicateKey", {shown, EscapedExcerpt(*profile.malformed->duplicateKey),
                                       std::to_string(profile.malformed->line)}));
  }
  if (profile.malformed) {
    return Fail(Msg("CliProfileMalformed", {shown, std::to_string(profile.malformed->line),
                                            std::to_string(profile.malformed->column),
                                            EscapeControls(profile.malformed->what)}));
  }
  if (profile.notAnObject) {
    return Fail(Msg("CliProfileNotAnObject", {shown}));
  }
  // What --json printed carries the version of its shape; this tool reads its own.
  if (profile.otherSchema) {
    return Fail(Msg("CliProfileSchemaUnknown",
                    {shown, EscapedExcerpt(*profile.otherSchema), std::to_string(kProfileSchema)}));
  }
  if (profile.failedRead) {
    return profile.failedRead->empty()
               ? Fail(Msg("CliProfileFromFailedRead", {shown}))
               : Fail(Msg("CliProfileFromFailedReadNotRead", {shown, Join(*profile.failedRead)}));
  }
  if (!profile.unknownKeys.empty()) {
    std::vector<std::string> unknown;
    for (const std::string& key : profile.unknownKeys) {
      unknown.push_back(EscapedExcerpt(key));
    }
    return Fail(Msg("CliProfileUnknownKeys", {shown, Join(unknown), JoinNames(kSettings)}));
  }
  for (const ProfileValue& value : profile.values) {
    Checked checked = CheckValue(value.mode, value.value, texts, {});
    if (!checked.request) {
      return checked;
    }
    request.profile.push_back({value.mode, checked.request->index});
  }
  return Checked{std::move(request), {}, {}};
}

// ---- Running a command on one printer --------------------------------------------

// An error the tool itself reports besides the service's alerts, e.g. a value read back
// that is not the one asked for.
struct ToolError {
  std::string key;
  std::string message;
  std::optional<std::string> setting;
};

// The service with text versions of the window's controls, aimed at one printer.
class Session {
 public:
  Session(UsbHost& host, const StringsTable& strings, const Texts& texts, bool progress,
          const std::optional<std::string>& serial, const std::optional<std::string>& location)
      : texts_(texts),
        lists_(MakeLists(texts)),
        progress_(stderr, progress),
        alerts_(progress_),
        com_(host, lists_[0], lists_[1], lists_[2], lists_[3], lists_[4], fields_[0], fields_[1],
             fields_[2], fields_[3], fields_[4], progress_, strings, alerts_) {
    com_.SetDeviceInf(model::kManufacturer, model::kProduct, serial.value_or(""));
    com_.SetLocation(location);
  }

  CUsbCom& com() { return com_; }
  const Texts& texts() const { return texts_; }
  ChoiceListInMemory& list(SettingMode mode) { return lists_[SlotOf(mode)]; }
  // The alerts that follow concern `mode`'s setting (none for 0).
  void Concerning(SettingMode mode) {
    alerts_.Concerning(mode >= ModePower && mode <= ModeHalfcut
                           ? std::optional<std::string>(NameOf(mode))
                           : std::nullopt);
  }
  const std::vector<RaisedAlert>& alerts() const { return alerts_.alerts(); }
  bool AlertFor(SettingMode mode) const {
    const std::string name = NameOf(mode);
    return std::any_of(alerts().begin(), alerts().end(),
                       [&name](const RaisedAlert& alert) { return alert.setting == name; });
  }
  void ClearProgress() { progress_.Clear(); }

  // The text shown for a setting: its current-value field, or "Unknown" when the field
  // has no text (a command-mode value that has no entry).
  std::string Shown(SettingMode mode) const {
    const std::string& text = fields_[SlotOf(mode)].text();
    return text.empty() ? texts_.Tr(kUnknownKey) : text;
  }
  // The value read for a setting, or null when the read failed.
  Json ShownJson(SettingMode mode, UsbResult result) const {
    const std::string& text = fields_[SlotOf(mode)].text();
    return result == kUsbSuccess && !text.empty() ? Json(text) : Json(nullptr);
  }
  std::string Title(SettingMode mode, int index) const {
    return lists_[SlotOf(mode)].itemTitleAtIndex(index);
  }

 private:
  static std::array<ChoiceListInMemory, 5> MakeLists(const Texts& texts) {
    std::array<ChoiceListInMemory, 5> lists;
    for (const Name& entry : kSettings) {
      const std::size_t slot = SlotOf(entry.mode);
      lists[slot] =
          ChoiceListInMemory(ChoiceTitles(entry.mode, texts.Raster()), kDefaultSelection[slot]);
    }
    return lists;
  }

  const Texts& texts_;
  std::array<ChoiceListInMemory, 5> lists_;
  std::array<ValueFieldInMemory, 5> fields_;
  TerminalProgress progress_;
  RecordingAlertPresenter alerts_;
  CUsbCom com_;
};

// What a command did on one printer: its JSON object (without "errors"), its lines for
// standard output, the tool's own errors, and whether it failed.
struct Outcome {
  Json object = Json::object();
  std::vector<std::string> lines;
  std::vector<ToolError> errors;
  bool failed = false;
};

std::string SettingLine(const Session& session, SettingMode mode) {
  return NameOf(mode) + ": " + session.Shown(mode);
}

// After a write: the value read back must be the one asked for. An alert about the
// setting already says what went wrong, so only a silent difference is reported.
void CompareReadBack(Session& session, SettingMode mode, int wanted, Outcome& outcome) {
  const std::string asked = session.Title(mode, wanted);
  const std::string held = session.Shown(mode);
  if (held == asked || session.AlertFor(mode)) {
    return;
  }
  outcome.errors.push_back({"CliReadBackDiffers",
                            session.texts().Tr("CliReadBackDiffers", {NameOf(mode), asked, held}),
                            NameOf(mode)});
  outcome.failed = true;
}

// With --all, a printer that gave no answer to a read is not asked the remaining reads
// of the command: each would wait its whole read budget too. They are reported as not
// read, under the key of the read that failed. One printer alone is asked each setting:
// a printer that dropped one reply still gives the others.
void NotAsked(Session& session, SettingMode mode, SettingMode unanswered, Outcome& outcome) {
  const std::string key =
      session.alerts().empty() ? "GettingGetCommandError" : session.alerts().back().key;
  outcome.errors.push_back(
      {key, session.texts().Tr("CliNotAskedAfterNoAnswer", {NameOf(mode), NameOf(unanswered)}),
       NameOf(mode)});
  outcome.failed = true;
}

Outcome RunGet(Session& session, const Request& request) {
  Outcome outcome;
  std::optional<SettingMode> unanswered;
  for (const SettingMode mode : request.modes) {
    if (unanswered) {
      NotAsked(session, mode, *unanswered, outcome);
      outcome.object[NameOf(mode)] = nullptr;
      outcome.lines.push_back(SettingLine(session, mode));
      continue;
    }
    session.Concerning(mode);
    const UsbResult result = session.com().GetSetting(0, mode);
    outcome.failed |= result != kUsbSuccess;
    outcome.object[NameOf(mode)] = session.ShownJson(mode, result);
    outcome.lines.push_back(SettingLine(session, mode));
    if (result == kUsbReadFailed && request.stopWhenSilent) {
      unanswered = mode;
    }
  }
  return outcome;
}

Outcome RunSet(Session& session, const Request& request) {
  Outcome outcome;
  const SettingMode mode = request.modes[0];
  session.Concerning(mode);
  session.list(mode).selectItemAtIndex(request.index);
  const UsbResult result = session.com().SetSetting(0, mode);
  outcome.failed = result != kUsbSuccess;
  outcome.object[NameOf(mode)] = session.ShownJson(mode, result);
  outcome.lines.push_back(SettingLine(session, mode));
  if (result == kUsbSuccess) {
    CompareReadBack(session, mode, request.index, outcome);
  }
  return outcome;
}

Outcome RunReset(Session& session, const Request& request) {
  Outcome outcome;
  const SettingMode group = request.modes[0];
  session.Concerning(group);
  const UsbResult result = session.com().SetSetting(1, group);
  outcome.failed = result != kUsbSuccess;
  for (const SettingMode member : ResetMembers(group)) {
    outcome.object[NameOf(member)] = session.ShownJson(member, result);
    outcome.lines.push_back(SettingLine(session, member));
    if (result == kUsbSuccess) {
      CompareReadBack(session, member, kDefaultSelection[SlotOf(member)], outcome);
    }
  }
  return outcome;
}

Outcome RunTestPrint(Session& session, const Request& request) {
  Outcome outcome;
  const SettingMode mode = request.modes[0];
  // The status request and its refusals (cover open, no tape) concern the printer; the
  // test print's own failure names its setting by its key.
  session.Concerning(SettingMode{0});
  ChoiceListInMemory& list = session.list(mode);
  list.selectItemAtIndex(request.index);
  const std::size_t alertsBefore = session.alerts().size();
  const UsbResult result = session.com().TestPrint(mode);
  // A refused test print (cover open, no tape) returns 0 but raises its alert.
  const bool printed = result == kUsbSuccess && session.alerts().size() == alertsBefore;
  outcome.failed = !printed;
  outcome.object["printed"] = printed;
  outcome.object["setting"] = NameOf(mode);
  outcome.object["value"] = list.titleOfSelectedItem();
  if (printed) {
    outcome.lines.push_back(
        session.texts().Tr("CliTestPrintDone", {NameOf(mode), list.titleOfSelectedItem()}));
  }
  return outcome;
}

Outcome RunStatus(Session& session, const Request& /*request*/) {
  Outcome outcome;
  session.Concerning(SettingMode{0});
  PrinterReply reply;
  CUsb& transport = session.com().transport();
  const UsbResult result = transport.GetStatus(reply.bytes);
  if (result != kUsbSuccess) {
    session.com().mRunAlertPanel("TransmitError",
                                 static_cast<std::int32_t>(transport.GetLastOSError()));
  }
  const bool ok = result == kUsbSuccess;
  outcome.failed = !ok;
  outcome.object["cover-open"] = ok ? Json(reply.CoverOpen()) : Json(nullptr);
  outcome.object["no-tape"] = ok ? Json(reply.NoTape()) : Json(nullptr);
  outcome.object["reply"] = ok ? Json(reply.bytes) : Json(nullptr);
  if (ok) {
    const Texts& texts = session.texts();
    outcome.lines.push_back(reply.CoverOpen() ? texts.Tr("CliCoverOpen")
                                              : texts.Tr("CliCoverClosed"));
    outcome.lines.push_back(reply.NoTape() ? texts.Tr("CliTapeMissing")
                                           : texts.Tr("CliTapeLoaded"));
  }
  return outcome;
}

// Reads the profile's settings, then writes those that differ, each with its read-back
// check, in the order of kSettings; with --check it writes nothing.
Outcome RunApply(Session& session, const Request& request) {
  Outcome outcome;
  const Texts& texts = session.texts();
  bool allRead = true;
  std::optional<SettingMode> unanswered;
  std::vector<std::string> before(kSettings.size());
  for (const ProfileEntry& entry : request.profile) {
    if (unanswered) {
      NotAsked(session, entry.mode, *unanswered, outcome);
      continue;
    }
    session.Concerning(entry.mode);
    const UsbResult result = session.com().GetSetting(0, entry.mode);
    allRead &= result == kUsbSuccess;
    before[SlotOf(entry.mode)] = session.Shown(entry.mode);
    if (result == kUsbReadFailed && request.stopWhenSilent) {
      unanswered = entry.mode;
    }
  }
  Json changed = Json::array();
  Json unchanged = Json::array();
  Json settings = Json::object();
  if (!allRead) {
    outcome.failed = true;
    outcome.errors.push_back({"CliApplyNotRead", texts.Tr("CliApplyNotRead"), std::nullopt});
  }
  for (const ProfileEntry& entry : request.profile) {
    const std::string name = NameOf(entry.mode);
    const std::string& was = before[SlotOf(entry.mode)];
    const std::string wanted = session.Title(entry.mode, entry.index);
    if (!allRead) {
      settings[name] = session.ShownJson(entry.mode, kUsbNoPrinter);
      continue;
    }
    if (was == wanted) {
      unchanged.push_back(name);
      settings[name] = was;
      outcome.lines.push_back(texts.Tr("CliApplyUnchanged", {name, was}));
      continue;
    }
    if (request.check || outcome.failed) {
      // With --check, or after a failed write, the value stays what it was.
      settings[name] = was;
      if (request.check) {
        changed.push_back(name);
        outcome.lines.push_back(texts.Tr("CliApplyWouldChange", {name, was, wanted}));
      }
      continue;
    }
    session.Concerning(entry.mode);
    session.list(entry.mode).selectItemAtIndex(entry.index);
    const UsbResult result = session.com().SetSetting(0, entry.mode);
    settings[name] = session.ShownJson(entry.mode, result);
    if (result != kUsbSuccess) {
      outcome.failed = true;
      continue;
    }
    changed.push_back(name);
    outcome.lines.push_back(texts.Tr("CliApplyChanged", {name, was, session.Shown(entry.mode)}));
    CompareReadBack(session, entry.mode, entry.index, outcome);
  }
  outcome.object["changed"] = std::move(changed);
  outcome.object["unchanged"] = std::move(unchanged);
  outcome.object["settings"] = std::move(settings);
  return outcome;
}

// ---- The commands ----------------------------------------------------------------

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

// What the whole run knows besides the command's own request.
struct Context {
  const Arguments& args;
  const StringsTable& strings;
  const Texts& texts;
  HostChoice host;
  std::vector<PrinterState> states;  // of the virtual printers, in bus order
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

Checked NoOperands(const std::vector<std::string>& operands, const Command& command,
                   const Texts& texts) {
  return operands.empty() ? Checked{Request{}, {}, {}} : WrongArguments(command, texts);
}

extern const std::array<Command, 9> kCommands;

const Command& CommandNamed(std::string_view name) {
  return *std::find_if(kCommands.begin(), kCommands.end(),
                       [name](const Command& command) { return command.name == name; });
}

// The command with its arguments, e.g. "set SETTING VALUE".
std::string Synopsis(const Command& command, const Texts& texts) {
  std::string text(command.name);
  if (!command.argumentsKey.empty()) {
    text += " " + texts.Tr(command.argumentsKey);
  }
  return text;
}

Checked WrongArguments(const Command& command, const Texts& texts) {
  return Fail(Msg("CliWrongArguments",
                  {std::string(command.name), "lx4170ctl " + Synopsis(command, texts)}));
}

Checked CheckGet(const std::vector<std::string>& operands, const Texts& /*texts*/) {
  Request request;
  for (const std::string& name : operands) {
    const auto mode = Find(kSettings, name);
    if (!mode) {
      return Fail(Msg("CliUnknownSetting", {EscapeControls(name), JoinNames(kSettings)}));
    }
    request.modes.push_back(*mode);
  }
  if (request.modes.empty()) {
    for (const Name& entry : kSettings) {
      request.modes.push_back(entry.mode);
    }
  }
  return Checked{request, {}, {}};
}

Checked CheckSet(const std::vector<std::string>& operands, const Texts& texts) {
  // More words than one value: most likely a value with a blank, such as
  // Zimbrel Template, that the shell split.
  if (operands.size() > 2) {
    std::string words;
    for (std::size_t i = 1; i < operands.size(); ++i) {
      words += (i > 1 ? " " : "") + EscapeControls(operands[i]);
    }
    return Fail(Msg("CliQuoteTheValue", {EscapeControls(operands[0]), words}));
  }
  if (operands.size() != 2) {
    return WrongArguments(CommandNamed("set"), texts);
  }
  const auto mode = Find(kSettings, operands[0]);
  if (!mode) {
    return Fail(Msg("CliUnknownSetting", {EscapeControls(operands[0]), JoinNames(kSettings)}));
  }
  Request request;
  request.modes.push_back(*mode);
  return CheckValue(*mode, operands[1], texts, request);
}

Checked CheckTestPrint(const std::vector<std::string>& operands, const Texts& texts) {
  if (operands.size() != 2) {
    return WrongArguments(CommandNamed("test-print"), texts);
  }
  const auto mode = Find(kTestPrints, operands[0]);
  if (!mode) {
    if (Find(kSettings, operands[0])) {
      return Fail(Msg("CliNoTestPrint", {EscapeControls(operands[0]), JoinNames(kTestPrints)}),
                  operands[0]);
    }
    return Fail(Msg("CliUnknownSetting", {EscapeControls(operands[0]), JoinNames(kTestPrints)}));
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
    return Fail(
        Msg("CliUnknownResetGroup", {EscapeControls(operands[0]), JoinNames(kResetGroups)}));
  }
  Request request;
  request.modes.push_back(*mode);
  return Checked{request, {}, {}};
}

// The shell, or "serials" and "ports": the scripts' own requests for the printers'
// serial numbers and ports.
Checked CheckCompletion(const std::vector<std::string>& operands, const Texts& texts) {
  if (operands.size() != 1 ||
      (!ShellNamed(operands[0]) && operands[0] != "serials" && operands[0] != "ports")) {
    return WrongArguments(CommandNamed("completion"), texts);
  }
  return Checked{Request{}, {}, {}};
}

Checked CheckApply(const std::vector<std::string>& operands, const Texts& texts) {
  if (operands.size() != 1) {
    return WrongArguments(CommandNamed("apply"), texts);
  }
  return CheckProfile(operands[0], texts, {});
}

// The objects the commands print when they fail before any exchange: their own keys,
// with nothing in them.
Json NullSettings(std::span<const SettingMode> modes) {
  Json object = Json::object();
  for (const SettingMode mode : modes) {
    object[NameOf(mode)] = nullptr;
  }
  return object;
}

Json EmptySettings(const Request& request) {
  return NullSettings(request.modes);
}

Json EmptyGroup(const Request& request) {
  return NullSettings(ResetMembers(request.modes[0]));
}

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

// ---- list and doctor: every printer at once --------------------------------------

// A printer of the model on the bus in use.
struct Listed {
  unsigned bus = 0;
  unsigned address = 0;
  std::string location;  // where the search finds it (its USB port path, or state file)
  std::optional<std::string> serial;
  std::string access;  // "ok", "no permission", "busy", or "cannot open"
  HostStatus openStatus = 0;
  std::string file;  // a virtual printer's state file, as given
  std::optional<std::string> product;
  std::optional<std::uint16_t> release;  // bcdDevice
  std::optional<std::string> deviceId;
};

// Whether another program holds one of the device's printer interfaces.
bool Held(const DeviceProbe& probe) {
  return std::any_of(
      probe.interfaces.begin(), probe.interfaces.end(), [](const InterfaceProbe& interface) {
        return interface.driverName == "usbfs" || interface.claimStatus == host_error::kBusy;
      });
}

// A USB port path as numbers, "1-2.10" as {1, 2, 10}, so that ports sort as the bus
// tree has them.
std::vector<unsigned long> PortNumbers(std::string_view port) {
  std::vector<unsigned long> numbers;
  for (std::size_t at = 0; at <= port.size();) {
    const std::size_t end = std::min(port.find_first_of("-.", at), port.size());
    numbers.push_back(std::strtoul(std::string(port.substr(at, end - at)).c_str(), nullptr, 10));
    at = end + 1;
  }
  return numbers;
}

// The printers of the model as every exchange identifies them: the virtual printers that
// are connected (bus 0, numbered from 1 in the order of their files), or the printers on
// USB in the order of their ports. `access` probes each USB printer's interfaces (a
// claim for a moment), as list shows it.
std::vector<Listed> ModelPrinters(const Context& context, bool access, HostStatus& status) {
  const std::unique_ptr<UsbHost> host = MakeHost(context.host);
  CUsb usb(*host);
  PrinterSearch search = usb.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt);
  status = search.status;
  std::vector<Listed> printers;
  const UsbDeviceListing listing =
      context.host.isVirtual() ? UsbDeviceListing{} : ListPrinterDevices();
  // A virtual printer's location is its resolved state file.
  std::vector<std::string> resolved;
  for (const std::filesystem::path& file : context.host.stateFiles) {
    resolved.push_back(StateFile(file).resolved().string());
  }
  for (FoundPrinter& found : search.printers) {
    Listed printer{0, 0,  found.location,           std::nullopt,  "ok",
                   0, "", std::move(found.product), found.release, std::move(found.deviceId)};
    // An empty serial number is none: it matches every printer.
    if (found.serial && !found.serial->empty()) {
      printer.serial = std::move(found.serial);
    }
    if (context.host.isVirtual()) {
      for (std::size_t i = 0; i < resolved.size(); ++i) {
        if (resolved[i] == found.location) {
          printer.address = static_cast<unsigned>(i + 1);
          printer.file = context.host.stateFiles[i].string();
        }
      }
      printers.push_back(std::move(printer));
      continue;
    }
    const auto device = std::find_if(
        listing.devices.begin(), listing.devices.end(),
        [&found](const UsbDeviceInfo& info) { return info.portPath == found.location; });
    if (device != listing.devices.end()) {
      printer.bus = device->bus;
      printer.address = device->address;
      printer.openStatus = device->openStatus;
      if (device->openStatus == host_error::kAccess) {
        printer.access = "no permission";
      } else if (device->openStatus != 0) {
        printer.access = "cannot open";
      } else if (access && Held(ProbePrinterDevice(*device, kSysUsbDevicesDir))) {
        printer.access = "busy";
      }
    }
    printers.push_back(std::move(printer));
  }
  if (!context.host.isVirtual()) {
    std::stable_sort(printers.begin(), printers.end(), [](const Listed& a, const Listed& b) {
      return PortNumbers(a.location) < PortNumbers(b.location);
    });
  }
  return printers;
}

// A printer's location as the user names it: a virtual printer by its state file as
// given; PortText is that for messages.
std::string PortOf(const Listed& printer) {
  return printer.file.empty() ? printer.location : printer.file;
}

std::string PortText(const Listed& printer) {
  return EscapeControls(PortOf(printer));
}

// Whether another connected printer has the same serial number, or the printer has none:
// then only its location tells it apart.
bool SerialAmbiguous(const Listed& printer, const std::vector<Listed>& printers) {
  return !printer.serial ||
         std::count_if(printers.begin(), printers.end(), [&printer](const Listed& other) {
           return other.serial == printer.serial;
         }) > 1;
}

// The ports of printers that share a serial number, one entry per serial: "1-2, 1-3".
std::vector<std::pair<std::string, std::string>> SharedSerials(
    const std::vector<Listed>& printers) {
  std::vector<std::pair<std::string, std::string>> shared;
  for (const Listed& printer : printers) {
    if (!printer.serial || !SerialAmbiguous(printer, printers)) {
      continue;
    }
    const std::string serial = EscapeControls(*printer.serial);
    const auto known = std::find_if(shared.begin(), shared.end(),
                                    [&serial](const auto& entry) { return entry.first == serial; });
    if (known == shared.end()) {
      shared.emplace_back(serial, PortText(printer));
    } else {
      known->second += ", " + PortText(printer);
    }
  }
  return shared;
}

std::string SerialText(const std::optional<std::string>& serial, const Texts& texts) {
  return serial ? EscapeControls(*serial) : texts.Tr("CliListNoSerial");
}

std::string AccessText(const Listed& printer, const Texts& texts) {
  if (printer.access == "ok") {
    return texts.Tr("CliListAccessOk");
  }
  if (printer.access == "busy") {
    return texts.Tr("CliListAccessBusy");
  }
  if (printer.access == "no permission") {
    return texts.Tr("CliListAccessNoPermission", {std::to_string(printer.openStatus)});
  }
  return texts.Tr("CliListAccessCannotOpen", {std::to_string(printer.openStatus)});
}

// A USB release number as its binary-coded decimal digits read: 0x0123 is "1.23".
std::string ReleaseText(std::optional<std::uint16_t> release) {
  return release ? Format("%x.%02x", *release >> 8, *release & 0xFF) : "";
}

// The columns of the text table, each as wide as its widest cell (in characters).
std::string TableText(const std::vector<std::vector<std::string>>& rows) {
  const auto width = [](const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  };
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], width(row[i]));
    }
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) {
        line += std::string(widths[i] - width(row[i]) + 2, ' ');
      }
    }
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  return text;
}

Json ErrorJson(const std::string& key, std::int32_t code, const std::string& message,
               const std::optional<std::string>& setting) {
  return {{"key", key},
          {"code", code},
          {"message", message},
          {"setting", setting ? Json(*setting) : Json(nullptr)}};
}

int RunList(const Context& context) {
  const Texts& texts = context.texts;
  HostStatus status = 0;
  const std::vector<Listed> printers = ModelPrinters(context, true, status);
  Json list = Json::array();
  Json errors = Json::array();
  if (status != 0) {
    const std::string message = texts.Tr("CliListFailed", {std::to_string(status)});
    PrintError(message);
    errors.push_back(ErrorJson("CliListFailed", status, message, std::nullopt));
  }
  std::vector<std::vector<std::string>> rows;
  rows.push_back({texts.Tr("CliListPort"), texts.Tr("CliListBus"), texts.Tr("CliListAddress"),
                  texts.Tr("CliListSerial"), texts.Tr("CliListProduct"), texts.Tr("CliListRelease"),
                  texts.Tr("CliListAccess"), texts.Tr("CliListDeviceId")});
  const auto text = [](const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
  };
  for (const Listed& printer : printers) {
    list.push_back(
        {{"port", PortOf(printer)},
         {"bus", printer.bus},
         {"address", printer.address},
         {"serial", text(printer.serial)},
         {"product", text(printer.product)},
         {"release", printer.release ? Json(ReleaseText(printer.release)) : Json(nullptr)},
         {"device-id", text(printer.deviceId)},
         {"access", printer.access}});
    rows.push_back({PortText(printer), Format("%03u", printer.bus), Format("%03u", printer.address),
                    SerialText(printer.serial, texts), EscapeControls(printer.product.value_or("")),
                    ReleaseText(printer.release), AccessText(printer, texts),
                    EscapeControls(printer.deviceId.value_or(""))});
  }
  if (!context.args.json && !printers.empty()) {
    std::fputs(TableText(rows).c_str(), stdout);
  }
  // Printers that share a serial number can only be told apart by where they are.
  for (const auto& [serial, ports] : SharedSerials(printers)) {
    PrintError(texts.Tr("CliSharedSerial", {serial, ports}));
  }
  if (context.args.json) {
    PrintJson({{"printers", list}, {"errors", errors}});
  } else if (printers.empty() && status == 0) {
    PrintLine(texts.Tr("CliListNone"));
  }
  return status == 0 ? kExitOk : kExitFailed;
}

int RunDoctorCommand(const Context& context) {
  DoctorSystem system = DefaultDoctorSystem();
  system.host = context.host;
  const std::vector<Finding> findings = RunDoctor(system, context.texts);
  if (context.args.json) {
    Json checks = Json::array();
    for (const Finding& finding : findings) {
      checks.push_back({{"check", finding.check},
                        {"ok", finding.verdict != Verdict::kProblem},
                        {"message", finding.text},
                        {"fix", finding.fix.empty() ? Json(nullptr) : Json(finding.fix)}});
    }
    PrintJson({{"checks", checks}, {"errors", Json::array()}});
  } else {
    for (const std::string& line : DoctorLines(findings, context.texts)) {
      PrintLine(line);
    }
  }
  return HasProblem(findings) ? kExitFailed : kExitOk;
}

// Its script for a shell, or for the scripts the serial numbers of the printers of the
// model, each ended by a NUL byte, as they are (no escaping: the scripts offer each as
// one literal word).
int RunCompletion(const Context& context) {
  const std::string& operand = context.args.positional.at(1);
  if (const std::optional<Shell> shell = ShellNamed(operand)) {
    CompletionWords words;
    for (const Command& command : kCommands) {
      words.commands.emplace_back(command.name, command.operands);
    }
    for (const auto& [name, value] : kValueOptions) {
      words.options.emplace_back(name, value);
    }
    for (const auto& flag : kFlags) {
      words.options.emplace_back(flag.first, OptionValue::kNone);
    }
    for (const Name& entry : kSettings) {
      words.settings.emplace_back(entry.name, ChoiceTitles(entry.mode, context.texts.Raster()));
    }
    for (const Name& entry : kTestPrints) {
      words.testPrints.emplace_back(entry.name);
    }
    for (const Name& entry : kResetGroups) {
      words.groups.emplace_back(entry.name);
    }
    words.languages = AvailableLanguages();
    std::fputs(CompletionScript(*shell, words).c_str(), stdout);
    return kExitOk;
  }
  // Each word as it is, ended by a NUL: the scripts offer it as one literal word.
  HostStatus status = 0;
  const bool ports = operand == "ports";
  for (const Listed& printer : ModelPrinters(context, false, status)) {
    const std::string word = ports ? (printer.file.empty() ? printer.location : printer.file)
                                   : printer.serial.value_or("");
    if (!word.empty()) {
      std::fwrite(word.data(), 1, word.size(), stdout);
      std::fputc('\0', stdout);
    }
  }
  return status == 0 ? kExitOk : kExitFailed;
}

const std::array<Command, 9> kCommands{{
    {"list", "", kHelpListKey,
     [](const std::vector<std::string>& operands, const Texts& texts) {
       return NoOperands(operands, CommandNamed("list"), texts);
     },
     nullptr, RunList, EmptyList},
    {"get", kArgumentsGetKey, kHelpGetKey, CheckGet, RunGet, nullptr, EmptySettings,
     Operands::kSettingsOnce},
    {"set", kArgumentsSetKey, kHelpSetKey, CheckSet, RunSet, nullptr, EmptySettings,
     Operands::kSettingValue},
    {"reset", kArgumentsResetKey, kHelpResetKey, CheckReset, RunReset, nullptr, EmptyGroup,
     Operands::kGroup},
    {"test-print", kArgumentsTestPrintKey, kHelpTestPrintKey, CheckTestPrint, RunTestPrint, nullptr,
     EmptyTestPrint, Operands::kTestPrintValue},
    {"status", "", kHelpStatusKey,
     [](const std::vector<std::string>& operands, const Texts& texts) {
       return NoOperands(operands, CommandNamed("status"), texts);
     },
     RunStatus, nullptr, EmptyStatus},
    {"apply", kArgumentsApplyKey, kHelpApplyKey, CheckApply, RunApply, nullptr, EmptyApply,
     Operands::kProfile},
    {"doctor", "", kHelpDoctorKey,
     [](const std::vector<std::string>& operands, const Texts& texts) {
       return NoOperands(operands, CommandNamed("doctor"), texts);
     },
     nullptr, RunDoctorCommand, EmptyDoctor},
    {"completion", kArgumentsCompletionKey, kHelpCompletionKey, CheckCompletion, nullptr,
     RunCompletion, EmptyCompletion, Operands::kShell},
}};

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
              const std::optional<std::string>& setting = std::nullopt) {
  PrintError(message);
  if (status == kExitUsage) {
    std::fprintf(stderr, "%s\n", context.texts.Tr("CliTryHelp").c_str());
  }
  if (context.args.json) {
    Json out = object;
    out["errors"] = Json::array({ErrorJson(key, 0, message, setting)});
    PrintJson(out);
  }
  return status;
}

// The printer an exchange goes to: the serial number the identity compare wants and the
// location the search is restricted to; none of either, the first printer of the model.
struct Target {
  std::optional<std::string> serial;
  std::optional<std::string> location;
  std::string label;  // how --all names it in front of its lines
  // A virtual printer's state file: the bus of its exchanges holds that printer alone,
  // which is all the location lets them reach.
  std::optional<std::filesystem::path> stateFile;
};

// What the command did on one printer: its object, and the lines it has for standard
// output and standard error, behind the target's label with --all.
struct PrinterRun {
  Json object;
  std::vector<std::string> out;
  std::vector<std::string> err;
  bool failed = false;
};

// The command on one printer, through a host of its own, so that the printers of --all
// can each run at the same time as the others.
PrinterRun RunOnPrinter(const Context& context, const Command& command, const Request& request,
                        const Target& target, bool progress) {
  HostChoice choice = context.host;
  if (target.stateFile) {
    choice.stateFiles = {*target.stateFile};
  }
  const std::unique_ptr<UsbHost> host = MakeHost(choice);
  Session session(*host, context.strings, context.texts,
                  progress && !TraceWanted(context.args.verbose) && isatty(STDERR_FILENO) == 1,
                  target.serial, target.location);
  Outcome outcome = command.run(session, request);
  session.ClearProgress();
  PrinterRun run;
  const std::string prefix = context.args.all ? target.label + ": " : "";
  if (!context.args.json) {
    for (const std::string& line : outcome.lines) {
      run.out.push_back(prefix + line);
    }
  }
  for (const std::string& line : AlertLines(session.alerts(), &context.strings)) {
    run.err.push_back(prefix + line);
  }
  // A virtual printer that could not store a change fails like a printer with an I/O
  // error; this says why.
  if (const auto* printers = dynamic_cast<const VirtualHost*>(host.get());
      printers != nullptr && !printers->store_error().empty()) {
    outcome.errors.push_back(
        {"CliVirtualStateUnusable",
         context.texts.Tr("CliVirtualStateUnusable", {printers->store_error()}), std::nullopt});
  }
  if (const auto* printers = dynamic_cast<const VirtualHost*>(host.get());
      printers != nullptr && !printers->wire_log_error().empty()) {
    outcome.errors.push_back(
        {"CliWireLogNotWritten",
         context.texts.Tr("CliWireLogNotWritten", {printers->wire_log_error()}), std::nullopt});
  }
  for (const ToolError& error : outcome.errors) {
    run.err.push_back(prefix + error.message);
  }
  Json errors = Json::array();
  for (const RaisedAlert& alert : session.alerts()) {
    errors.push_back(ErrorJson(alert.key, alert.code, alert.title, alert.setting));
  }
  for (const ToolError& error : outcome.errors) {
    errors.push_back(ErrorJson(error.key, 0, error.message, error.setting));
  }
  run.failed = outcome.failed || !session.alerts().empty() || !outcome.errors.empty();
  outcome.object["errors"] = std::move(errors);
  run.object = std::move(outcome.object);
  return run;
}

// The trace of printers that run at the same time: each thread's fragments wait until
// its line ends, and each line goes out whole, behind the label of the thread's printer.
class ParallelTraceSink final : public TraceSink {
 public:
  // The label of the printer this thread runs for, from now on.
  static void Label(std::string label) { Thread().label = std::move(label) + ": "; }

  // Ends this thread's line left open, if any.
  void Flush() {
    if (!Thread().pending.empty()) {
      Write("\n");
    }
  }

  void Write(std::string_view text) override {
    Lines& lines = Thread();
    lines.pending.append(text);
    for (std::size_t end = lines.pending.find('\n'); end != std::string::npos;
         end = lines.pending.find('\n')) {
      const std::lock_guard lock(mutex_);
      std::fprintf(stderr, "%s%.*s\n", lines.label.c_str(), static_cast<int>(end),
                   lines.pending.data());
      lines.pending.erase(0, end + 1);
    }
  }

 private:
  struct Lines {
    std::string label;
    std::string pending;
  };
  static Lines& Thread() {
    thread_local Lines lines;
    return lines;
  }
  std::mutex mutex_;
};

// Runs `run` for 0 to count - 1, at most kMaxParallelRuns at a time; each printer is a
// device of its own, so one that is slow or silent holds up no other.
constexpr std::size_t kMaxParallelRuns = 64;

template <typename Run>
void RunInParallel(std::size_t count, Run run) {
  std::atomic<std::size_t> next = 0;
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      run(i);
    }
  };
  std::vector<std::jthread> workers;
  for (std::size_t i = 1; i < std::min(count, kMaxParallelRuns); ++i) {
    workers.emplace_back(worker);
  }
  worker();
}

// Which of the connected printers a command goes to, or why it goes to none.
struct Chosen {
  std::vector<const Listed*> printers;  // empty: whatever the search finds first
  std::optional<Message> refusal;
  bool usage = false;  // the refusal is the command line's fault (exit 2)
};

// `port` is a location as the search compares it; `portShown` as the user wrote it.
Chosen ChoosePrinters(const std::vector<Listed>& printers, const std::optional<std::string>& port,
                      const std::string& portShown, const std::optional<std::string>& serial,
                      bool all, const Texts& texts) {
  std::vector<std::string> serials;
  std::vector<std::string> ports;
  bool ambiguous = false;
  for (const Listed& printer : printers) {
    serials.push_back(SerialText(printer.serial, texts));
    ports.push_back(PortText(printer));
    ambiguous |= SerialAmbiguous(printer, printers);
  }
  const std::string connected = serials.empty() ? texts.Tr("CliListNoSerial") : Join(serials);
  const std::string connectedPorts = ports.empty() ? texts.Tr("CliListNoSerial") : Join(ports);
  Chosen chosen;
  for (const Listed& printer : printers) {
    if ((!port || printer.location == *port) && (!serial || printer.serial == *serial)) {
      chosen.printers.push_back(&printer);
    }
  }
  if (port && chosen.printers.empty()) {
    chosen.refusal = serial
                         ? Msg("CliNoPrinterAtPortWithSerial",
                               {EscapeControls(portShown), EscapeControls(*serial), connectedPorts})
                         : Msg("CliNoPrinterAtPort", {EscapeControls(portShown), connectedPorts});
  } else if (serial && chosen.printers.empty()) {
    chosen.refusal = Msg("CliUnknownSerial", {EscapeControls(*serial), connected});
  } else if (serial && !port && chosen.printers.size() > 1) {
    std::vector<std::string> same;
    for (const Listed* printer : chosen.printers) {
      same.push_back(PortText(*printer));
    }
    chosen.refusal = Msg("CliSerialNotUnique",
                         {std::to_string(same.size()), EscapeControls(*serial), Join(same)});
    chosen.usage = true;
  } else if (!all && !port && !serial && printers.size() > 1) {
    chosen.refusal =
        ambiguous
            ? Msg("CliSeveralPrintersByPort", {std::to_string(printers.size()), connectedPorts})
            : Msg("CliSeveralPrinters", {std::to_string(printers.size()), connected});
    chosen.usage = true;
  }
  return chosen;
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
  if (context.host.isVirtual()) {
    return false;
  }
  const UsbDeviceListing listing = ListPrinterDevices();
  return std::any_of(listing.devices.begin(), listing.devices.end(),
                     [](const UsbDeviceInfo& device) { return !device.canOpen(); });
}

// Whether apply --check found a setting that would change (its "changed" list).
bool WouldChange(const Request& request, const Json& object) {
  const auto changed = object.find("changed");
  return request.check && changed != object.end() && !changed->empty();
}

int RunCommand(Context& context, const Command& command, const Request& request) {
  const Arguments& args = context.args;
  const Texts& texts = context.texts;
  const Json empty = command.empty(request);
  if (const std::optional<VirtualLine> line = VirtualPrinterLine(context.host)) {
    PrintError(texts.Tr(line->key, {line->files}));
  }
  if (command.runAlone == RunDoctorCommand) {
    // The doctor reads the state files itself: an unusable one is one of its findings.
    return command.runAlone(context);
  }
  // Read once here, so that a malformed file is reported before anything runs.
  for (const std::filesystem::path& file : context.host.stateFiles) {
    const StateResult state = LoadStateFile(file);
    if (!state.state) {
      return FailEarly(context, empty, "CliVirtualStateUnusable",
                       texts.Tr("CliVirtualStateUnusable", {state.error}), kExitFailed);
    }
    context.states.push_back(*state.state);
  }
  if (command.runAlone != nullptr) {
    return command.runAlone(context);
  }

  HostStatus status = 0;
  std::vector<Listed> printers = ModelPrinters(context, false, status);
  if (printers.empty() && status == 0) {
    if (args.all) {
      return NoPrinterForAll(context);
    }
    if (!UnidentifiedPrinterDevice(context)) {
      return FailEarly(context, empty, "CliNoPrinter",
                       texts.Tr("CliNoPrinter", {std::string(model::kProduct)}), kExitFailed);
    }
  }
  std::optional<std::string> port;
  if (args.port) {
    // A virtual printer's location is its resolved state file, however it is named.
    port = context.host.isVirtual() ? StateFile(*args.port).resolved().string() : *args.port;
  }
  std::vector<Target> targets;
  const Chosen chosen =
      ChoosePrinters(printers, port, args.port.value_or(""), args.serial, args.all, texts);
  if (chosen.refusal) {
    return FailEarly(context, empty, chosen.refusal->key, texts.Tr(*chosen.refusal),
                     chosen.usage ? kExitUsage : kExitFailed);
  }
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
  if (targets.empty()) {  // none listed, or the listing failed: the exchange says how
    targets.push_back({args.serial, port, "", std::nullopt});
  }

  std::vector<PrinterRun> runs(targets.size());
  ParallelTraceSink parallelTrace;
  std::optional<ScopedTraceSink> labelledTrace;
  if (targets.size() > 1 && TraceWanted(args.verbose)) {
    labelledTrace.emplace(parallelTrace);
  }
  RunInParallel(targets.size(), [&](std::size_t i) {
    ParallelTraceSink::Label(targets[i].label);
    runs[i] = RunOnPrinter(context, command, request, targets[i], targets.size() == 1);
    parallelTrace.Flush();
  });
  // Printed in the order of the printers, whenever each ended.
  bool anyFailed = false;
  bool wouldChange = false;
  Json results = Json::array();
  Json single;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    PrinterRun& run = runs[i];
    for (const std::string& line : run.out) {
      PrintLine(line);
    }
    for (const std::string& line : run.err) {
      PrintError(line);
    }
    anyFailed |= run.failed;
    wouldChange |= WouldChange(request, run.object);
    if (args.all) {
      const Listed* printer = i < chosen.printers.size() ? chosen.printers[i] : nullptr;
      Json entry = {{"port", printer != nullptr ? Json(PortOf(*printer)) : Json(nullptr)},
                    {"serial", printer != nullptr && printer->serial ? Json(*printer->serial)
                                                                     : Json(nullptr)}};
      entry.update(run.object);
      results.push_back(std::move(entry));
    } else {
      single = std::move(run.object);
    }
  }
  if (args.json) {
    PrintJson(args.all ? Json{{"printers", results}, {"errors", Json::array()}} : single);
  }
  if (anyFailed) {
    return kExitFailed;
  }
  return wouldChange ? kExitWouldChange : kExitOk;
}

int Run(const Arguments& args, const StringsTable& strings, const Texts& texts) {
  Context context{args, strings, texts, {}, {}};
  const auto usage_error = [&](const Message& message,
                               const std::optional<std::string>& setting = std::nullopt) {
    return FailEarly(context, Json::object(), message.key, texts.Tr(message), kExitUsage, setting);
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
    return usage_error(Msg("CliUnknownCommand", {EscapeControls(word)}));
  }
  if (args.check && command->name != "apply") {
    return usage_error(Msg("CliOptionNotForCommand", {"--check", word}));
  }
  if (args.all && (args.serial || args.port)) {
    return usage_error(Msg("CliOptionsConflict", {"--all", args.serial ? "--serial" : "--port"}));
  }
  const std::vector<std::string> operands(args.positional.begin() + 1, args.positional.end());
  Checked checked = command->check(operands, texts);
  if (!checked.request) {
    return usage_error(checked.error, checked.setting);
  }
  checked.request->check = args.check;
  checked.request->stopWhenSilent = args.all;

  // A script for a shell needs no printer, nor the virtual printers' files.
  if (command->runAlone == RunCompletion && ShellNamed(operands[0])) {
    return RunCompletion(context);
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

int RunLx4170ctl(int argc, char** argv) {
  const Arguments args = ParseArguments(std::span<char*>(argv, static_cast<std::size_t>(argc)));
  const Translations translations(args.language.value_or(""));
  const CatalogueStringsTable strings(translations);
  const Texts texts(strings);
  if (!translations.matched() && args.language) {
    PrintError(texts.Tr("CliUnknownLanguage",
                        {EscapeControls(*args.language), Join(AvailableLanguages())}));
  }
  const int status = Run(args, strings, texts);
  // Output that did not reach its file is a failure, e.g. on a full disk.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int error = errno != 0 ? errno : EIO;
    std::clearerr(stdout);
    PrintError(texts.Tr("CliCannotWriteOutput", {std::strerror(error)}));
    return kExitFailed;
  }
  return status;
}

}  // namespace lx4170
