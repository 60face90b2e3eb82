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
#include <string>
#include <utility>
#include <vector>

#include "app/main_controller_parts.h"
#include "app/menus.h"
#include "platform/format.h"
#include "platform/log.h"
#include "settings/profile.h"
#include "usb/model.h"

namespace lx4170 {
namespace {

// Two commands that the user starts, each in the same order: refuse while another command runs,
// put every question to the user, then hand runCommand the exchange with the printer and a second
// function that reports on it. Saving reads the settings and writes the texts the fields then
// show; applying loads entries from a file, picks the printers and sends the entries to each in
// turn. The two functions share results through locals captured by reference. Both look at
// stop_.requested, so a stopped command ends without a message box.
constexpr std::string_view kProfileSaveProgressKey = "ProfileSaveProgress";
constexpr std::string_view kProfileApplyProgressKey = "ProfileApplyProgress";

}  // namespace

// The single button is both the default and the escape button, so Enter, Escape and closing the
// box all dismiss it. The call blocks until then.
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
  // Both functions capture this method's locals by reference, so runCommand must be done with them
  // before it returns.
  runCommand(
      kProfileSaveProgressKey, "ProgressBar",
      [this, &allRead, &shown] {
        UsbResult last = kUsbSuccess;
        for (Setting& setting : settings_) {
          // Looked at before each setting: a stop lets the exchange in progress end and begins no
          // other.
          if (stop_.requested) {
            allRead = false;
            break;
          }
          last = cusbCom_con->GetSetting(1, setting.row.mode);
          // One failed read keeps allRead false, yet the loop goes on to the remaining settings.
          // `last` holds just the latest result, which noteResult gets.
          allRead &= last == kUsbSuccess;
          // The value comes from the field's text, not from GetSetting's result, so it has to
          // follow the read that fills the field.
          shown.emplace_back(
              setting.row.mode,
              ProfileValueText(setting.row.mode, setting.currentValue->text().toStdString(),
                               localized(kRasterKey).toStdString()));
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
        // The order matters: commit is reached only when the open succeeded and the byte count
        // written equals the text's size. Returning without a commit makes QSaveFile drop its
        // temporary file and leave an existing profile as it was.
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

// Lends ApplyProfile the printer and the fields as functions, then turns its report into lines: a
// heading, then one line for each setting. A stop returns false and adds no line; a failed read
// returns false with one line.
bool Kriv_MainController::applyProfile(const std::vector<ProfileEntry>& entries,
                                       QStringList& lines) {
  ProfileRun run;
  run.read = [this](SettingMode mode) { return cusbCom_con->GetSetting(1, mode); };
  run.write = [this](SettingMode mode, int index) {
    // SetSetting is given the mode but no value, so the new value has to be selected in the pop-up
    // before the write.
    setting(mode).popUp->setCurrentIndex(index);
    const SettingMode modes[] = {mode};
    return writeSettings(modes, [this, mode] { return cusbCom_con->SetSetting(0, mode); });
  };
  run.shown = [this](SettingMode mode) { return setting(mode).currentValue->text().toStdString(); };
  run.title = [this](SettingMode mode, int index) {
    return setting(mode).popUp->itemText(index).toStdString();
  };
  run.stop = [this] { return stop_.requested; };
  const ProfileReport report = ApplyProfile(entries, run);
  // Tested before allRead, so that a stopped run is not reported as settings that could not be
  // read.
  if (report.stopped) {
    return false;
  }
  if (!report.allRead) {
    lines.push_back(localized("CliApplyNotRead"));
    return false;
  }
  const bool changed =
      std::any_of(report.settings.begin(), report.settings.end(),
                  [](const auto& s) { return s.outcome != ProfileOutcome::kUnchanged; });
  lines.push_back(changed ? localized("ProfileChanged") : localized("ProfileUnchanged"));
  for (const ProfileSettingReport& reported : report.settings) {
    const Setting& target = setting(reported.mode);
    const ProfileMessage line = ProfileReportLine(
        reported, WithoutMnemonic(WithoutColon(target.box->title())).toStdString());
    lines.push_back(
        ToQString(FillPlaceholders(environment_.strings.localizedString(line.key), line.args)));
  }
  return report.ok();
}

// None means there is nothing to apply: the dialog was cancelled, or the file had a problem that
// has already been shown. Callers need not show another message.
std::optional<std::vector<ProfileEntry>> Kriv_MainController::chooseProfile() {
  const QString path = fileChoice().fileToReadFrom(
      mainWindow, {localized("ProfileApplyTitle"), localized("ProfileFileFilter"), {}});
  if (path.isEmpty()) {
    return std::nullopt;
  }
  // Only a regular file: a FIFO or a device is refused before it is opened, so that the
  // window never waits for one.
  CheckedProfile profile = LoadProfile(
      QFile::encodeName(path).toStdString(), true,
      {localized(kRasterKey).toStdString(), environment_.strings.textsInEveryLanguage(kRasterKey)});
  if (profile.problem) {
    inform(ToQString(FillPlaceholders(environment_.strings.localizedString(profile.problem->key),
                                      profile.problem->args)),
           QMessageBox::Warning);
    return std::nullopt;
  }
  return std::move(profile.entries);
}

// None means the user cancelled. With printers A, B and C present and B chosen, the button for
// every printer gives A, C, B, and the one for the chosen printer gives B alone.
std::optional<std::vector<FoundPrinter>> Kriv_MainController::profileTargets() {
  // The other printers of the model first, so that the fields end on the chosen one.
  std::vector<FoundPrinter> targets;
  const std::vector<FoundPrinter>& present = presence_.present();
  const std::optional<FoundPrinter>& chosen = presence_.chosen();
  if (present.size() > 1 && chosen) {
    QMessageBox ask(QMessageBox::Question, localized("MainWindowTitle"),
                    localized("ProfileApplyEvery").arg(present.size()), QMessageBox::NoButton,
                    mainWindow);
    QPushButton* every = ask.addButton(localized("ProfileApplyEveryButton"), QMessageBox::YesRole);
    QPushButton* only = ask.addButton(localized("ProfileApplyChosenButton"), QMessageBox::NoRole);
    // Escape and the window manager's close press Cancel: nothing is sent.
    QPushButton* cancel = ask.addButton(localized("CancelButton"), QMessageBox::RejectRole);
    ask.setDefaultButton(only);
    ask.setEscapeButton(cancel);
    ask.exec();
    if (ask.clickedButton() != every && ask.clickedButton() != only) {
      Log("Profile:cancelled");
      return std::nullopt;
    }
    if (ask.clickedButton() == every) {
      for (const FoundPrinter& printer : present) {
        if (printer.location != chosen->location) {
          targets.push_back(printer);
        }
      }
    }
  }
  if (chosen) {
    targets.push_back(*chosen);
  }
  return targets;
}

bool Kriv_MainController::applyToTargets(const std::vector<ProfileEntry>& entries,
                                         const std::vector<FoundPrinter>& targets,
                                         QStringList& report) {
  // The fields show what is read from each printer in turn: the chosen printer's
  // values come back once the others are done, at its turn or at a stop before it.
  std::vector<QtValueField::Shown> chosenShown;
  // Taken before the first exchange, since reading another printer overwrites these fields.
  for (const Setting& setting : settings_) {
    chosenShown.push_back(setting.valueField.shown());
  }
  const auto showChosen = [this, &chosenShown] {
    for (std::size_t i = 0; i < settings_.size(); ++i) {
      settings_[i].valueField.show(chosenShown[i]);
    }
  };
  bool ok = true;
  bool chosenReached = false;
  const bool several = targets.size() > 1;
  for (const FoundPrinter& target : targets) {
    if (stop_.requested) {
      break;
    }
    // Compares addresses, not contents, so `target` must stay a reference into `targets`. It
    // relies on profileTargets putting the chosen printer last.
    chosenReached = &target == &targets.back();
    if (chosenReached && several) {
      showChosen();
    }
    if (several) {
      cusbCom_con->SetLocation(target.location);
      // A printer without a serial number of its own is addressed with kSerial.
      cusbCom_con->SetDeviceInf(model::kManufacturer, model::kProduct,
                                target.serial ? std::string_view(*target.serial) : kSerial);
    }
    QStringList lines;
    // applyProfile is called whatever `ok` already holds, so a failure at one printer does not
    // keep the next from its turn.
    ok &= applyProfile(entries, lines);
    if (several) {
      report.push_back(choiceEntry(target) + QStringLiteral(":"));
    }
    report += lines;
  }
  // With targets A, C, B, a stop during A or C leaves that printer's values in the fields, so B's
  // are put back. Once B's turn has begun the fields are its own and stay.
  if (stop_.requested && !chosenReached && !terminated_) {
    showChosen();
    // What was sent went to another printer, not to the one the line names.
    status_.sentSetting.clear();
  }
  // Reached after a stop as well, because the loop breaks instead of returning; otherwise later
  // commands would go to the last printer aimed at.
  updateChoice();  // aimed at the chosen printer again
  return ok;
}

// The file and the printers are settled before runCommand starts, so cancelling either question
// sends nothing. An unplugged chosen printer is refused at once.
void Kriv_MainController::applySettings() {
  if (terminated_ || command_running_ || presence_.away()) {
    return;
  }
  Log("Action:applySettings");
  const std::optional<std::vector<ProfileEntry>> entries = chooseProfile();
  if (!entries) {
    return;
  }
  const std::optional<std::vector<FoundPrinter>> targets = profileTargets();
  if (!targets) {
    return;
  }
  QStringList report;
  bool ok = true;
  runCommand(
      kProfileApplyProgressKey, "ProgressBar",
      [this, &entries, &targets, &report, &ok] { ok = applyToTargets(*entries, *targets, report); },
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
