// SPDX-License-Identifier: MIT

// The window's commands: busy state, Apply, test print, reset, read, About, Exit, Cancel.

#include "app/main_controller.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "app/application.h"
#include "app/main_controller_parts.h"
#include "app/menus.h"
#include "dialogs/progress.h"
#include "platform/log.h"
#include "settings/command_set.h"
#include "ui_MainWindow.h"

namespace lx4170 {
namespace {

// Runs the window's commands one at a time around a shared busy state. A button's action leads to
// runCommand(), which disables the controls, opens the progress panel, makes the printer call
// under the stop signal, then undoes this and finishes in endCommand(). A close or a cancel that
// comes in meanwhile just sets flags: the stop flag asks the running call to end, and endCommand()
// carries out the close.
constexpr int kAboutIconSize = 64;

// How long after the progress panel closed a click or a key press on the main window is
// taken as meant for the panel's Cancel: longer than input takes to arrive, shorter
// than a person takes to aim at what the panel uncovered.
constexpr std::chrono::milliseconds kSettle{300};

// Hands every event of the application to a test first.
class EventTest final : public QObject {
 public:
  explicit EventTest(std::function<bool(const QObject*, const QEvent*)> drops)
      : drops_(std::move(drops)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override { return drops_(watched, event); }

 private:
  std::function<bool(const QObject*, const QEvent*)> drops_;
};

// "Action:" and the button's field, which is its object name.
void LogAction(const QObject& button) {
  Log("Action:" + button.objectName().toStdString());
}

}  // namespace

void Kriv_MainController::beginBusy(const QString& what) {
  link_before_busy_ = status_.link;
  pending_link_.reset();
  status_.sentSetting.clear();
  status_.setting.clear();
  command_running_ = true;
  stop_.requested = false;
  if (cusbCom_con) {
    cusbCom_con->BeginCommand();
  }
  focus_before_busy_ = QApplication::focusWidget();
  updateEnabled();
  if (!what.isEmpty()) {
    status_.running = what.toStdString();
    setLink(PrinterLink::kRunning);
  }
}

void Kriv_MainController::endBusy() {
  command_running_ = false;
  if (!terminated_) {
    // The outcome of the command's last exchange, or what the line said before it when
    // it sent nothing.
    const PrinterLink link = pending_link_.value_or(link_before_busy_);
    pending_link_.reset();
    if (link == PrinterLink::kStopped) {
      status_.unknownShown =
          std::any_of(settings_.begin(), settings_.end(), [](const Setting& setting) {
            return setting.valueField.shows() == QtValueField::Shows::kUnknown;
          });
    }
    setLink(link);
  }
  updateEnabled();
  // Disabling the control that started the command moved the focus away from it.
  if (focus_before_busy_ != nullptr && focus_before_busy_->isEnabled() && mainWindow->isVisible()) {
    focus_before_busy_->setFocus();
  }
  focus_before_busy_ = nullptr;
}

void Kriv_MainController::updateEnabled() {
  if (settings_.empty()) {
    return;
  }
  const bool idle = !command_running_ && !terminated_;
  // Apply, the resets and the test prints would go to the chosen printer: not while it
  // is away.
  const bool reachable = idle && !presence_.away();
  for (Setting& setting : settings_) {
    setting.apply->setEnabled(reachable);
    setting.popUp->setEnabled(idle);
    if (setting.print != nullptr) {
      setting.print->setEnabled(reachable);
    }
  }
  ui->basicResetButton->setEnabled(reachable);
  ui->calibrationResetButton->setEnabled(reachable);
  ui->currentButton->setEnabled(idle);
  if (printer_choice_ != nullptr) {
    printer_choice_->setEnabled(idle);
  }
  for (QAction* action : mainWindow->findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (name == QStringLiteral("openAboutPanel:") || name == QStringLiteral("saveSettings:")) {
      action->setEnabled(idle);
    } else if (name == QStringLiteral("applySettings:")) {
      action->setEnabled(reachable);
    }
  }
}

// A close asked for during the command goes ahead of the hotplug events: the application is
// ending, so they are not handled any more.
void Kriv_MainController::endCommand() {
  if (close_requested_) {
    close_requested_ = false;
    windowWillClose();
    return;
  }
  handleHotplug();
}

// Terminating at once would destroy cusbCom_con while its call is still on the stack. The request
// is noted instead, the call is asked to stop, and endCommand() closes once it has returned.
void Kriv_MainController::quitRequested() {
  if (terminated_) {
    return;
  }
  if (!command_running_) {
    windowWillClose();
    return;
  }
  Log("Action:stop");
  close_requested_ = true;
  stop_.requested = true;
}

void Kriv_MainController::cancelCommand() {
  if (command_running_) {
    stop_.requested = true;
  }
}

void Kriv_MainController::runCommand(std::string_view messageKey, std::string_view titleKey,
                                     const std::function<void()>& call,
                                     const std::function<void()>& finish) {
  if (terminated_ || command_running_) {
    // The service is gone, or a command runs already.
    return;
  }
  beginBusy(localized(messageKey));
  progress_con->openPanel(messageKey, titleKey);
  {
    const ScopedStopSignal stopScope(stop_);
    call();
  }
  progress_con->closePanel();
  settle_until_ = std::chrono::steady_clock::now() + kSettle;
  if (!late_input_filter_) {
    late_input_filter_ =
        std::make_unique<EventTest>([this](const QObject* watched, const QEvent* event) {
          return dropsLateInput(watched, event);
        });
    QCoreApplication::instance()->installEventFilter(late_input_filter_.get());
  }
  endBusy();
  if (finish) {
    finish();
  }
  endCommand();
}

bool Kriv_MainController::dropsLateInput(const QObject* watched, const QEvent* event) const {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // The keys that press a button: Cancel's, meant for the panel.
      const int key = static_cast<const QKeyEvent*>(event)->key();
      if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter &&
          key != Qt::Key_Escape) {
        return false;
      }
      break;
    }
    default:
      return false;
  }
  const auto* widget = qobject_cast<const QWidget*>(watched);
  if (widget == nullptr || widget->window() != mainWindow ||
      std::chrono::steady_clock::now() >= settle_until_) {
    return false;
  }
  Log("Action:dropped");
  return true;
}

