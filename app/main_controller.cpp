#include "app/main_controller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <utility>

#include "app/menus.h"
#include "app/qt_ports.h"
#include "dialogs/printer_select.h"
#include "dialogs/progress.h"
#include "dialogs/window_support.h"
#include "platform/log.h"
#include "settings/command_set.h"
#include "usb/model.h"

namespace lx4170 {
namespace {

constexpr std::string_view kSerial = "";
constexpr int kAboutIconSize = 64;

// "Current value:" -> "Current value".
QString WithoutColon(QString text) {
  text = text.trimmed();
  while (text.endsWith(u':') || text.endsWith(u'\uFF1A')) {
    text.chop(1);
    text = text.trimmed();
  }
  return text;
}

QString InContext(const QString& control, const QString& context) {
  return WithoutColon(control) + QStringLiteral(", ") + WithoutColon(context);
}

}  // namespace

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

QString Kriv_MainController::localized(std::string_view key) const {
  return ToQString(environment_.strings.localizedString(key));
}

void Kriv_MainController::awakeFromNib() {
  Log("awakeFromNib");
  progress_con = Kriv_Progress::sharedKriv_Progress(environment_.strings);
  QComboBox* popUps[] = {powerSettingsPopUp, commandSettingsPopUp, lengthSettingsPopUp,
                         fullcutSettingsPopUp, halfcutSettingsPopUp};
  QLineEdit* fields[] = {powerCurrentValue, commandCurrentValue, lengthCurrentValue,
                         fullcutCurrentValue, halfcutCurrentValue};
  for (std::size_t i = 0; i < choiceLists_.size(); ++i) {
    choiceLists_[i] = std::make_unique<QtChoiceList>(*popUps[i]);
    valueFields_[i] = std::make_unique<QtValueField>(*fields[i]);
  }
  alerts_ = std::make_unique<QtAlertPresenter>(environment_.strings, mainWindow);
  cusbCom_con = std::make_unique<CUsbCom>(
      environment_.host, *choiceLists_[0], *choiceLists_[1], *choiceLists_[2], *choiceLists_[3],
      *choiceLists_[4], *valueFields_[0], *valueFields_[1], *valueFields_[2], *valueFields_[3],
      *valueFields_[4], *progress_con, environment_.strings, *alerts_);
  cusbCom_con->SetDeviceInf(model::kManufacturer, model::kProduct, kSerial);
  setControlsTitle();
  powerSettingsPopUp->setCurrentIndex(0);
  commandSettingsPopUp->setCurrentIndex(0);
  lengthSettingsPopUp->setCurrentIndex(4);
  fullcutSettingsPopUp->setCurrentIndex(2);
  halfcutSettingsPopUp->setCurrentIndex(2);

  // Beyond the standard items: the File menu's title, the accessible names, and the
  // virtual printer in the window title.
  if (auto* fileMenu = mainWindow->findChild<QMenu*>(QStringLiteral("fileMenu"))) {
    fileMenu->setTitle(localized("FileMenuTitle"));
  }
  setAccessibleNames();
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
  const std::vector<std::string> lists[] = {
      ChoiceTitles(ModePower, raster), ChoiceTitles(ModeCommand, raster),
      ChoiceTitles(ModeLength, raster), ChoiceTitles(ModeFullcut, raster),
      ChoiceTitles(ModeHalfcut, raster)};
  auto fill = [](QComboBox* popUp, const std::vector<std::string>& titles) {
    for (const std::string& title : titles) {
      popUp->addItem(ToQString(title));
    }
  };

  mainWindow->setWindowTitle(localized("MainWindowTitle"));
  printerText->setText(localized("Printer"));
  exitButton->setText(localized("ExitButtonTitle"));
  currentButton->setText(localized("CurrentButtonTitle"));
  settingSelectTab->setTabText(0, localized("Basic"));
  settingSelectTab->setTabText(1, localized("Calibration"));
  basicResetButton->setText(localized("ResetsButtonTitle"));
  powerBox->setTitle(localized("PowerBoxName"));
  powerCurrentText->setText(localized("CurrentSetting"));
  powerSettingsText->setText(localized("Settings"));
  fill(powerSettingsPopUp, lists[0]);
  powerApplyButton->setText(localized("ApplyButtonTitle"));
  commandBox->setTitle(localized("CommandBoxName"));
  commandCurrentText->setText(localized("CurrentCommandSettings"));
  commandSettingsText->setText(localized("CommandSettings"));
  fill(commandSettingsPopUp, lists[1]);
  commandApplyButton->setText(localized("ApplyButtonTitle"));
  calibrationResetButton->setText(localized("ResetsButtonTitle"));
  lengthBox->setTitle(localized("LengthBoxName"));
  lengthCurrentText->setText(localized("CurrentSetting"));
  lengthSettingsText->setText(localized("Settings"));
  lengthPrintButton->setText(localized("TestPrintButtonTitle"));
  fill(lengthSettingsPopUp, lists[2]);
  lengthApplyButton->setText(localized("ApplyButtonTitle"));
  fullcutBox->setTitle(localized("FullcutBoxName"));
  fullcutCurrentText->setText(localized("CurrentSetting"));
  fullcutSettingsText->setText(localized("Settings"));
  fullcutPrintButton->setText(localized("TestPrintButtonTitle"));
  fill(fullcutSettingsPopUp, lists[3]);
  fullcutApplyButton->setText(localized("ApplyButtonTitle"));
  halfcutBox->setTitle(localized("HalfcutBoxName"));
  halfcutCurrentText->setText(localized("CurrentSetting"));
  halfcutSettingsText->setText(localized("Settings"));
  halfcutPrintButton->setText(localized("TestPrintButtonTitle"));
  fill(halfcutSettingsPopUp, lists[4]);
  halfcutApplyButton->setText(localized("ApplyButtonTitle"));

  RetitleMainMenu(*mainWindow->menuBar(), environment_.strings);
}

void Kriv_MainController::setAccessibleNames() {
  struct Group {
    QGroupBox* box;
    QLabel* currentText;
    QLineEdit* currentValue;
    QLabel* settingsText;
    QComboBox* popUp;
    QPushButton* apply;
    QPushButton* print;
  };
  const Group groups[] = {
      {powerBox, powerCurrentText, powerCurrentValue, powerSettingsText, powerSettingsPopUp,
       powerApplyButton, nullptr},
      {commandBox, commandCurrentText, commandCurrentValue, commandSettingsText,
       commandSettingsPopUp, commandApplyButton, nullptr},
      {lengthBox, lengthCurrentText, lengthCurrentValue, lengthSettingsText, lengthSettingsPopUp,
       lengthApplyButton, lengthPrintButton},
      {fullcutBox, fullcutCurrentText, fullcutCurrentValue, fullcutSettingsText,
       fullcutSettingsPopUp, fullcutApplyButton, fullcutPrintButton},
      {halfcutBox, halfcutCurrentText, halfcutCurrentValue, halfcutSettingsText,
       halfcutSettingsPopUp, halfcutApplyButton, halfcutPrintButton},
  };
  for (const Group& group : groups) {
    const QString title = group.box->title();
    group.box->setAccessibleName(title);
    group.currentText->setAccessibleName(WithoutColon(group.currentText->text()));
    group.settingsText->setAccessibleName(WithoutColon(group.settingsText->text()));
    group.currentValue->setAccessibleName(InContext(group.currentText->text(), title));
    group.popUp->setAccessibleName(InContext(group.settingsText->text(), title));
    group.apply->setAccessibleName(InContext(group.apply->text(), title));
    if (group.print != nullptr) {
      group.print->setAccessibleName(InContext(group.print->text(), title));
    }
  }
  // The label column lines up across the boxes of both tabs.
  int labelWidth = 0;
  for (const Group& group : groups) {
    labelWidth = std::max({labelWidth, group.currentText->sizeHint().width(),
                           group.settingsText->sizeHint().width()});
  }
  for (const Group& group : groups) {
    group.currentText->setMinimumWidth(labelWidth);
    group.settingsText->setMinimumWidth(labelWidth);
  }
  printerText->setAccessibleName(WithoutColon(printerText->text()));
  printerNameText->setAccessibleName(WithoutColon(printerText->text()));
  settingSelectTab->setAccessibleName(mainWindow->windowTitle());
  basicResetButton->setAccessibleName(
      InContext(basicResetButton->text(), settingSelectTab->tabText(0)));
  calibrationResetButton->setAccessibleName(
      InContext(calibrationResetButton->text(), settingSelectTab->tabText(1)));
  currentButton->setAccessibleName(currentButton->text());
  exitButton->setAccessibleName(exitButton->text());
}

void Kriv_MainController::applicationDidFinishLaunching() {
  Log("applicationDidFinishLaunching");
  // The dialog object lives until this handler returns.
  const std::shared_ptr<Kriv_PrinterSelect> printerSelect =
      Kriv_PrinterSelect::sharedKriv_PrinterSelect(environment_.strings, environment_.application);
  if (!isPrinterName(ptinterName) || !ptinterName) {
    printerSelect->openPrinterSelect();
    const std::optional<std::string>& chosen = printerSelect->selectPrinter();
    Logf("selectPrinter:%s", chosen ? chosen->c_str() : "(null)");
    ptinterName = chosen;
  }
  printerNameText->setText(ToQString(ptinterName.value_or(std::string())));
  printerNameText->setCursorPosition(0);
  for (SettingMode mode : {ModePower, ModeCommand, ModeLength, ModeFullcut, ModeHalfcut}) {
    cusbCom_con->GetSetting(1, mode);
  }
  CenterOnScreen(*mainWindow);
  settingSelectTab->setFocus();
  mainWindow->show();
  mainWindow->raise();
  mainWindow->activateWindow();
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
  progress_con.reset();
  cusbCom_con.reset();
}

bool Kriv_MainController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mainWindow && event->type() == QEvent::Close) {
    if (commandRunning_) {
      // The window may be asked to close while an exchange has the event loop; the
      // application ends once the command is done.
      closeRequested_ = true;
      event->ignore();
      return true;
    }
    windowWillClose();
  }
  return QObject::eventFilter(watched, event);
}

