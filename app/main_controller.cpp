// SPDX-License-Identifier: MIT

#include "app/main_controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtGlobal>

#include <chrono>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "app/hotplug_source.h"
#include "app/menus.h"
#include "app/qt_ports.h"
#include "dialogs/printer_select.h"
#include "dialogs/progress.h"
#include "dialogs/window_support.h"
#include "platform/format.h"
#include "platform/log.h"
#include "settings/command_set.h"
#include "settings/profile.h"
#include "ui_MainWindow.h"
#include "usb/model.h"

namespace lx4170 {
namespace {

constexpr std::string_view kSerial = "";
constexpr std::string_view kProfileSaveProgressKey = "ProfileSaveProgress";
constexpr std::string_view kProfileApplyProgressKey = "ProfileApplyProgress";
constexpr int kAboutIconSize = 64;
// Start-up reads that take longer than this show the window while they run.
constexpr std::chrono::milliseconds kShowWhileReadingAfter{500};

// The texts of the two labels in a setting's box.
struct LabelKeys {
  std::string_view current;
  std::string_view settings;
};
constexpr LabelKeys kLabels{"CurrentSetting", "Settings"};
constexpr LabelKeys kCommandLabels{"CurrentCommandSettings", "CommandSettings"};

// The window's five settings, in the order of their modes: the first part of the object
// names of the setting's controls ("length": lengthBox, lengthCurrentText,
// lengthCurrentValue, lengthSettingsText, lengthSettingsPopUp, lengthApplyButton and,
// with a test print, lengthPrintButton), its box's title, its labels, the progress
// message of its Apply command, the entry its choice list shows until a value is read,
// whether its Apply command writes a log line, and whether it has a test print.
struct SettingRow {
  SettingMode mode;
  std::string_view name;
  std::string_view boxKey;
  LabelKeys labels;
  std::string_view progressKey;
  int defaultIndex;
  bool logsApply;
  bool testPrint;
};
constexpr SettingRow kSettingRows[] = {
    {ModePower, "power", "PowerBoxName", kLabels, "PowerOnProgress", 0, true, false},
    {ModeCommand, "command", "CommandBoxName", kCommandLabels, "CommandProgress", 0, true, false},
    {ModeLength, "length", "LengthBoxName", kLabels, "LengthProgress", 4, false, true},
    {ModeFullcut, "fullcut", "FullcutBoxName", kLabels, "FullcutProgress", 2, true, true},
    {ModeHalfcut, "halfcut", "HalfcutBoxName", kLabels, "HalfcutProgress", 2, true, true},
};

// The control of the main window named `name` followed by `role`. The main interface
// file has every control the table names; a missing one is a fault of the program.
template <typename Control>
Control* Find(const QMainWindow& window, std::string_view name, std::string_view role) {
  const QString objectName = ToQString(name) + ToQString(role);
  auto* control = window.findChild<Control*>(objectName);
  if (control == nullptr) {
    qFatal("The main window has no control %s", qPrintable(objectName));
  }
  return control;
}

// "Action:" and the button's field, which is its object name.
void LogAction(const QObject& button) {
  Log("Action:" + button.objectName().toStdString());
}

// "Current value:" -> "Current value".
QString WithoutColon(QString text) {
  text = text.trimmed();
  while (text.endsWith(u':') || text.endsWith(u'\uFF1A')) {
    text.chop(1);
    text = text.trimmed();
  }
  return text;
}

// A virtual printer's state file as the status line names it: its name without the
// folder, which the tooltip shows.
QString FileName(std::string_view path) {
  return QFileInfo(ToQString(path)).fileName();
}

QString InContext(const QString& control, const QString& context) {
  return WithoutColon(control) + QStringLiteral(", ") + WithoutColon(context);
}

}  // namespace

struct Kriv_MainController::Setting {
  Setting(const SettingRow& settingRow, const QMainWindow& window)
      : row(settingRow),
        box(Find<QGroupBox>(window, row.name, "Box")),
        currentText(Find<QLabel>(window, row.name, "CurrentText")),
        currentValue(Find<QLineEdit>(window, row.name, "CurrentValue")),
        settingsText(Find<QLabel>(window, row.name, "SettingsText")),
        popUp(Find<QComboBox>(window, row.name, "SettingsPopUp")),
        apply(Find<QPushButton>(window, row.name, "ApplyButton")),
        print(row.testPrint ? Find<QPushButton>(window, row.name, "PrintButton") : nullptr),
        choiceList(*popUp),
        valueField(*currentValue) {}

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

Kriv_MainController::Kriv_MainController(ControllerEnvironment environment)
    : environment_(std::move(environment)) {
  if (!environment_.arguments) {
    environment_.arguments = [] { return QCoreApplication::arguments(); };
  }
  ptinterName.reset();
}

Kriv_MainController::~Kriv_MainController() {
  Log("dealloc");
}

const Kriv_MainController::Setting& Kriv_MainController::setting(SettingMode mode) const {
  return settings_.at(static_cast<std::size_t>(mode - ModePower));
}

QString Kriv_MainController::localized(std::string_view key) const {
  return ToQString(environment_.strings.localizedString(key));
}

void Kriv_MainController::awakeFromNib() {
  Log("awakeFromNib");
  progress_con = Kriv_Progress::sharedKriv_Progress(environment_.strings);
  progress_con->setCancelHandler([this] { cancelCommand(); });
  settings_.clear();
  settings_.reserve(std::size(kSettingRows));
  for (const SettingRow& row : kSettingRows) {
    settings_.emplace_back(row, *mainWindow);
  }
  std::vector<Setting>& s = settings_;
  alerts_ = std::make_unique<QtAlertPresenter>(environment_.strings, mainWindow);
  cusbCom_con = std::make_unique<CUsbCom>(
      environment_.host, s[0].choiceList, s[1].choiceList, s[2].choiceList, s[3].choiceList,
      s[4].choiceList, s[0].valueField, s[1].valueField, s[2].valueField, s[3].valueField,
      s[4].valueField, *progress_con, environment_.strings, *alerts_);
  cusbCom_con->SetDeviceInf(model::kManufacturer, model::kProduct, kSerial);
  setControlsTitle();
  for (Setting& setting : settings_) {
    setting.popUp->setCurrentIndex(setting.row.defaultIndex);
  }

  // Beyond the standard items: the File menu's title, the accessible names, and the
  // virtual printer in the window title.
  if (auto* fileMenu = mainWindow->findChild<QMenu*>(QStringLiteral("fileMenu"))) {
    fileMenu->setTitle(localized("FileMenuTitle"));
  }
  setAccessibleNames();
  assignMnemonics();
  statusLine_ =
      std::make_unique<StatusLine>(*mainWindow->statusBar(), localized("StatusLineDescription"));
  auto choice = std::make_unique<QComboBox>();
  choice->setObjectName(QStringLiteral("printerChoice"));
  choice->setAccessibleName(localized("PrinterChoiceName"));
  choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  choice->hide();
  connect(choice.get(), &QComboBox::activated, this, [this](int index) { choosePrinter(index); });
  printerChoice_ = choice.get();
  mainWindow->statusBar()->addPermanentWidget(choice.release());
  status_.hotplug = environment_.hotplug != nullptr;
  updateStatusLine();
  mainWindow->setWindowIcon(ApplicationIcon());
  if (environment_.virtualPrinter) {
    const QString format = localized("VirtualPrinterWindowTitle");
    if (!format.isEmpty()) {
      mainWindow->setWindowTitle(FormatWithName(format, localized("MainWindowTitle")));
    }
  }
}

void Kriv_MainController::setControlsTitle() {
  const std::string raster = environment_.strings.localizedString(kRasterKey);
  mainWindow->setWindowTitle(localized("MainWindowTitle"));
  ui->printerText->setText(localized("Printer"));
  ui->exitButton->setText(localized("ExitButtonTitle"));
  ui->currentButton->setText(localized("CurrentButtonTitle"));
  ui->settingSelectTab->setTabText(0, localized("Basic"));
  ui->settingSelectTab->setTabText(1, localized("Calibration"));
  for (QPushButton* reset : {ui->basicResetButton, ui->calibrationResetButton}) {
    reset->setText(localized("ResetsButtonTitle"));
  }
  for (QAction* action : mainWindow->findChildren<QAction*>()) {
    if (action->objectName() == QStringLiteral("saveSettings:")) {
      action->setText(localized("SaveSettingsMenuTitle"));
    } else if (action->objectName() == QStringLiteral("applySettings:")) {
      action->setText(localized("ApplySettingsMenuTitle"));
    }
  }
  for (Setting& setting : settings_) {
    setting.box->setTitle(localized(setting.row.boxKey));
    setting.currentText->setText(localized(setting.row.labels.current));
    setting.settingsText->setText(localized(setting.row.labels.settings));
    for (const std::string& title : ChoiceTitles(setting.row.mode, raster)) {
      setting.popUp->addItem(ToQString(title));
    }
    setting.apply->setText(localized("ApplyButtonTitle"));
    if (setting.print != nullptr) {
      setting.print->setText(localized("TestPrintButtonTitle"));
    }
  }
  RetitleMainMenu(*mainWindow->menuBar(), environment_.strings);
}

void Kriv_MainController::setAccessibleNames() {
  for (Setting& setting : settings_) {
    const QString title = setting.box->title();
    setting.box->setAccessibleName(title);
    setting.currentText->setAccessibleName(WithoutColon(setting.currentText->text()));
    setting.settingsText->setAccessibleName(WithoutColon(setting.settingsText->text()));
    setting.currentValue->setAccessibleName(InContext(setting.currentText->text(), title));
    setting.popUp->setAccessibleName(InContext(setting.settingsText->text(), title));
    for (QPushButton* button : {setting.apply, setting.print}) {
      if (button != nullptr) {
        button->setAccessibleName(InContext(button->text(), title));
      }
    }
  }
  // The label column lines up across the boxes of both tabs.
  int labelWidth = 0;
  for (const Setting& setting : settings_) {
    labelWidth = std::max({labelWidth, setting.currentText->sizeHint().width(),
                           setting.settingsText->sizeHint().width()});
  }
  for (Setting& setting : settings_) {
    setting.currentText->setMinimumWidth(labelWidth);
    setting.settingsText->setMinimumWidth(labelWidth);
  }
  ui->printerText->setAccessibleName(WithoutColon(ui->printerText->text()));
  ui->printerNameText->setAccessibleName(WithoutColon(ui->printerText->text()));
  ui->settingSelectTab->setAccessibleName(mainWindow->windowTitle());
  ui->basicResetButton->setAccessibleName(
      InContext(ui->basicResetButton->text(), ui->settingSelectTab->tabText(0)));
  ui->calibrationResetButton->setAccessibleName(
      InContext(ui->calibrationResetButton->text(), ui->settingSelectTab->tabText(1)));
  ui->currentButton->setAccessibleName(ui->currentButton->text());
  ui->exitButton->setAccessibleName(ui->exitButton->text());
}

void Kriv_MainController::assignMnemonics() {
  auto label = [](QLabel* l) {
    return MnemonicText{[l] { return l->text(); }, [l](const QString& t) { l->setText(t); }};
  };
  auto button = [](QAbstractButton* b) {
    return MnemonicText{[b] { return b->text(); }, [b](const QString& t) { b->setText(t); }};
  };
  auto action = [](QAction* a) {
    return MnemonicText{[a] { return a->text(); }, [a](const QString& t) { a->setText(t); }};
  };
  QTabWidget* tabs = ui->settingSelectTab;
  auto tab = [tabs](int i) {
    return MnemonicText{[tabs, i] { return tabs->tabText(i); },
                        [tabs, i](const QString& t) { tabs->setTabText(i, t); }};
  };
  // What the whole window shows takes its letters first; each tab's controls then share
  // the rest.
  std::vector<MnemonicText> window;
  for (QAction* top : mainWindow->menuBar()->actions()) {
    window.push_back(action(top));
  }
  window.insert(window.end(), {label(ui->printerText), button(ui->currentButton),
                               button(ui->exitButton), tab(0), tab(1)});
  QString taken;
  AssignMnemonics(window, taken);
  for (int page = 0; page < tabs->count(); ++page) {
    std::vector<MnemonicText> controls;
    for (Setting& setting : settings_) {
      if (!tabs->widget(page)->isAncestorOf(setting.box)) {
        continue;
      }
      // The current value's label names a read-only field, which takes no keyboard focus.
      controls.insert(controls.end(), {label(setting.settingsText), button(setting.apply)});
      if (setting.print != nullptr) {
        controls.push_back(button(setting.print));
      }
    }
    for (QPushButton* reset : {ui->basicResetButton, ui->calibrationResetButton}) {
      if (tabs->widget(page)->isAncestorOf(reset)) {
        controls.push_back(button(reset));
      }
    }
    QString tabTaken = taken;
    AssignMnemonics(controls, tabTaken);
  }
  for (QAction* top : mainWindow->menuBar()->actions()) {
    if (QMenu* menu = top->menu()) {
      std::vector<MnemonicText> items;
      for (QAction* item : menu->actions()) {
        if (!item->isSeparator()) {
          items.push_back(action(item));
        }
      }
      QString menuTaken;
      AssignMnemonics(items, menuTaken);
    }
  }
  // The read-only fields are read by a click or by assistive technology; Tab moves
  // between the controls that do something.
  ui->printerNameText->setFocusPolicy(Qt::ClickFocus);
  for (Setting& setting : settings_) {
    setting.currentValue->setFocusPolicy(Qt::ClickFocus);
  }
}

void Kriv_MainController::applicationDidFinishLaunching() {
  Log("applicationDidFinishLaunching");
  // The dialog object lives until this handler returns.
  const std::shared_ptr<Kriv_PrinterSelect> printerSelect =
      Kriv_PrinterSelect::sharedKriv_PrinterSelect(environment_.strings, environment_.application);
  if (!isPrinterName(ptinterName) || !ptinterName) {
    printerSelect->openPrinterSelect();
    if (terminated_) {
      // The dialog ended the application: start-up goes no further.
      return;
    }
    const std::optional<std::string>& chosen = printerSelect->selectPrinter();
    Logf("selectPrinter:%s", chosen ? chosen->c_str() : "(null)");
    ptinterName = chosen;
  }
  ui->printerNameText->setText(ToQString(ptinterName.value_or(std::string())));
  ui->printerNameText->setCursorPosition(0);
  if (HotplugSource* hotplug = environment_.hotplug) {
    const bool noticed = hotplug->Start(*this, [this] {
      if (!commandRunning_) {
        handleHotplug();
      }
    });
    if (!noticed) {
      Log("Hotplug:" + hotplug->problem());
    }
    status_.hotplug = noticed;
    // The devices present already: the search below finds them.
    hotplug->Dispatch();
    printersChanged_ = false;
  }
  refreshPrinters(true);
  // A slow printer: the window comes up while the reads go on, each field filling in as
  // its read ends (the exchanges' pauses run the timer).
  QTimer showSoon;
  showSoon.setSingleShot(true);
  connect(&showSoon, &QTimer::timeout, this, [this] { showMainWindow(); });
  showSoon.start(kShowWhileReadingAfter);
  readAsStartUp(PrinterLink::kReading);
  showSoon.stop();
  if (!terminated_ && !mainWindow->isVisible()) {
    showMainWindow();
  }
  endCommand();
}

void Kriv_MainController::showMainWindow() {
  CenterOnScreen(*mainWindow);
  ui->settingSelectTab->setFocus();
  mainWindow->show();
  mainWindow->raise();
  mainWindow->activateWindow();
}

void Kriv_MainController::readAsStartUp(PrinterLink during) {
  beginBusy(QString());
  setLink(during);
  UsbResult last = kUsbSuccess;
  {
    const ScopedStopSignal stopScope(stop_);
    const std::string unknown = environment_.strings.localizedString(kUnknownKey);
    for (Setting& setting : settings_) {
      if (terminated_) {
        break;
      }
      if (stop_.requested) {
        setting.valueField.setStringValue(unknown);
        continue;
      }
      last = cusbCom_con->GetSetting(1, setting.row.mode);
    }
  }
  noteResult(last);
  endBusy();
}

void Kriv_MainController::beginBusy(const QString& what) {
  commandRunning_ = true;
  stop_.requested = false;
  focusBeforeBusy_ = QApplication::focusWidget();
  updateEnabled();
  if (!what.isEmpty()) {
    status_.running = what.toStdString();
    setLink(PrinterLink::kRunning);
  }
}

void Kriv_MainController::endBusy() {
  commandRunning_ = false;
  updateEnabled();
  // Disabling the control that started the command moved the focus away from it.
  if (focusBeforeBusy_ != nullptr && focusBeforeBusy_->isEnabled() && mainWindow->isVisible()) {
    focusBeforeBusy_->setFocus();
  }
  focusBeforeBusy_ = nullptr;
}

void Kriv_MainController::updateEnabled() {
  if (settings_.empty()) {
    return;
  }
  const bool idle = !commandRunning_ && !terminated_;
  // Apply, the resets and the test prints would go to the chosen printer: not while it
  // is away.
  const bool reachable = idle && !chosenAway_;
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
  if (printerChoice_ != nullptr) {
    printerChoice_->setEnabled(idle);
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

bool Kriv_MainController::valuesShown() const {
  const QString unknown = localized(kUnknownKey);
  return std::any_of(settings_.begin(), settings_.end(), [&unknown](const Setting& setting) {
    const QString text = setting.currentValue->text();
    return !text.isEmpty() && text != unknown;
  });
}

void Kriv_MainController::showUnknown() {
  const std::string unknown = environment_.strings.localizedString(kUnknownKey);
  for (Setting& setting : settings_) {
    setting.valueField.setStringValue(unknown);
  }
}

void Kriv_MainController::OnHotplug(const HotplugEvent& event) {
  const HotplugPrinter& printer = event.printer;
  const bool arrived = event.change == HotplugChange::kArrived;
  Logf("Hotplug:%s %s serial %s", arrived ? "arrived" : "left", printer.port.c_str(),
       printer.serial ? printer.serial->c_str() : "(none)");
  // Whether it is a printer of the model, and which, the transport's search decides.
  printersChanged_ = true;
}

void Kriv_MainController::refreshPrinters(bool baseline) {
  if (!cusbCom_con || terminated_) {
    return;
  }
  // A transport of its own, with no location set: every printer of the model.
  CUsb finder(environment_.host);
  PrinterSearch search = finder.FindPrinters(model::kManufacturer, model::kProduct, std::nullopt);
  if (search.status != kHostSuccess) {
    // What is present cannot be told: nothing changes but the status line.
    Logf("FindPrinters:status %d", search.status);
    noteResult(kUsbOpenFailed);
    return;
  }
  for (FoundPrinter& printer : search.printers) {
    // An empty serial number is none: it matches every printer.
    if (printer.serial && printer.serial->empty()) {
      printer.serial.reset();
    }
  }
  present_ = std::move(search.printers);

  const FoundPrinter* here = nullptr;
  if (chosen_) {
    const auto at = std::find_if(present_.begin(), present_.end(), [this](const FoundPrinter& p) {
      return !p.location.empty() && p.location == chosen_->location;
    });
    if (at != present_.end()) {
      here = &*at;
    } else if (chosen_->serial &&
               std::count_if(present_.begin(), present_.end(), [this](const FoundPrinter& p) {
                 return p.serial == chosen_->serial;
               }) == 1) {
      // Plugged into another port: its serial number is its own.
      here = &*std::find_if(present_.begin(), present_.end(),
                            [this](const FoundPrinter& p) { return p.serial == chosen_->serial; });
    }
  }
  if (!chosen_) {
    if (!present_.empty()) {
      chosen_ = present_.front();
      chosenAway_ = false;
      readWanted_ = !baseline && !valuesShown();
    }
  } else if (here != nullptr && here->serial != chosen_->serial) {
    // Another printer at the chosen one's port: what the fields showed is not its.
    chosen_ = *here;
    chosenAway_ = false;
    showUnknown();
    readWanted_ = !baseline;
  } else if (here != nullptr) {
    chosen_ = *here;
    if (chosenAway_) {
      chosenAway_ = false;
      readWanted_ = !baseline;
    }
  } else if (!chosenAway_) {
    // The chosen printer left: no other takes its place unless the user chooses it.
    chosenAway_ = true;
    readWanted_ = false;
    showUnknown();
  }
  updateChoice();
  updateEnabled();
  if (chosenAway_) {
    setLink(PrinterLink::kLeft);
  } else {
    updateStatusLine();
  }
}

QString Kriv_MainController::choiceEntry(const FoundPrinter& printer) const {
  const QString serial =
      printer.serial ? ToQString(*printer.serial) : localized("PrinterChoiceNoSerial");
  if (environment_.virtualPrinter) {
    // The file's name, or its whole path where another printer's file has that name.
    const QString name = FileName(printer.location);
    const bool repeated =
        std::count_if(present_.begin(), present_.end(), [&name](const FoundPrinter& other) {
          return FileName(other.location) == name;
        }) > 1;
    return localized("PrinterChoiceVirtual")
        .arg(serial, repeated ? ToQString(printer.location) : name);
  }
  return localized("PrinterChoiceUsb").arg(serial, ToQString(printer.location));
}

bool Kriv_MainController::choiceShown() const {
  return present_.size() > 1 || (chosenAway_ && !present_.empty());
}

void Kriv_MainController::updateChoice() {
  if (cusbCom_con) {
    // Without hotplug a single printer is whichever of the model is found: its port may
    // change unnoticed.
    const bool pinned =
        chosen_ && !chosen_->location.empty() && (status_.hotplug || present_.size() > 1);
    cusbCom_con->SetLocation(pinned ? std::optional<std::string_view>(chosen_->location)
                                    : std::nullopt);
    cusbCom_con->SetDeviceInf(
        model::kManufacturer, model::kProduct,
        pinned && chosen_->serial ? std::string_view(*chosen_->serial) : kSerial);
  }
  const QSignalBlocker quiet(printerChoice_);
  printerChoice_->clear();
  printerChoice_->setPlaceholderText(localized("PrinterChoicePlaceholder"));
  int current = -1;
  for (const FoundPrinter& printer : present_) {
    printerChoice_->addItem(choiceEntry(printer));
    printerChoice_->setItemData(printerChoice_->count() - 1, ToQString(printer.location),
                                Qt::ToolTipRole);
    if (chosen_ && !chosenAway_ && printer.location == chosen_->location) {
      current = printerChoice_->count() - 1;
    }
  }
  printerChoice_->setCurrentIndex(current);
  printerChoice_->setVisible(choiceShown());
}

void Kriv_MainController::choosePrinter(int index) {
  if (terminated_ || commandRunning_ || index < 0 ||
      static_cast<std::size_t>(index) >= present_.size()) {
    return;
  }
  const FoundPrinter& printer = present_[static_cast<std::size_t>(index)];
  Logf("Action:printerChoice %s %s", printer.location.c_str(),
       printer.serial ? printer.serial->c_str() : "(none)");
  if (chosen_ && !chosenAway_ && printer.location == chosen_->location && valuesShown()) {
    return;
  }
  chosen_ = printer;
  chosenAway_ = false;
  updateChoice();
  showUnknown();
  readAsStartUp(PrinterLink::kReading);
  endCommand();
}

void Kriv_MainController::handleHotplug() {
  if (handlingHotplug_ || terminated_ || environment_.hotplug == nullptr) {
    return;
  }
  handlingHotplug_ = true;
  for (;;) {
    environment_.hotplug->Dispatch();
    if (printersChanged_) {
      printersChanged_ = false;
      refreshPrinters(false);
    }
    if (!readWanted_ || terminated_) {
      break;
    }
    readWanted_ = false;
    Log("Hotplug:reading");
    readAsStartUp(PrinterLink::kArrived);
    if (closeRequested_) {
      break;
    }
  }
  handlingHotplug_ = false;
  if (closeRequested_) {
    closeRequested_ = false;
    windowWillClose();
  }
}

void Kriv_MainController::endCommand() {
  if (closeRequested_) {
    closeRequested_ = false;
    windowWillClose();
    return;
  }
  handleHotplug();
}

void Kriv_MainController::noteResult(UsbResult result) {
  if (terminated_ || !cusbCom_con) {
    return;
  }
  const auto osError = static_cast<std::int32_t>(cusbCom_con->transport().GetLastOSError());
  if (result != kUsbSuccess && environment_.hostProblem) {
    if (std::string problem = environment_.hostProblem(); !problem.empty()) {
      status_.problem = std::move(problem);
      setLink(PrinterLink::kUnusable);
      return;
    }
  }
  if (chosenAway_ && result != kUsbSuccess && osError != host_error::kInterrupted) {
    setLink(PrinterLink::kLeft);
    return;
  }
  if (const std::optional<PrinterLink> link = LinkAfter(result, osError)) {
    setLink(*link);
  }
}

void Kriv_MainController::setLink(PrinterLink link) {
  status_.link = link;
  updateStatusLine();
}

void Kriv_MainController::updateStatusLine() {
  if (!statusLine_) {
    return;
  }
  status_.serial.reset();
  status_.virtualFile.reset();
  status_.inChoice = choiceShown();
  const FoundPrinter* talkedTo = chosen_ ? &*chosen_ : nullptr;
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
  statusLine_->show(StatusText(environment_.strings, status_), paths.join(u'\n'));
}

bool Kriv_MainController::isPrinterName(std::optional<std::string>& slot) {
  const QStringList arguments = environment_.arguments();
  slot.reset();
  Logf("[arguments count]%d", static_cast<int>(arguments.size()));
  if (arguments.size() == 1) {
    return false;
  }
  if (arguments.isEmpty()) {
    return true;
  }
  const std::string name = model::ModelName();
  if (ToQString(name).compare(arguments[1], Qt::CaseSensitive) != 0) {
    return false;
  }
  slot = name;
  return true;
}

void Kriv_MainController::windowWillClose() {
  environment_.application.terminate();
}

void Kriv_MainController::applicationWillTerminate() {
  Log("applicationWillTerminate");
  terminated_ = true;
  if (progress_con) {
    progress_con->setCancelHandler({});
  }
  progress_con.reset();
  cusbCom_con.reset();
}

bool Kriv_MainController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mainWindow && event->type() == QEvent::Close) {
    if (commandRunning_) {
      // The window may be asked to close while an exchange has the event loop: the
      // exchange stops, and the application ends once the command has returned.
      quitRequested();
      event->ignore();
      return true;
    }
    windowWillClose();
  }
  return QObject::eventFilter(watched, event);
}

void Kriv_MainController::quitRequested() {
  if (terminated_) {
    return;
  }
  if (!commandRunning_) {
    windowWillClose();
    return;
  }
  Log("Action:stop");
  closeRequested_ = true;
  stop_.requested = true;
}

void Kriv_MainController::cancelCommand() {
  if (commandRunning_) {
    stop_.requested = true;
  }
}

void Kriv_MainController::runCommand(std::string_view messageKey, std::string_view titleKey,
                                     const std::function<void()>& call,
                                     const std::function<void()>& finish) {
  if (terminated_ || commandRunning_) {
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
  endBusy();
  if (finish) {
    finish();
  }
  endCommand();
}

void Kriv_MainController::testPrint(SettingMode mode) {
  UsbResult result = 0;
  runCommand(
      "TestPrintProgress", "ProgressBar",
      [this, mode, &result] {
        result = cusbCom_con->TestPrint(mode);
        noteResult(result);
      },
      [&result] { Logf("TestPrint:result %d", static_cast<std::int32_t>(result)); });
}

void Kriv_MainController::settingAction(SettingMode mode, const QObject* sender) {
  const Setting& target = setting(mode);
  if (sender == target.apply) {
    if (target.row.logsApply) {
      LogAction(*target.apply);
    }
    runCommand(target.row.progressKey, "ProgressBar",
               [this, mode] { noteResult(cusbCom_con->SetSetting(0, mode)); });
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
    runCommand("ResetProgress", "ProgressBar",
               [this, mode] { noteResult(cusbCom_con->SetSetting(1, mode)); });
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
          setting.valueField.setStringValue(unknown);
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
  // The application's name and icon; its version is empty, so no version line is shown.
  const QString name = localized("MainWindowTitle");
  QMessageBox about(mainWindow);
  about.setWindowTitle(FormatWithName(localized("AboutMenuTitle"), name));
  about.setTextFormat(Qt::RichText);
  about.setText(QStringLiteral("<h3>") + name.toHtmlEscaped() + QStringLiteral("</h3>"));
  const QIcon icon = mainWindow->windowIcon();
  if (!icon.isNull()) {
    about.setIconPixmap(
        icon.pixmap(QSize(kAboutIconSize, kAboutIconSize), about.devicePixelRatioF()));
  }
  QPushButton* ok = about.addButton(localized("OKButton"), QMessageBox::AcceptRole);
  about.setDefaultButton(ok);
  about.setEscapeButton(ok);
  about.exec();
}

void Kriv_MainController::inform(const QString& text, QMessageBox::Icon icon) {
  QMessageBox box(icon, localized("MainWindowTitle"), text, QMessageBox::NoButton, mainWindow);
  QPushButton* ok = box.addButton(localized("OKButton"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

void Kriv_MainController::saveSettings() {
  if (terminated_ || commandRunning_) {
    return;
  }
  Log("Action:saveSettings");
  QFileDialog dialog(mainWindow, localized("ProfileSaveTitle"), QString(),
                     localized("ProfileFileFilter"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("json"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const QString path = dialog.selectedFiles().front();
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
  if (terminated_ || commandRunning_ || chosenAway_) {
    return;
  }
  Log("Action:applySettings");
  QFileDialog dialog(mainWindow, localized("ProfileApplyTitle"), QString(),
                     localized("ProfileFileFilter"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const QString path = dialog.selectedFiles().front();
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

void Kriv_MainController::comboBoxSelectionDidChange() {
  Log("comboBoxSelectionDidChange");
  cusbCom_con->comboBoxSelectionDidChange();
}

}  // namespace lx4170
