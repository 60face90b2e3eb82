// SPDX-License-Identifier: MIT

#include "app/qt_ports.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <optional>

#include "dialogs/window_support.h"
#include "settings/alert_help.h"

namespace lx4170 {

// Lets the settings service work on a combo box, a line edit and message boxes without knowing Qt,
// and keeps events flowing while an exchange blocks. Indexes are checked against the combo box,
// and -1 stands for no item in both directions. Every change to a value field passes through one
// writer, which keeps its text, its kind and its write count in step.
int QtChoiceList::numberOfItems() const {
  return box_.count();
}

std::string QtChoiceList::itemTitleAtIndex(int index) const {
  if (index < 0 || index >= box_.count()) {
    return std::string();
  }
  return box_.itemText(index).toStdString();
}

int QtChoiceList::indexOfSelectedItem() const {
  return box_.currentIndex();
}

void QtChoiceList::selectItemAtIndex(int index) {
  // An index out of range clears the selection instead of keeping the old one.
  box_.setCurrentIndex(index >= 0 && index < box_.count() ? index : -1);
}

int QtChoiceList::indexOfItemWithTitle(std::string_view title) const {
  return box_.findText(ToQString(title), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void QtValueField::setStringValue(std::string_view text) {
  write(text, Shows::kValue);
}

void QtValueField::setUnknown(std::string_view text) {
  write(text, Shows::kUnknown);
}

QtValueField::Shown QtValueField::shown() const {
  return {field_.text().toStdString(), shows_};
}

void QtValueField::show(const Shown& shown) {
  write(shown.text, shown.shows);
}

void QtValueField::write(std::string_view text, Shows shows) {
  ++writes_;
  shows_ = shows;
  field_.setText(ToQString(text));
  // Shows a text longer than the field from its beginning.
  field_.setCursorPosition(0);
}

void QtAlertPresenter::runAlert(std::string_view key, std::int32_t code, std::string_view title,
                                std::string_view button) {
  // Counted before the stop check, so a suppressed alert also moves the count.
  ++raised_;
  if (StopRequested()) {
    // The user stopped the command: its failure is no news to them.
    return;
  }
  QWidget* parent = QApplication::activeWindow();
  // No permission for the printer's device, or another program holding it: say so.
  const std::optional<std::string_view> help = AlertExplanationKey(key, code);
  QString informative = help ? ToQString(strings_.localizedString(*help)) : QString();
  // A problem replaces any explanation found for the code above.
  if (const std::string problem = problem_ ? problem_() : std::string(); !problem.empty()) {
    // Not the printer's cable or power: its state file.
    informative =
        ToQString(strings_.localizedString("CliVirtualStateUnusable")).arg(ToQString(problem));
  }
  RunModalAlert(parent != nullptr ? parent : fallback_parent_,
                ToQString(strings_.localizedString("MainWindowTitle")), ToQString(title),
                ToQString(button), informative);
}

void QtPauseHook::Pause(int) {
  // Events come first, so a stop or a repaint is handled before the wait.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  WaitForTickChange();
}

}  // namespace lx4170
