// SPDX-License-Identifier: MIT

// The controller's set-up: the window's texts, names and mnemonics, start-up, termination, close.

#include "app/main_controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtGlobal>

#include <chrono>

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/hotplug_source.h"
#include "app/main_controller_parts.h"
#include "app/menus.h"
#include "dialogs/printer_select.h"
#include "dialogs/progress.h"
#include "platform/log.h"
#include "settings/command_set.h"
#include "settings/setting_table.h"
#include "ui_MainWindow.h"
#include "usb/model.h"

namespace lx4170 {
namespace {

// Start-up reads that take longer than this show the window while they run.
constexpr std::chrono::milliseconds kShowWhileReadingAfter{500};

// The control of the main window named `name` followed by `role`. The main interface
// file has every control the table names; a missing one is a fault of the program.
template <typename Control>
Control* Find(const QMainWindow& window, std::string_view name, std::string_view role) {
  // The name and the role are simply joined: "power" and "ApplyButton" look up "powerApplyButton".
  // As qFatal() ends the program, callers can use the result without a null check.
  const QString objectName = ToQString(name) + ToQString(role);
  auto* control = window.findChild<Control*>(objectName);
  if (control == nullptr) {
    qFatal("The main window has no control %s", qPrintable(objectName));
  }
  return control;
}

// Buttons with the same text in several boxes need different accessible names: "Apply" in a box
// titled "Length" becomes "Apply, Length".
QString InContext(const QString& control, const QString& context) {
  return WithoutColon(control) + QStringLiteral(", ") + WithoutColon(context);
}

}  // namespace

Kriv_MainController::Setting::Setting(const SettingRow& settingRow, const QMainWindow& window)
    : row(settingRow),
      box(Find<QGroupBox>(window, row.control, "Box")),
      currentText(Find<QLabel>(window, row.control, "CurrentText")),
      currentValue(Find<QLineEdit>(window, row.control, "CurrentValue")),
      settingsText(Find<QLabel>(window, row.control, "SettingsText")),
      popUp(Find<QComboBox>(window, row.control, "SettingsPopUp")),
      apply(Find<QPushButton>(window, row.control, "ApplyButton")),
      print(row.testPrint ? Find<QPushButton>(window, row.control, "PrintButton") : nullptr),
      choiceList(*popUp),
      valueField(*currentValue) {}

Kriv_MainController::Kriv_MainController(ControllerEnvironment environment)
    : environment_(std::move(environment)) {
  // A caller that supplies no argument source gets Qt's own list. main() supplies one, with its
  // --verbose option taken out.
  if (!environment_.arguments) {
    environment_.arguments = [] { return QCoreApplication::arguments(); };
  }
  ptinterName.reset();
}

Kriv_MainController::~Kriv_MainController() {
  Log("dealloc");
  late_input_filter_.reset();  // removes itself from the application
}

// The mode's distance from ModePower is the index, so kSettingRows must stay in mode order without
// gaps. at() throws for a mode outside the table, and for any mode before awakeFromNib() has
// filled it.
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
  progress_con->setOwner(mainWindow);
  settings_.clear();
  settings_.reserve(kSettingTable.size());
  for (const SettingRow& row : kSettingTable) {
    settings_.emplace_back(row, *mainWindow);
  }
  std::vector<Setting>& s = settings_;
  alerts_ = std::make_unique<QtAlertPresenter>(environment_.strings, mainWindow);
  alerts_->setProblem([this] { return problemOf(); });
  cusbCom_con = std::make_unique<CUsbCom>(
      environment_.host, s[0].choiceList, s[1].choiceList, s[2].choiceList, s[3].choiceList,
      s[4].choiceList, s[0].valueField, s[1].valueField, s[2].valueField, s[3].valueField,
      s[4].valueField, *progress_con, environment_.strings, *alerts_);
  cusbCom_con->SetDeviceInf(model::kManufacturer, model::kProduct, kSerial);
  setControlsTitle();
  for (Setting& setting : settings_) {
    setting.popUp->setCurrentIndex(DefaultIndex(setting.row));
  }

