// SPDX-License-Identifier: MIT

#pragma once

// The controller of the main window and delegate of the application object: wires the
// window to the settings service and the progress panel, chooses the printer name at
// start-up, reads the five settings, and runs the window's commands.

#include <QObject>
#include <QStringList>

#include <filesystem>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/status_line.h"
#include "settings/ports.h"
#include "settings/usb_com.h"
#include "usb/hotplug.h"

class QComboBox;
class QMainWindow;

namespace Ui {
class MainWindow;
}

namespace lx4170 {

class HotplugSource;
class Kriv_Progress;
class QtAlertPresenter;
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
  // The virtual printers' state files, in bus order, as the status line names them.
  std::vector<std::filesystem::path> virtualStateFiles;
  // Tells of printers of the model arriving and leaving; none: the window learns of
  // them only through its commands.
  HotplugSource* hotplug = nullptr;
};

class Kriv_MainController final : public QObject,
                                  public ApplicationDelegate,
                                  public HotplugListener {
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
  void powerAction(const QObject* sender) { settingAction(ModePower, sender); }
  void commandAction(const QObject* sender) { settingAction(ModeCommand, sender); }
  void basicAction(const QObject* sender) { resetAction(ModeBasicReset, sender); }
  void lengthAction(const QObject* sender) { settingAction(ModeLength, sender); }
  void fullcutAction(const QObject* sender) { settingAction(ModeFullcut, sender); }
  void halfcutAction(const QObject* sender) { settingAction(ModeHalfcut, sender); }
  void calibrationAction(const QObject* sender) { resetAction(ModeCalibrationReset, sender); }
  void otherAction(const QObject* sender);
  void openAboutPanel(const QObject* sender);
  void comboBoxSelectionDidChange();

  // Whether a command is running (its exchanges keep the event loop busy).
  bool commandRunning() const { return commandRunning_; }

  // A printer of the model arrived or left: an arrival while no values are shown reads
  // the five settings as start-up does; a leaving shows "Unknown" in the fields.
  void OnHotplug(const HotplugEvent& event) override;
  // The status line, and what it is made from.
  const StatusLine& statusLine() const { return *statusLine_; }
  const StatusFacts& statusFacts() const { return status_; }
  // With several printers of the model present, the choice of the one the window
  // talks to (hidden otherwise): its entries are the printers in the order present.
  QComboBox& printerChoice() const { return *printerChoice_; }
  // The user chose entry `index`: every exchange goes to that printer's serial number,
  // and its five settings are read.
  void choosePrinter(int index);

  // The main window and the controls of the main interface file, connected by it.
  QMainWindow* mainWindow = nullptr;
  std::unique_ptr<Ui::MainWindow> ui;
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
  // The Apply and test-print commands of the setting of `mode`, and the group resets.
  void settingAction(SettingMode mode, const QObject* sender);
  void resetAction(SettingMode mode, const QObject* sender);
  void testPrint(SettingMode mode);
  // The end of every command: a close asked for meanwhile, then the hotplug events.
  void endCommand();
  // Hands the hotplug sources' events over and reads the settings of a printer that
  // arrived, until nothing more is to be done; never while a command runs.
  void handleHotplug();
  // The five settings read as start-up reads them, no alerts; the status line says
  // `during` meanwhile.
  void readAsStartUp(PrinterLink during);
  void showMainWindow();
  // Whether any current-value field shows a value read from the printer.
  bool valuesShown() const;
  void showUnknown();
  // The status line after an exchange that ended with `result`.
  void noteResult(UsbResult result);
  void setLink(PrinterLink link);
  void updateStatusLine();
  // After the printers present changed: with several, a chosen one among them and the
  // service's target serial number set to it; with one or none, the empty one.
  void updateChoice();
  QString choiceEntry(const HotplugPrinter& printer) const;
  void setAccessibleNames();
  QString localized(std::string_view key) const;

  // One setting's controls, its service ports and what its commands show.
  struct Setting;
  const Setting& setting(SettingMode mode) const;

  ControllerEnvironment environment_;
  // The five settings in the order of their modes.
  std::vector<Setting> settings_;
  std::unique_ptr<QtAlertPresenter> alerts_;
  std::unique_ptr<StatusLine> statusLine_;
  StatusFacts status_;
  // The printers of the model present, as the hotplug source told.
  std::vector<HotplugPrinter> present_;
  // The serial number the window talks to while several printers are present.
  std::optional<std::string> chosenSerial_;
  QComboBox* printerChoice_ = nullptr;  // owned by the status bar
  // The first hands over the printers present already: nothing is read for them.
  bool hotplugBaseline_ = false;
  // A printer arrived while no values were shown.
  bool readWanted_ = false;
  bool handlingHotplug_ = false;
  bool commandRunning_ = false;
  bool closeRequested_ = false;
  // The will-terminate step has run: the application is ending.
  bool terminated_ = false;
};

}  // namespace lx4170
