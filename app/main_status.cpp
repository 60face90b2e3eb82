// SPDX-License-Identifier: MIT

// The status line's facts: how the last exchange went, and the printer the window talks to.

#include "app/main_controller.h"

#include <QGroupBox>

#include <utility>

#include "app/main_controller_parts.h"
#include "app/menus.h"

namespace lx4170 {

void Kriv_MainController::noteResult(UsbResult result) {
  if (terminated_ || !cusbCom_con) {
    return;
  }
  const auto osError = static_cast<std::int32_t>(cusbCom_con->transport().GetLastOSError());
  if (result != kUsbSuccess) {
    if (std::string problem = problemOf(); !problem.empty()) {
      status_.problem = std::move(problem);
      noteLink(PrinterLink::kUnusable);
      return;
    }
  }
  if (presence_.away() && result != kUsbSuccess && osError != host_error::kInterrupted) {
    noteLink(PrinterLink::kLeft);
    return;
  }
  if (const std::optional<PrinterLink> link = LinkAfter(result, osError)) {
    noteLink(*link);
  }
}

std::string Kriv_MainController::problemOf(const std::optional<std::string>& location) const {
  const std::optional<std::string> at = location ? location
                                        : presence_.chosen()
                                            ? std::optional(presence_.chosen()->location)
                                            : std::nullopt;
  if (at && environment_.printerProblem) {
    return environment_.printerProblem(*at);
  }
  return environment_.hostProblem ? environment_.hostProblem() : std::string();
}

void Kriv_MainController::noteLink(PrinterLink link) {
  if (command_running_) {
    pending_link_ = link;
    return;
  }
  setLink(link);
}

QString Kriv_MainController::settingName(SettingMode mode) const {
  return WithoutMnemonic(WithoutColon(setting(mode).box->title()));
}

UsbResult Kriv_MainController::writeSettings(std::span<const SettingMode> modes,
                                             const std::function<UsbResult()>& write) {
  std::vector<unsigned> before;
  for (const SettingMode mode : modes) {
    before.push_back(setting(mode).valueField.writes());
  }
  const UsbResult result = write();
  if (stop_.requested && !terminated_) {
    // The members are written and read back one after the other: the first not read
    // back is the one the stop came to. Its set command had gone out when the stop
    // came during the read of its reply (or just before the read was sent).
    for (std::size_t i = 0; i < modes.size(); ++i) {
      Setting& target = settings_[static_cast<std::size_t>(modes[i] - ModePower)];
      if (target.valueField.writes() != before[i]) {
        continue;
      }
      if (result == kUsbReadFailed || result == kUsbCommandWriteFailed) {
        target.valueField.setUnknown(environment_.strings.localizedString(kUnknownKey));
        status_.sentSetting = settingName(modes[i]).toStdString();
      }
      break;
    }
  }
  noteResult(result);
  return result;
}

void Kriv_MainController::setLink(PrinterLink link) {
  status_.link = link;
  updateStatusLine();
}

void Kriv_MainController::updateStatusLine() {
  if (!status_line_) {
    return;
  }
  status_.serial.reset();
  status_.virtualFile.reset();
  status_.inChoice = presence_.choiceShown();
  const std::optional<FoundPrinter>& chosen = presence_.chosen();
  const FoundPrinter* talkedTo = chosen ? &*chosen : nullptr;
  // A virtual printer is named by its state file, and by its serial number too when
  // it is one of several.
  if (talkedTo != nullptr &&
      (!environment_.virtualPrinter || environment_.virtualStateFiles.size() > 1)) {
    status_.serial = talkedTo->serial;
  }
  QStringList paths;
  if (environment_.virtualPrinter) {
    if (talkedTo != nullptr) {
      paths.push_back(ToQString(talkedTo->location));
    } else {
      for (const std::filesystem::path& file : environment_.virtualStateFiles) {
        paths.push_back(ToQString(file.string()));
      }
    }
    QStringList names;
    for (const QString& path : paths) {
      names.push_back(FileName(path.toStdString()));
    }
    status_.virtualFile = names.join(QStringLiteral(", ")).toStdString();
  }
  status_line_->show(StatusText(environment_.strings, status_), paths.join(u'\n'));
}

}  // namespace lx4170
