// SPDX-License-Identifier: MIT

#include "cli/list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/completion.h"
#include "cli/doctor.h"
#include "cli/names.h"
#include "cli/output.h"
#include "cli/printers.h"
#include "hosts/probes.h"
#include "platform/format.h"
#include "settings/values.h"

namespace lx4170::ctl {
namespace {

// The access words are the fixed values ModelPrinters sets and the JSON prints untranslated; this
// turns them into text for the table. A word not matched here is shown as "cannot open" with the
// open status, so a new word needs its own case.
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
  // Both bytes are printed in hexadecimal because their digits are already decimal: 0x1005 gives
  // 0x10 and 0x05, hence "10.05". A printer without a release gets an empty cell.
  return release ? Format("%x.%02x", *release >> 8, *release & 0xFF) : "";
}

// The columns of the text table, each as wide as its widest cell (in characters).
std::string TableText(const std::vector<std::vector<std::string>>& rows) {
  // Counts the bytes that do not continue a UTF-8 character (continuation bytes are 10xxxxxx), so
  // a two-byte "é" is one column. Padding by byte length would misalign translated titles.
  const auto width = [](const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  };
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Grows to the longest row so far and does not shrink, so rows may differ in length.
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
        // The widths were taken over these same rows, so the subtraction cannot wrap. With a
        // widest cell of 6, a cell of 4 gets 2 + 2 spaces.
        line += std::string(widths[i] - width(row[i]) + 2, ' ');
      }
    }
    // Empty last cells would leave trailing blanks. For a line of blanks only, npos + 1 wraps to 0
    // and the line becomes empty.
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  return text;
}

}  // namespace

int RunList(const Context& context) {
  const Texts& texts = context.texts;
  HostStatus status = 0;
  // True also looks for processes holding the printer, which the access column needs. Printers
  // found before a failure are still listed, though the exit status is then kExitFailed.
  const std::vector<Listed> printers = ModelPrinters(context, true, status);
  Json list = Json::array();
  Json errors = Json::array();
  if (status != 0) {
    const std::string message = texts.Tr("CliListFailed", {std::to_string(status)});
    PrintError(message);
    errors.push_back(ErrorJson("CliListFailed", status, message, std::nullopt));
  }
  std::vector<std::vector<std::string>> rows;
  // The titles are a row like the others, so a long translated title widens its column.
  rows.push_back({texts.Tr("CliListPort"), texts.Tr("CliListBus"), texts.Tr("CliListAddress"),
                  texts.Tr("CliListSerial"), texts.Tr("CliListProduct"), texts.Tr("CliListRelease"),
                  texts.Tr("CliListAccess"), texts.Tr("CliListDeviceId")});
  const auto text = [](const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
  };
  for (const Listed& printer : printers) {
    // The JSON takes the texts raw and marks missing ones as null, while the table row below
    // escapes control characters and leaves missing cells empty.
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
    // Goes to standard error in JSON mode too and leaves the exit status alone.
    PrintError(texts.Tr("CliSharedSerial", {serial, ports}));
  }
  if (context.args.json) {
    PrintJson({{"printers", list}, {"errors", errors}});
  } else if (printers.empty() && status == 0) {
    // Said only after a search that succeeded; after a failed one, "none" could be untrue.
    PrintLine(texts.Tr("CliListNone"));
  }
  return status == 0 ? kExitOk : kExitFailed;
}

int RunDoctorCommand(const Context& context) {
  DoctorSystem system = DefaultDoctorSystem();
  // The directories stay those of the running system, but the printers are the ones this command
  // was given, virtual or on USB.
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

int RunCompletion(const Context& context) {
  // The operand must be present: at() throws std::out_of_range otherwise.
  const std::string& operand = context.args.positional.at(1);
  // A shell's name is tried first. Any other operand lists printers: "ports" gives their ports,
  // everything else their serial numbers.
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
  const bool ports = operand == "ports";
  const auto offer = [](const std::string& word) {
    if (!word.empty()) {
      // Written by length, so spaces and line breaks inside a word survive. An empty word is
      // skipped, as its lone NUL would read as an empty candidate.
      std::fwrite(word.data(), 1, word.size(), stdout);
      std::fputc('\0', stdout);
    }
  };
  if (context.host.isVirtual()) {
    // Completing changes nothing: each state file only read, a missing one left missing.
    for (const std::filesystem::path& file : context.host.stateFiles) {
      const StateResult state = PeekVirtualState(file);
      // A state that cannot be read or a disconnected printer is left out without an error, and
      // the exit status stays kExitOk.
      if (state.state && state.state->faults.connected) {
        offer(ports ? file.string() : state.state->identity.serial);
      }
    }
    return kExitOk;
  }
  HostStatus status = 0;
  // Completion does not show access, so the search for holding processes is skipped. ModelPrinters
  // sets the status before the first word is offered.
  for (const Listed& printer : ModelPrinters(context, false, status)) {
    offer(ports ? printer.location : printer.serial.value_or(""));
  }
  return status == 0 ? kExitOk : kExitFailed;
}

}  // namespace lx4170::ctl