void Kriv_MainController::runCommand(std::string_view messageKey, std::string_view titleKey,
                                     const std::function<void()>& call) {
  commandRunning_ = true;
  progress_con->openPanel(messageKey, titleKey);
  call();
  progress_con->closePanel();
  commandRunning_ = false;
  if (closeRequested_) {
    closeRequested_ = false;
    windowWillClose();
  }
}

void Kriv_MainController::testPrint(SettingMode mode) {
  UsbResult result = 0;
  runCommand("TestPrintProgress", "ProgressBar",
             [this, mode, &result] { result = cusbCom_con->TestPrint(mode); });
  Logf("TestPrint:result %d", static_cast<std::int32_t>(result));
}

void Kriv_MainController::powerAction(const QObject* sender) {
  if (sender == powerApplyButton) {
    Log("Action:powerApplyButton");
    runCommand("PowerOnProgress", "ProgressBar", [this] { cusbCom_con->SetSetting(0, ModePower); });
  }
}

void Kriv_MainController::commandAction(const QObject* sender) {
  if (sender == commandApplyButton) {
    Log("Action:commandApplyButton");
    runCommand("CommandProgress", "ProgressBar",
               [this] { cusbCom_con->SetSetting(0, ModeCommand); });
  }
}

void Kriv_MainController::basicAction(const QObject* sender) {
  if (sender == basicResetButton) {
    Log("Action:basicResetButton");
    runCommand("ResetProgress", "ProgressBar",
               [this] { cusbCom_con->SetSetting(1, ModeBasicReset); });
  }
}