  // Beyond the standard items: the File menu's title, the accessible names, and the
  // virtual printer in the window title.
  if (auto* fileMenu = mainWindow->findChild<QMenu*>(QStringLiteral("fileMenu"))) {
    fileMenu->setTitle(localized("FileMenuTitle"));
  }
  if (auto* helpMenu = mainWindow->findChild<QMenu*>(QStringLiteral("helpMenu"))) {
    helpMenu->setTitle(localized("HelpMenuTitle"));
  }
  setAccessibleNames();
  assignMnemonics();
  // The read-only fields on the window's own background, so that they do not look like
  // fields to type in.
  for (QLineEdit* field : mainWindow->findChildren<QLineEdit*>()) {
    if (field->isReadOnly()) {
      QPalette palette = field->palette();
      palette.setBrush(QPalette::Base, palette.brush(QPalette::Window));
      field->setPalette(palette);
    }
  }
  status_line_ =
      std::make_unique<StatusLine>(*mainWindow->statusBar(), localized("StatusLineDescription"));
  auto choice = std::make_unique<QComboBox>();
  choice->setObjectName(QStringLiteral("printerChoice"));
  choice->setAccessibleName(localized("PrinterChoiceName"));
  choice->hide();
  connect(choice.get(), &QComboBox::activated, this, [this](int index) { choosePrinter(index); });
  printer_choice_ = choice.get();
  mainWindow->statusBar()->addPermanentWidget(choice.release());
  status_.hotplug = environment_.hotplug != nullptr;
  updateStatusLine();
  if (environment_.virtualPrinter) {
    const QString format = localized("VirtualPrinterWindowTitle");
    if (!format.isEmpty()) {
      mainWindow->setWindowTitle(FormatWithName(format, localized("MainWindowTitle")));
    }
  }
}

// Meant to run once for each set of rows: it appends the choices to the pop-ups, so a second call
// would list them twice.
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
    // The lists keep these entries: each sizes itself to them when first shown, which
    // needs no popup built before the first read.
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
  // What the whole window shows has letters of its own; each tab's controls share the
  // rest.
  std::vector<MnemonicText> window;
  for (QAction* top : mainWindow->menuBar()->actions()) {
    window.push_back(action(top));
  }
  window.insert(window.end(), {label(ui->printerText), button(ui->currentButton),
                               button(ui->exitButton), tab(0), tab(1)});
  std::vector<std::vector<MnemonicText>> pages(tabs->count());
  for (int page = 0; page < tabs->count(); ++page) {
    std::vector<MnemonicText>& controls = pages[page];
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
  }
  AssignMnemonics(window, pages);
  for (QAction* top : mainWindow->menuBar()->actions()) {
    if (QMenu* menu = top->menu()) {
      std::vector<MnemonicText> items;
      for (QAction* item : menu->actions()) {
        if (!item->isSeparator()) {
          items.push_back(action(item));
        }
      }
      AssignMnemonics(items);
    }
  }
  // The read-only fields are read by a click or by assistive technology; Tab moves
  // between the controls that do something.
  ui->printerNameText->setFocusPolicy(Qt::ClickFocus);
  for (Setting& setting : settings_) {
    setting.currentValue->setFocusPolicy(Qt::ClickFocus);
  }
}