void Kriv_MainController::testPrint(SettingMode mode) {
  UsbResult result = 0;
  runCommand(
      "TestPrintProgress", "ProgressBar",
      [this, mode, &result] {
        const unsigned alerts = alerts_->raised();
        result = cusbCom_con->TestPrint(mode);
        noteResult(result);
        // A refused print also returns 0, after its alert.
        if (result == kUsbSuccess && alerts_->raised() == alerts) {
          status_.setting = settingName(mode).toStdString();
          noteLink(PrinterLink::kPrinted);
        }
      },
      [&result] { Logf("TestPrint:result %d", static_cast<std::int32_t>(result)); });
}

void Kriv_MainController::settingAction(SettingMode mode, const QObject* sender) {
  const Setting& target = setting(mode);
  if (sender == target.apply) {
    if (target.row.logsApply) {
      LogAction(*target.apply);
    }
    runCommand(target.row.progressKey, "ProgressBar", [this, mode] {
      const SettingMode modes[] = {mode};
      writeSettings(modes, [this, mode] { return cusbCom_con->SetSetting(0, mode); });
    });
  }
  if (target.print != nullptr && sender == target.print) {
    LogAction(*target.print);
    testPrint(mode);
  }
}

void Kriv_MainController::resetAction(SettingMode mode, const QObject* sender) {
  QPushButton* button = mode == ModeBasicReset ? ui->basicResetButton : ui->calibrationResetButton;
  if (sender == button) {
    LogAction(*button);
    runCommand("ResetProgress", "ProgressBar", [this, mode] {
      writeSettings(ResetMembers(mode), [this, mode] { return cusbCom_con->SetSetting(1, mode); });
    });
  }
}

void Kriv_MainController::otherAction(const QObject* sender) {
  if (sender == ui->currentButton) {
    LogAction(*ui->currentButton);
    runCommand("ProgressbarWindowMessage", "ProgressWindowTitle", [this] {
      // Only the last read reports a failure with an alert; a stop leaves the fields
      // not read "Unknown".
      const std::string unknown = environment_.strings.localizedString(kUnknownKey);
      for (Setting& setting : settings_) {
        if (stop_.requested) {
          setting.valueField.setUnknown(unknown);
          continue;
        }
        noteResult(
            cusbCom_con->GetSetting(&setting == &settings_.back() ? 0 : 1, setting.row.mode));
      }
    });
  }
  if (sender == ui->exitButton) {
    LogAction(*ui->exitButton);
    quitRequested();
  }
}

void Kriv_MainController::openAboutPanel(const QObject*) {
  Log("Action:openAboutPanel");
  // The application's name, icon, version and licence.
  const QString name = localized("MainWindowTitle");
  QMessageBox about(mainWindow);
  about.setWindowTitle(FormatWithName(localized("AboutMenuTitle"), name));
  about.setTextFormat(Qt::RichText);
  about.setText(QStringLiteral("<h3>") + name.toHtmlEscaped() + QStringLiteral("</h3><p>") +
                localized("AboutVersion").arg(QStringLiteral(LX4170_VERSION)).toHtmlEscaped() +
                QStringLiteral("</p><p>") + localized("AboutLicence").toHtmlEscaped() +
                QStringLiteral("</p>"));
  // Loaded here: the application's icon may not be set before the first frame.
  const QIcon icon = ApplicationIcon();
  if (!icon.isNull()) {
    about.setIconPixmap(
        icon.pixmap(QSize(kAboutIconSize, kAboutIconSize), about.devicePixelRatioF()));
  }
  QPushButton* ok = about.addButton(localized("OKButton"), QMessageBox::AcceptRole);
  about.setDefaultButton(ok);
  about.setEscapeButton(ok);
  about.exec();
}

void Kriv_MainController::comboBoxSelectionDidChange() {
  Log("comboBoxSelectionDidChange");
  cusbCom_con->comboBoxSelectionDidChange();
}

}  // namespace lx4170
