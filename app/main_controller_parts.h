// SPDX-License-Identifier: MIT

#pragma once

// What the controller's files share: a setting's controls, common helpers.

#include <QFileInfo>
#include <QString>

#include <string_view>

#include "app/main_controller.h"
#include "app/qt_ports.h"
#include "dialogs/window_support.h"
#include "settings/setting_table.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lx4170 {

// The serial number that matches every printer of the model.
inline constexpr std::string_view kSerial = "";

// "Current value:" -> "Current value".
inline QString WithoutColon(QString text) {
  text = text.trimmed();
  while (text.endsWith(u':') || text.endsWith(u'\uFF1A')) {
    text.chop(1);
    text = text.trimmed();
  }
  return text;
}

// A virtual printer's state file as the status line names it: its name without the
// folder, which the tooltip shows.
inline QString FileName(std::string_view path) {
  return QFileInfo(ToQString(path)).fileName();
}

struct Kriv_MainController::Setting {
  Setting(const SettingRow& settingRow, const QMainWindow& window);

  const SettingRow& row;
  QGroupBox* box;
  QLabel* currentText;
  QLineEdit* currentValue;
  QLabel* settingsText;
  QComboBox* popUp;
  QPushButton* apply;
  QPushButton* print;  // nullptr without a test print
  QtChoiceList choiceList;
  QtValueField valueField;
};

}  // namespace lx4170