void Kriv_MainController::lengthAction(const QObject* sender) {
  if (sender == lengthApplyButton) {
    runCommand("LengthProgress", "ProgressBar", [this] { cusbCom_con->SetSetting(0, ModeLength); });
  }
  if (sender == lengthPrintButton) {
    Log("Action:lengthPrintButton");
    testPrint(ModeLength);
  }
}

void Kriv_MainController::fullcutAction(const QObject* sender) {
  if (sender == fullcutApplyButton) {
    Log("Action:fullcutApplyButton");
    runCommand("FullcutProgress", "ProgressBar",
               [this] { cusbCom_con->SetSetting(0, ModeFullcut); });
  }
  if (sender == fullcutPrintButton) {
    Log("Action:fullcutPrintButton");
    testPrint(ModeFullcut);
  }
}

void Kriv_MainController::halfcutAction(const QObject* sender) {
  if (sender == halfcutApplyButton) {
    Log("Action:halfcutApplyButton");
    runCommand("HalfcutProgress", "ProgressBar",
               [this] { cusbCom_con->SetSetting(0, ModeHalfcut); });
  }
  if (sender == halfcutPrintButton) {
    Log("Action:halfcutPrintButton");
    testPrint(ModeHalfcut);
  }
}

void Kriv_MainController::calibrationAction(const QObject* sender) {
  if (sender == calibrationResetButton) {
    Log("Action:calibrationResetButton");
    runCommand("ResetProgress", "ProgressBar",
               [this] { cusbCom_con->SetSetting(1, ModeCalibrationReset); });
  }
}

void Kriv_MainController::otherAction(const QObject* sender) {
  if (sender == currentButton) {
    Log("Action:currentButton");
    runCommand("ProgressbarWindowMessage", "ProgressWindowTitle", [this] {
      cusbCom_con->GetSetting(1, ModePower);
      cusbCom_con->GetSetting(1, ModeCommand);
      cusbCom_con->GetSetting(1, ModeLength);
      cusbCom_con->GetSetting(1, ModeFullcut);
      cusbCom_con->GetSetting(0, ModeHalfcut);
    });
  }
  if (sender == exitButton) {
    Log("Action:exitButton");
    environment_.application.terminate();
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

void Kriv_MainController::comboBoxSelectionDidChange() {
  Log("comboBoxSelectionDidChange");
  cusbCom_con->comboBoxSelectionDidChange();
}

}  // namespace lx4170
