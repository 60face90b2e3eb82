#pragma once

// The controller of the main window and delegate of the application object: wires the
// window to the settings service and the progress panel, chooses the printer name at
// start-up, reads the five settings, and runs the window's commands.

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/application.h"
#include "settings/ports.h"
#include "settings/usb_com.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTabWidget;

namespace lx4170 {

class Kriv_Progress;
class QtAlertPresenter;
class QtChoiceList;
class QtValueField;
class UsbHost;

// What the controller is given by the program around it.
struct ControllerEnvironment {
  Application& application;
  UsbHost& host;
  const StringsTable& strings;
  // The process's arguments, element 0 the program; by default QCoreApplication's.
  std::function<QStringList()> arguments;
  // A virtual printer stands in for the real one: the window title says so.
  bool virtualPrinter = false;
};

class Kriv_MainController final : public QObject, public ApplicationDelegate {
 public:
  explicit Kriv_MainController(ControllerEnvironment environment);  // init
  ~Kriv_MainController() override;                                  // dealloc
  Kriv_MainController(const Kriv_MainController&) = delete;
  Kriv_MainController& operator=(const Kriv_MainController&) = delete;

  // Once the interface file has connected the fields: the panel, the service with its
  // target identity, the texts and choice lists, the default entries.
  void awakeFromNib();
  void applicationDidFinishLaunching() override;
  // Takes the printer name from the first argument when it is exactly the model name.
  bool isPrinterName(std::optional<std::string>& slot);
  // The main window is closing: the application terminates.
  void windowWillClose();
  void applicationWillTerminate() override;
  void setControlsTitle();

  // Handlers of the window's buttons; each does nothing unless `sender` is one of its
  // buttons.
  void powerAction(const QObject* sender);
  void commandAction(const QObject* sender);
  void basicAction(const QObject* sender);
  void lengthAction(const QObject* sender);
  void fullcutAction(const QObject* sender);
  void halfcutAction(const QObject* sender);
  void calibrationAction(const QObject* sender);
  void otherAction(const QObject* sender);
  void openAboutPanel(const QObject* sender);
  void comboBoxSelectionDidChange();

  // Whether a command is running (its exchanges keep the event loop busy).
  bool commandRunning() const { return commandRunning_; }

  // Controls of the main interface file, connected by it; not owned.
  QMainWindow* mainWindow = nullptr;
  QLabel* printerText = nullptr;
  QLineEdit* printerNameText = nullptr;
  QPushButton* exitButton = nullptr;
  QTabWidget* settingSelectTab = nullptr;
  QPushButton* currentButton = nullptr;
  QPushButton* basicResetButton = nullptr;
  QGroupBox* powerBox = nullptr;
  QLabel* powerCurrentText = nullptr;
  QLineEdit* powerCurrentValue = nullptr;
  QLabel* powerSettingsText = nullptr;
  QComboBox* powerSettingsPopUp = nullptr;
  QPushButton* powerApplyButton = nullptr;
  QGroupBox* commandBox = nullptr;
  QLabel* commandCurrentText = nullptr;
  QLineEdit* commandCurrentValue = nullptr;
  QLabel* commandSettingsText = nullptr;
  QComboBox* commandSettingsPopUp = nullptr;
  QPushButton* commandApplyButton = nullptr;
  QPushButton* calibrationResetButton = nullptr;
  QGroupBox* lengthBox = nullptr;
  QLabel* lengthCurrentText = nullptr;
  QLineEdit* lengthCurrentValue = nullptr;
  QLabel* lengthSettingsText = nullptr;
  QComboBox* lengthSettingsPopUp = nullptr;
  QPushButton* lengthApplyButton = nullptr;
  QPushButton* lengthPrintButton = nullptr;
  QGroupBox* fullcutBox = nullptr;
  QLabel* fullcutCurrentText = nullptr;
  QLineEdit* fullcutCurrentValue = nullptr;
  QLabel* fullcutSettingsText = nullptr;
  QComboBox* fullcutSettingsPopUp = nullptr;
  QPushButton* fullcutApplyButton = nullptr;
  QPushButton* fullcutPrintButton = nullptr;
  QGroupBox* halfcutBox = nullptr;
  QLabel* halfcutCurrentText = nullptr;
  QLineEdit* halfcutCurrentValue = nullptr;
  QLabel* halfcutSettingsText = nullptr;
  QComboBox* halfcutSettingsPopUp = nullptr;
  QPushButton* halfcutApplyButton = nullptr;
  QPushButton* halfcutPrintButton = nullptr;
  // The settings service, the shared progress panel and the printer name.
  std::unique_ptr<CUsbCom> cusbCom_con;
  std::shared_ptr<Kriv_Progress> progress_con;
  std::optional<std::string> ptinterName;

 protected:
  // The main window's close request.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Opens the panel, runs `call`, closes the panel.
  void runCommand(std::string_view messageKey, std::string_view titleKey,
                  const std::function<void()>& call);
  void testPrint(SettingMode mode);
  void setAccessibleNames();
  QString localized(std::string_view key) const;

  ControllerEnvironment environment_;
  std::array<std::unique_ptr<QtChoiceList>, 5> choiceLists_;
  std::array<std::unique_ptr<QtValueField>, 5> valueFields_;
  std::unique_ptr<QtAlertPresenter> alerts_;
  bool commandRunning_ = false;
  bool closeRequested_ = false;
};

}  // namespace lx4170
