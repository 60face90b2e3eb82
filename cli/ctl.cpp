#include "cli/ctl.h"

#include <libusb.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/doctor.h"
#include "cli/text_ports.h"
#include "cli/texts.h"
#include "platform/format.h"
#include "platform/trace.h"
#include "resources/strings.h"
#include "settings/command_set.h"
#include "settings/usb_com.h"
#include "usb/libusb/libusb_host.h"
#include "virtual/printer_state.h"
#include "virtual/virtual_host.h"

namespace lx4170 {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kManufacturer = "Varnesk";
constexpr std::string_view kProduct = "LX-4170QDW";
constexpr const char* kVirtualPrinterVariable = "LX4170_VIRTUAL_PRINTER";

enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

struct Name {
  std::string_view name;
  SettingMode mode;
};

// The settings under the names the tool and its JSON use, in the window's order.
constexpr std::array<Name, 5> kSettings{{{"power", ModePower},
                                         {"command-mode", ModeCommand},
                                         {"length", ModeLength},
                                         {"full-cut", ModeFullcut},
                                         {"half-cut", ModeHalfcut}}};
constexpr std::array<Name, 3> kTestPrints{
    {{"length", ModeLength}, {"full-cut", ModeFullcut}, {"half-cut", ModeHalfcut}}};
constexpr std::array<Name, 2> kResetGroups{
    {{"basic", ModeBasicReset}, {"calibration", ModeCalibrationReset}}};

// The window's default selections: "OFF", "ESC/P", "0.0%", "0.0mm", "0.0mm".
constexpr std::array<int, 5> kDefaultSelection{0, 0, 4, 2, 2};

std::size_t SlotOf(SettingMode mode) {
  return static_cast<std::size_t>(mode) - 1;
}

template <std::size_t N>
std::optional<SettingMode> Find(const std::array<Name, N>& names, std::string_view name) {
  for (const Name& entry : names) {
    if (entry.name == name) {
      return entry.mode;
    }
  }
  return std::nullopt;
}

std::string_view NameOf(SettingMode mode) {
  for (const Name& entry : kSettings) {
    if (entry.mode == mode) {
      return entry.name;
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

// ---- The command line ------------------------------------------------------------

struct Arguments {
  std::vector<std::string> positional;  // the command and its operands
  std::optional<std::string> virtual_file;
  std::optional<std::string> language;
  bool json = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
  std::optional<Message> error;  // the first usage error
};

// Options are the arguments that begin with "--" (and "-h"), anywhere on the line, up
// to a "--". A single "-" begins a value, such as "-0.5mm".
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
    if (options_done || !arg.starts_with("-") || arg == "-" ||
        (!arg.starts_with("--") && arg != "-h")) {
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
    if (name == "--virtual" || name == "--lang") {
      if (!value && i + 1 < argv.size()) {
        value = argv[++i];
      }
      if (!value || value->empty()) {
        fail(Msg("CliOptionNeedsValue", {std::string(name)}));
        continue;
      }
      (name == "--virtual" ? args.virtual_file : args.language) = std::move(value);
      continue;
    }
    bool* flag = nullptr;
    if (name == "--json") {
      flag = &args.json;
    } else if (name == "--verbose") {
      flag = &args.verbose;
    } else if (name == "--help" || name == "-h") {
      flag = &args.help;
    } else if (name == "--version") {
      flag = &args.version;
    }
    if (flag == nullptr || value) {
      fail(Msg("CliUnknownOption", {std::string(arg)}));
      continue;
    }
    *flag = true;
  }
  return args;
}

enum class Command { kList, kGet, kSet, kReset, kTestPrint, kStatus, kDoctor };

// What a valid command line asks for.
struct Request {
  Command command = Command::kGet;
  std::vector<SettingMode> modes;  // get: the settings; set, test-print: one; reset: the group
  int index = -1;                  // set, test-print: the entry of the value
};

// The entry titled `value`; a title that differs only in letter case counts when it is
// the only one.
int FindTitle(const std::vector<std::string>& titles, std::string_view value) {
  const auto exact = std::find(titles.begin(), titles.end(), value);
  if (exact != titles.end()) {
    return static_cast<int>(exact - titles.begin());
  }
  const auto fold = [](std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
  };
  int found = -1;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (fold(titles[i]) == fold(value)) {
      if (found >= 0) {
        return -1;
      }
      found = static_cast<int>(i);
    }
  }
  return found;
}

struct Checked {
  std::optional<Request> request;
  Message error;
};

Checked Fail(Message message) {
  return Checked{std::nullopt, std::move(message)};
}

Checked CheckCommand(const Arguments& args, const Texts& texts) {
  if (args.positional.empty()) {
    return Fail(Msg("CliNoCommand"));
  }
  const std::string& word = args.positional[0];
  const std::vector<std::string> operands(args.positional.begin() + 1, args.positional.end());
  const auto wrong = [&word](std::string_view usage) {
    return Fail(Msg("CliWrongArguments", {word, "lx4170ctl " + std::string(usage)}));
  };
  Request request;
  if (word == "list" || word == "status" || word == "doctor") {
    request.command = word == "list"     ? Command::kList
                      : word == "status" ? Command::kStatus
                                         : Command::kDoctor;
    if (!operands.empty()) {
      return wrong(word == "status" ? "status [--json]" : word);
    }
  } else if (word == "get") {
    request.command = Command::kGet;
    for (const std::string& name : operands) {
      const auto mode = Find(kSettings, name);
      if (!mode) {
        return Fail(Msg("CliUnknownSetting", {name, JoinNames(kSettings)}));
      }
      request.modes.push_back(*mode);
    }
    if (request.modes.empty()) {
      for (const Name& entry : kSettings) {
        request.modes.push_back(entry.mode);
      }
    }
  } else if (word == "set" || word == "test-print") {
    const bool set = word == "set";
    request.command = set ? Command::kSet : Command::kTestPrint;
    if (operands.size() != 2) {
      return wrong(set ? "set SETTING VALUE" : "test-print length|full-cut|half-cut VALUE");
    }
    const auto mode = set ? Find(kSettings, operands[0]) : Find(kTestPrints, operands[0]);
    if (!mode) {
      if (!set && Find(kSettings, operands[0])) {
        return Fail(Msg("CliNoTestPrint", {operands[0], JoinNames(kTestPrints)}));
      }
      return Fail(Msg("CliUnknownSetting",
                      {operands[0], set ? JoinNames(kSettings) : JoinNames(kTestPrints)}));
    }
    const std::vector<std::string> titles = ChoiceTitles(*mode, texts.Raster());
    request.modes.push_back(*mode);
    request.index = FindTitle(titles, operands[1]);
    if (request.index < 0) {
      return Fail(Msg("CliValueNotInList", {operands[1], operands[0], Join(titles)}));
    }
  } else if (word == "reset") {
    request.command = Command::kReset;
    if (operands.size() != 1) {
      return wrong("reset basic|calibration");
    }
    const auto mode = Find(kResetGroups, operands[0]);
    if (!mode) {
      return Fail(Msg("CliUnknownResetGroup", {operands[0], JoinNames(kResetGroups)}));
    }
    request.modes.push_back(*mode);
  } else {
    return Fail(Msg("CliUnknownCommand", {word}));
  }
  if (args.json && request.command != Command::kGet && request.command != Command::kStatus) {
    return Fail(Msg("CliOptionNotForCommand", {"--json", word}));
  }
  return Checked{request, {}};
}

std::string HelpText(const Texts& texts) {
  std::string table;
  for (const Name& entry : kSettings) {
    table += Format("  %-13s %s\n", std::string(entry.name).c_str(),
                    Join(ChoiceTitles(entry.mode, texts.Raster())).c_str());
  }
  return texts.Tr("CliHelp", {table, Join(AvailableLanguages())});
}

// ---- Running a command -----------------------------------------------------------

// The service with text versions of the window's controls.
class Session {
 public:
  Session(UsbHost& host, const StringsTable& strings, const Texts& texts, bool progress)
      : lists_(MakeLists(texts)),
        progress_(stderr, progress),
        alerts_(stderr, progress_, &strings),
        com_(host, lists_[0], lists_[1], lists_[2], lists_[3], lists_[4], fields_[0], fields_[1],
             fields_[2], fields_[3], fields_[4], progress_, strings, alerts_) {
    com_.SetDeviceInf(kManufacturer, kProduct, "");
  }

  CUsbCom& com() { return com_; }
  ChoiceListInMemory& list(SettingMode mode) { return lists_[SlotOf(mode)]; }
  const ValueFieldInMemory& field(SettingMode mode) const { return fields_[SlotOf(mode)]; }
  const std::vector<RaisedAlert>& alerts() const { return alerts_.alerts(); }
  void ClearProgress() { progress_.Clear(); }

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

  std::array<ChoiceListInMemory, 5> lists_;
  std::array<ValueFieldInMemory, 5> fields_;
  TerminalProgress progress_;
  TextAlertPresenter alerts_;
  CUsbCom com_;
};

Json ErrorsJson(const std::vector<RaisedAlert>& alerts) {
  Json errors = Json::array();
  for (const RaisedAlert& alert : alerts) {
    errors.push_back({{"key", alert.key}, {"code", alert.code}, {"message", alert.title}});
  }
  return errors;
}

void PrintJson(const Json& object) {
  PrintLine(object.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The text shown for a setting: its current-value field, or "Unknown" when the field
// has no text (a command-mode value that has no entry).
std::string Shown(const Session& session, SettingMode mode, const Texts& texts) {
  const std::string& text = session.field(mode).text();
  return text.empty() ? texts.Tr(kUnknownKey) : text;
}

void PrintSetting(const Session& session, SettingMode mode, const Texts& texts) {
  PrintLine(std::string(NameOf(mode)) + ": " + Shown(session, mode, texts));
}

int RunGet(Session& session, const Request& request, bool json, const Texts& texts) {
  Json values = Json::object();
  bool failed = false;
  for (const SettingMode mode : request.modes) {
    const UsbResult result = session.com().GetSetting(0, mode);
    failed |= result != kUsbSuccess;
    const std::string& text = session.field(mode).text();
    values[std::string(NameOf(mode))] =
        result == kUsbSuccess && !text.empty() ? Json(text) : Json(nullptr);
  }
  session.ClearProgress();
  if (json) {
    values["errors"] = ErrorsJson(session.alerts());
    PrintJson(values);
  } else {
    for (const SettingMode mode : request.modes) {
      PrintSetting(session, mode, texts);
    }
  }
  return failed || !session.alerts().empty() ? kExitFailed : kExitOk;
}

int RunSet(Session& session, const Request& request, const Texts& texts) {
  const SettingMode mode = request.modes[0];
  session.list(mode).selectItemAtIndex(request.index);
  const UsbResult result = session.com().SetSetting(0, mode);
  session.ClearProgress();
  PrintSetting(session, mode, texts);
  return result != kUsbSuccess || !session.alerts().empty() ? kExitFailed : kExitOk;
}

int RunReset(Session& session, const Request& request, const Texts& texts) {
  const SettingMode group = request.modes[0];
  const UsbResult result = session.com().SetSetting(1, group);
  session.ClearProgress();
  for (const SettingMode member : ResetMembers(group)) {
    PrintSetting(session, member, texts);
  }
  return result != kUsbSuccess || !session.alerts().empty() ? kExitFailed : kExitOk;
}

int RunTestPrint(Session& session, const Request& request, const Texts& texts) {
  const SettingMode mode = request.modes[0];
  ChoiceListInMemory& list = session.list(mode);
  list.selectItemAtIndex(request.index);
  const UsbResult result = session.com().TestPrint(mode);
  session.ClearProgress();
  if (result != kUsbSuccess || !session.alerts().empty()) {
    return kExitFailed;
  }
  PrintLine(texts.Tr("CliTestPrintDone", {std::string(NameOf(mode)), list.titleOfSelectedItem()}));
  return kExitOk;
}

int RunStatus(Session& session, bool json, const Texts& texts) {
  PrinterReply reply;
  CUsb& transport = session.com().transport();
  const UsbResult result = transport.GetStatus(reply.bytes);
  if (result != kUsbSuccess) {
    session.com().mRunAlertPanel("TransmitError",
                                 static_cast<std::int32_t>(transport.GetLastOSError()));
  }
  session.ClearProgress();
  const bool ok = result == kUsbSuccess;
  if (json) {
    Json object;
    object["cover_open"] = ok ? Json(reply.CoverOpen()) : Json(nullptr);
    object["no_tape"] = ok ? Json(reply.NoTape()) : Json(nullptr);
    object["reply"] = ok ? Json(reply.bytes) : Json(nullptr);
    object["errors"] = ErrorsJson(session.alerts());
    PrintJson(object);
  } else if (ok) {
    PrintLine(reply.CoverOpen() ? texts.Tr("CliCoverOpen") : texts.Tr("CliCoverClosed"));
    PrintLine(reply.NoTape() ? texts.Tr("CliTapeMissing") : texts.Tr("CliTapeLoaded"));
  }
  return ok && session.alerts().empty() ? kExitOk : kExitFailed;
}

bool IsModel(const std::optional<std::string>& manufacturer,
             const std::optional<std::string>& product) {
  return manufacturer == kManufacturer && product == kProduct;
}

int RunListVirtual(const PrinterState& state, const std::string& file, const Texts& texts) {
  if (!state.faults.connected || !IsModel(state.identity.manufacturer, state.identity.product)) {
    PrintLine(texts.Tr("CliListNone"));
    return kExitOk;
  }
  PrintLine(texts.Tr("CliListVirtual", {file, state.identity.serial}));
  return kExitOk;
}

int RunListUsb(const Texts& texts) {
  const UsbDeviceListing listing = ListPrinterDevices();
  if (listing.status != 0) {
    PrintError(texts.Tr("CliListFailed", {std::to_string(listing.status)}));
    return kExitFailed;
  }
  int shown = 0;
  for (const UsbDeviceInfo& device : listing.devices) {
    if (!IsModel(device.manufacturer, device.product)) {
      continue;
    }
    std::string access;
    if (device.canOpen()) {
      access = texts.Tr("CliListCanOpen");
    } else if (device.openStatus == LIBUSB_ERROR_ACCESS) {
      access = texts.Tr("CliListNoPermission", {std::to_string(device.openStatus)});
    } else {
      access = texts.Tr("CliListCannotOpen", {std::to_string(device.openStatus)});
    }
    PrintLine(
        texts.Tr("CliListEntry", {Format("%03u", device.bus), Format("%03u", device.address),
                                  device.serial.value_or(texts.Tr("CliListNoSerial")), access}));
    ++shown;
  }
  if (shown == 0) {
    PrintLine(texts.Tr("CliListNone"));
  }
  return kExitOk;
}

int RunDoctorCommand(const std::optional<std::string>& virtual_file, VirtualSource source,
                     const Texts& texts) {
  DoctorSystem system = DefaultDoctorSystem();
  system.virtualFile = virtual_file;
  system.virtualSource = source;
  const std::vector<Finding> findings = RunDoctor(system, texts);
  for (const std::string& line : DoctorLines(findings, texts)) {
    PrintLine(line);
  }
  return HasProblem(findings) ? kExitFailed : kExitOk;
}

}  // namespace

int RunLx4170ctl(int argc, char** argv) {
  const Arguments args = ParseArguments(std::span<char*>(argv, static_cast<std::size_t>(argc)));
  const Translations translations(args.language.value_or(""));
  const QtStringsTable strings(translations);
  const Texts texts(strings);
  if (!translations.matched() && args.language) {
    PrintError(texts.Tr("CliUnknownLanguage", {*args.language, Join(AvailableLanguages())}));
  }

  const auto usage_error = [&texts](const Message& message) {
    PrintError(texts.Tr(message));
    std::fprintf(stderr, "%s\n", texts.Tr("CliTryHelp").c_str());
    return kExitUsage;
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
  const Checked checked = CheckCommand(args, texts);
  if (!checked.request) {
    return usage_error(checked.error);
  }
  const Request& request = *checked.request;

  // The transport's trace goes to standard error only when asked for.
  NullTraceSink no_trace;
  std::optional<ScopedTraceSink> quiet;
  if (!args.verbose) {
    quiet.emplace(no_trace);
  }

  std::optional<std::string> virtual_file = args.virtual_file;
  if (!virtual_file) {
    const char* variable = std::getenv(kVirtualPrinterVariable);
    if (variable != nullptr && *variable != '\0') {
      virtual_file = variable;
    }
  }
  if (request.command == Command::kDoctor) {
    if (virtual_file) {
      PrintError(texts.Tr("CliVirtualInUse", {*virtual_file}));
    }
    // The doctor reads the state file itself: an unusable one is one of its findings.
    return RunDoctorCommand(
        virtual_file, args.virtual_file ? VirtualSource::kOption : VirtualSource::kVariable, texts);
  }
  std::unique_ptr<UsbHost> host;
  if (virtual_file) {
    PrintError(texts.Tr("CliVirtualInUse", {*virtual_file}));
    // Read once here, so that a malformed file is reported before anything runs.
    const StateResult state = LoadStateFile(*virtual_file);
    if (!state.state) {
      PrintError(texts.Tr("CliVirtualStateUnusable", {state.error}));
      return kExitFailed;
    }
    if (request.command == Command::kList) {
      return RunListVirtual(*state.state, *virtual_file, texts);
    }
    host = std::make_unique<VirtualHost>(std::filesystem::path(*virtual_file));
  } else {
    if (request.command == Command::kList) {
      return RunListUsb(texts);
    }
    host = std::make_unique<LibusbHost>();
  }

  Session session(*host, strings, texts, !args.verbose && isatty(STDERR_FILENO) == 1);
  switch (request.command) {
    case Command::kGet:
      return RunGet(session, request, args.json, texts);
    case Command::kSet:
      return RunSet(session, request, texts);
    case Command::kReset:
      return RunReset(session, request, texts);
    case Command::kTestPrint:
      return RunTestPrint(session, request, texts);
    case Command::kStatus:
      return RunStatus(session, args.json, texts);
    case Command::kList:
    case Command::kDoctor:
      break;
  }
  return kExitOk;
}

}  // namespace lx4170
