// SPDX-License-Identifier: MIT

// File > Save Settings and Apply Settings: the settings written to a profile, a profile applied.

#include "app/main_controller.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/main_controller_parts.h"
#include "app/menus.h"
#include "platform/format.h"
#include "platform/log.h"
#include "settings/profile.h"
#include "usb/model.h"

namespace lx4170 {
namespace {

constexpr std::string_view kProfileSaveProgressKey = "ProfileSaveProgress";
constexpr std::string_view kProfileApplyProgressKey = "ProfileApplyProgress";

}  // namespace

void Kriv_MainController::inform(const QString& text, QMessageBox::Icon icon) {
  QMessageBox box(icon, localized("MainWindowTitle"), text, QMessageBox::NoButton, mainWindow);
  QPushButton* ok = box.addButton(localized("OKButton"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

void Kriv_MainController::saveSettings() {
  if (terminated_ || command_running_) {
    return;
  }
  Log("Action:saveSettings");
  const QString path = fileChoice().fileToSaveTo(
      mainWindow, {localized("ProfileSaveTitle"), localized("ProfileFileFilter"), "json"});
  if (path.isEmpty()) {
    return;
  }
  bool allRead = true;
  std::vector<std::pair<SettingMode, std::optional<std::string>>> shown;
  runCommand(
      kProfileSaveProgressKey, "ProgressBar",
      [this, &allRead, &shown] {
        UsbResult last = kUsbSuccess;
        for (Setting& setting : settings_) {
          if (stop_.requested) {
            allRead = false;
            break;
          }
          last = cusbCom_con->GetSetting(1, setting.row.mode);
          allRead &= last == kUsbSuccess;
          shown.emplace_back(setting.row.mode, setting.currentValue->text().toStdString());
        }
        noteResult(last);
      },
      [this, &allRead, &shown, &path] {
        if (terminated_ || stop_.requested) {
          return;
        }
        if (!allRead) {
          inform(localized("ProfileNotRead"), QMessageBox::Warning);
          return;
        }
        // Written whole or not at all: a profile half written would apply half.
        QSaveFile file(path);
        const std::string text = ProfileText(shown);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()) ||
            !file.commit()) {
          inform(localized("ProfileNotWritten").arg(path, file.errorString()),
                 QMessageBox::Warning);
          return;
        }
        Log("Profile:saved");
        inform(localized("ProfileSaved").arg(path), QMessageBox::Information);
      });
}

bool Kriv_MainController::applyProfile(const std::vector<std::pair<SettingMode, int>>& entries,
                                       QStringList& lines) {
  std::vector<QString> before;
  bool allRead = true;
  for (const auto& [mode, index] : entries) {
    if (stop_.requested) {
      return false;
    }
    allRead &= cusbCom_con->GetSetting(1, mode) == kUsbSuccess;
    before.push_back(setting(mode).currentValue->text());
  }
  if (!allRead) {
    lines.push_back(ToQString(environment_.strings.localizedString("CliApplyNotRead")));
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto [mode, index] = entries[i];
    const Setting& target = setting(mode);
    const QString wanted = target.popUp->itemText(index);
    if (stop_.requested) {
      return false;
    }
    if (!ProfileChanges(before[i].toStdString(), wanted.toStdString())) {
      continue;
    }
    target.popUp->setCurrentIndex(index);
    const UsbResult result = cusbCom_con->SetSetting(0, mode);
    noteResult(result);
    if (result != kUsbSuccess) {
      ok = false;
      continue;
    }
    lines.push_back(localized("ProfileChangedLine")
                        .arg(WithoutMnemonic(WithoutColon(target.box->title())), before[i],
                             target.currentValue->text()));
  }
  return ok;
}

void Kriv_MainController::applySettings() {
  if (terminated_ || command_running_ || chosen_away_) {
    return;
  }
  Log("Action:applySettings");
  const QString path = fileChoice().fileToReadFrom(
      mainWindow, {localized("ProfileApplyTitle"), localized("ProfileFileFilter"), {}});
  if (path.isEmpty()) {
    return;
  }
  auto text = [this](std::string_view key) {
    return ToQString(environment_.strings.localizedString(key));
  };
  const ProfileRead read = ReadProfile(QFile::encodeName(path).toStdString());
  const QString shown = ToQString(EscapeControls(QFile::encodeName(path).toStdString()));
  switch (read.problem) {
    case ProfileRead::Problem::kNone:
      break;
    case ProfileRead::Problem::kSystem:
      inform(text("CliProfileUnreadable").arg(shown, ToQString(std::strerror(read.error))),
             QMessageBox::Warning);
      return;
    case ProfileRead::Problem::kFolder:
      inform(text("CliProfileFolder").arg(shown), QMessageBox::Warning);
      return;
    case ProfileRead::Problem::kNotAFile:
      inform(text("CliProfileNotAFile").arg(shown), QMessageBox::Warning);
      return;
    case ProfileRead::Problem::kTooLarge:
      inform(text("CliProfileTooLarge").arg(shown), QMessageBox::Warning);
      return;
  }
  const ParsedProfile profile = ParseProfile(read.text);
  QStringList names;
  for (const SettingName& entry : kProfileSettings) {
    names.push_back(ToQString(entry.name));
  }
  if (profile.malformed && profile.malformed->duplicateKey) {
    inform(text("CliProfileDuplicateKey")
               .arg(shown, ToQString(EscapedExcerpt(*profile.malformed->duplicateKey)))
               .arg(profile.malformed->line),
           QMessageBox::Warning);
    return;
  }
  if (profile.malformed) {
    inform(text("CliProfileMalformed")
               .arg(shown)
               .arg(profile.malformed->line)
               .arg(profile.malformed->column)
               .arg(ToQString(EscapeControls(profile.malformed->what))),
           QMessageBox::Warning);
    return;
  }
  if (profile.failedRead) {
    QStringList unread;
    for (const std::string& name : *profile.failedRead) {
      unread.push_back(ToQString(name));
    }
    inform(
        unread.isEmpty()
            ? text("CliProfileFromFailedRead").arg(shown)
            : text("CliProfileFromFailedReadNotRead").arg(shown, unread.join(QStringLiteral(", "))),
        QMessageBox::Warning);
    return;
  }
  if (profile.notAnObject) {
    inform(text("CliProfileNotAnObject").arg(shown), QMessageBox::Warning);
    return;
  }
  if (profile.otherSchema) {
    inform(text("CliProfileSchemaUnknown")
               .arg(shown, ToQString(EscapedExcerpt(*profile.otherSchema)))
               .arg(kProfileSchema),
           QMessageBox::Warning);
    return;
  }
  if (!profile.unknownKeys.empty()) {
    QStringList unknown;
    for (const std::string& key : profile.unknownKeys) {
      unknown.push_back(ToQString(EscapedExcerpt(key)));
    }
    inform(text("CliProfileUnknownKeys")
               .arg(shown, unknown.join(QStringLiteral(", ")), names.join(QStringLiteral(", "))),
           QMessageBox::Warning);
    return;
  }
  std::vector<std::pair<SettingMode, int>> entries;
  for (const ProfileValue& value : profile.values) {
    const QComboBox& list = *setting(value.mode).popUp;
    const int index =
        list.findText(ToQString(value.value), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
      QStringList titles;
      for (int i = 0; i < list.count(); ++i) {
        titles.push_back(list.itemText(i));
      }
      const auto name =
          std::find_if(kProfileSettings.begin(), kProfileSettings.end(),
                       [&value](const SettingName& n) { return n.mode == value.mode; });
      inform(text("CliValueNotInList")
                 .arg(ToQString(EscapedExcerpt(value.value)), ToQString(name->name),
                      titles.join(QStringLiteral(", "))),
             QMessageBox::Warning);
      return;
    }
    entries.emplace_back(value.mode, index);
  }

  // The other printers of the model first, so that the fields end on the chosen one.
  std::vector<FoundPrinter> targets;
  if (present_.size() > 1 && chosen_) {
    QMessageBox ask(QMessageBox::Question, localized("MainWindowTitle"),
                    localized("ProfileApplyEvery").arg(present_.size()), QMessageBox::NoButton,
                    mainWindow);
    QPushButton* every = ask.addButton(localized("ProfileApplyEveryButton"), QMessageBox::YesRole);
    QPushButton* only = ask.addButton(localized("ProfileApplyChosenButton"), QMessageBox::NoRole);
    ask.setDefaultButton(only);
    ask.setEscapeButton(only);
    ask.exec();
    if (ask.clickedButton() == every) {
      for (const FoundPrinter& printer : present_) {
        if (printer.location != chosen_->location) {
          targets.push_back(printer);
        }
      }
    }
  }
  if (chosen_) {
    targets.push_back(*chosen_);
  }
  QStringList report;
  bool ok = true;
  runCommand(
      kProfileApplyProgressKey, "ProgressBar",
      [this, &entries, &targets, &report, &ok] {
        for (const FoundPrinter& target : targets) {
          if (stop_.requested) {
            break;
          }
          const bool several = targets.size() > 1;
          if (several) {
            cusbCom_con->SetLocation(target.location);
            cusbCom_con->SetDeviceInf(model::kManufacturer, model::kProduct,
                                      target.serial ? std::string_view(*target.serial) : kSerial);
          }
          QStringList lines;
          ok &= applyProfile(entries, lines);
          if (lines.isEmpty()) {
            lines.push_back(localized("ProfileUnchanged"));
          } else if (!lines.front().startsWith(
                         ToQString(environment_.strings.localizedString("CliApplyNotRead")))) {
            lines.push_front(localized("ProfileChanged"));
          }
          if (several) {
            report.push_back(choiceEntry(target) + QStringLiteral(":"));
          }
          report += lines;
        }
        updateChoice();  // aimed at the chosen printer again
      },
      [this, &report, &ok] {
        if (terminated_ || stop_.requested) {
          return;
        }
        Log("Profile:applied");
        if (!ok) {
          report.push_back(localized("ProfileNotApplied"));
        }
        inform(report.join(u'\n'), ok ? QMessageBox::Information : QMessageBox::Warning);
      });
}

}  // namespace lx4170