// Settles the printer's name, starts the hotplug source, searches for printers and reads the
// settings, then shows the window if it is not up yet. The dialog and the reads can let other
// handlers run, so terminated_ is tested again after each of them.
void Kriv_MainController::applicationDidFinishLaunching() {
  Log("applicationDidFinishLaunching");
  // The dialog object lives until this handler returns.
  const std::shared_ptr<Kriv_PrinterSelect> printerSelect =
      Kriv_PrinterSelect::sharedKriv_PrinterSelect(environment_.strings, environment_.application);
  // The call fills ptinterName before the second test looks at it. Both are needed: an empty
  // argument list returns true yet leaves no name. The dialog is therefore skipped just when the
  // first argument names the model.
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
  // A name too long for the field shows its beginning, not its end.
  ui->printerNameText->setCursorPosition(0);
  if (HotplugSource* hotplug = environment_.hotplug) {
    const bool noticed = hotplug->Start(*this, [this] {
      // Handling events may run exchanges, which must not start inside another one. A wake during
      // a command is passed over here, and endCommand() calls handleHotplug() afterwards.
      if (!command_running_) {
        handleHotplug();
      }
    });
    if (!noticed) {
      Log("Hotplug:" + hotplug->problem());
    }
    status_.hotplug = noticed;
    // The devices present already: the search below finds them.
    hotplug->Dispatch();
    // The dispatch may have marked the printers as changed; the refresh that follows covers that,
    // so the mark is dropped to avoid a second one.
    printers_changed_ = false;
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
  // Reads that take 300 ms end before the timer fires, and the window is shown here with its
  // fields filled. With reads of 2 s the timer has shown it after 500 ms, and this is skipped.
  if (!terminated_ && !mainWindow->isVisible()) {
    showMainWindow();
  }
  // Start-up does not go through runCommand(), so a close or hotplug events noted during the reads
  // are dealt with here.
  endCommand();
}

void Kriv_MainController::showMainWindow() {
  alignLabels();
  CenterOnScreen(*mainWindow);
  ui->settingSelectTab->setFocus();
  mainWindow->show();
  mainWindow->raise();
  mainWindow->activateWindow();
}

void Kriv_MainController::alignLabels() {
  if (labels_aligned_) {
    return;
  }
  labels_aligned_ = true;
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
}

void Kriv_MainController::prepareToShow() {
  // A read ends at the start of a tick, and the next one waits for the following tick:
  // the window's layout and first drawing of its texts and frames, done in between,
  // cost that wait rather than time before the first read or the first frame.
  alignLabels();
  CenterOnScreen(*mainWindow);
  const qreal ratio = mainWindow->devicePixelRatioF();
  QImage image(mainWindow->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  mainWindow->render(&image);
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
        setting.valueField.setUnknown(unknown);
        continue;
      }
      last = cusbCom_con->GetSetting(1, setting.row.mode);
      if (&setting == &settings_.front() && !mainWindow->isVisible()) {
        prepareToShow();
      }
    }
  }
  noteResult(last);
  endBusy();
}

// Tells from the arguments whether the dialog can be skipped, and fills `slot` on a match. The
// program's name alone gives false, an empty list gives true with an empty slot, and otherwise the
// first argument after the program's name must equal the model's name, case included. Further
// arguments are not looked at.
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

// With the delegate that main() sets, terminate() calls back into applicationWillTerminate()
// before it returns, so callers must not use cusbCom_con or progress_con afterwards.
void Kriv_MainController::windowWillClose() {
  environment_.application.terminate();
}

void Kriv_MainController::applicationWillTerminate() {
  Log("applicationWillTerminate");
  // Set first, so that commands asked for from here on are refused by runCommand().
  terminated_ = true;
  if (progress_con) {
    // The progress object is shared and may outlive this controller, whose address the handler
    // captured; the handler is therefore removed before the reference is given up.
    progress_con->setCancelHandler({});
  }
  progress_con.reset();
  cusbCom_con.reset();
}

bool Kriv_MainController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mainWindow && event->type() == QEvent::Close) {
    if (command_running_) {
      // The window may be asked to close while an exchange has the event loop: the
      // exchange stops, and the application ends once the command has returned.
      quitRequested();
      // Ignoring the event tells Qt that the close is refused, and returning true keeps it from
      // the window, which stays open until the command has ended.
      event->ignore();
      return true;
    }
    // With no command running the application terminates at once, and the event still goes on to
    // the window, which closes as usual.
    windowWillClose();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lx4170
