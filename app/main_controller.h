// SPDX-License-Identifier: MIT

#pragma once

// The controller of the main window and delegate of the application object: wires the
// window to the settings service and the progress panel, chooses the printer name at
// start-up, reads the five settings, and runs the window's commands.
// Its member functions are defined in files by job, which app/README.md lists.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <filesystem>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/file_choice.h"
#include "app/printer_presence.h"
#include "app/status_line.h"
#include "platform/tick.h"
#include "settings/ports.h"
#include "settings/profile.h"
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
  // Tells of printer-class devices arriving and leaving; none: the window learns of
  // them only through its commands.
  HotplugSource* hotplug = nullptr;
  // Why the host cannot be used (a virtual printer's state file), or empty.
  std::function<std::string()> hostProblem;
  // Why the printer at a location cannot be used (its state file), or empty.
  std::function<std::string(const std::string& location)> printerProblem = nullptr;
  // Asks for the files of File > Save and Apply Settings; none: Qt's file dialog.
  FileChoice* fileChoice = nullptr;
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
  // Exit, the quit item and the window manager's close: at once when no command runs,
  // otherwise the running exchange is stopped at its next read cycle and the
  // application terminates when the command has returned.
  void quitRequested();
  // The progress panel's Cancel: the running command stops as for a close, and the
  // window stays.
  void cancelCommand();
  // File > Save Settings: the five settings of the chosen printer read and written to a
  // file chosen in a dialog, as `lx4170ctl get --json` prints them.
  void saveSettings();
  // File > Apply Settings: a profile chosen in a dialog applied as `lx4170ctl apply`
  // applies it (only what differs, each read back, in the settings table's order), to
  // the chosen printer or, when the user says so, to every printer of the model present;
  // what changed is shown.
  void applySettings();

  // Whether a command is running (its exchanges keep the event loop busy).
  bool commandRunning() const { return command_running_; }

  // A printer-class device arrived or left: the printers of the model present are
  // found anew. A printer that arrives while no values are shown, and the chosen
  // printer coming back, are read as start-up does; the chosen printer leaving shows
  // "Unknown" in the fields.
  void OnHotplug(const HotplugEvent& event) override;
  // The status line.
  const StatusLine& statusLine() const { return *status_line_; }
  // With several printers of the model present, the choice of the one the window
  // talks to (hidden otherwise): its entries are the printers in the order present.
  QComboBox& printerChoice() const { return *printer_choice_; }
  // The user chose entry `index`: every exchange goes to that printer's location, and
  // its five settings are read.
  void choosePrinter(int index);
  // The printer the window talks to, when one is known.
  const std::optional<FoundPrinter>& chosenPrinter() const { return presence_.chosen(); }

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
  // Opens the panel, runs `call` with the controls disabled, closes the panel, runs
  // `finish` (the command's last log line), then what was queued during the command.
  void runCommand(std::string_view messageKey, std::string_view titleKey,
                  const std::function<void()>& call, const std::function<void()>& finish = {});
  // Marks a command as running (controls disabled, the status line saying `what`), and
  // as ended.
  void beginBusy(const QString& what);
  void endBusy();
  void updateEnabled();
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
  // `during` meanwhile. A stop leaves the fields not read "Unknown".
  void readAsStartUp(PrinterLink during);
  // Finds the printers of the model present (the transport's identity procedure) and
  // keeps the chosen one, by its location, or by its serial number where that is its
  // own; `baseline`: those present at start-up, for which nothing is read.
  void refreshPrinters(bool baseline);
  // Gives the labels of the five boxes one width, once.
  void alignLabels();
  // Lays the hidden window out and draws it once off screen.
  void prepareToShow();
  void showMainWindow();
  // Whether any current-value field shows a value read from the printer.
  bool valuesShown() const;
  void showUnknown();
  // Why the printer at `location` (none: the chosen one, or the host) cannot be used,
  // or empty.
  std::string problemOf(const std::optional<std::string>& location = std::nullopt) const;
  // The status line after an exchange that ended with `result`; while a command runs the
  // line keeps saying what runs, and the last outcome noted is shown when it ends.
  void noteResult(UsbResult result);
  void noteLink(PrinterLink link);
  void setLink(PrinterLink link);
  // Runs `write`, the service's write of the settings of `modes` (in the order it writes
  // them), notes its result and returns it. Stopped after a new value was sent but before
  // it was read back, that setting shows "Unknown" and the status line says what was sent.
  UsbResult writeSettings(std::span<const SettingMode> modes,
                          const std::function<UsbResult()>& write);
  // A setting as texts name it: its box's title.
  QString settingName(SettingMode mode) const;
  void updateStatusLine();
  // After the printers present changed: the list of them, with the chosen one selected
  // (none while it is away), and the service restricted to the chosen one's location.
  void updateChoice();
  QString choiceEntry(const FoundPrinter& printer) const;
  void setAccessibleNames();
  // Mnemonics on the menus and on every button and field label, unique within what one
  // tab shows, in whatever language the texts are.
  void assignMnemonics();
  QString localized(std::string_view key) const;

  // A message box over the window with one OK button.
  void inform(const QString& text, QMessageBox::Icon icon);
  // The profile's entries applied to the printer the service is aimed at; `lines` gets
  // the report. False when something failed or was refused.
  bool applyProfile(const std::vector<ProfileEntry>& entries, QStringList& lines);
  // The entries of a profile file chosen in a dialog; none when no file was chosen or
  // the file was refused, which a message box has said.
  std::optional<std::vector<ProfileEntry>> chooseProfile();
  // The printers a profile goes to, the chosen one last: with several present, every
  // one when the user says so; none when the user cancelled.
  std::optional<std::vector<FoundPrinter>> profileTargets();
  // The profile applied to each of `targets` in turn, `report` getting each one's lines;
  // false when something failed or was refused.
  bool applyToTargets(const std::vector<ProfileEntry>& entries,
                      const std::vector<FoundPrinter>& targets, QStringList& report);

  // One setting's controls, its service ports and what its commands show.
  struct Setting;
  const Setting& setting(SettingMode mode) const;

  ControllerEnvironment environment_;
  QtFileChoice qt_file_choice_;
  FileChoice& fileChoice() {
    return environment_.fileChoice != nullptr ? *environment_.fileChoice : qt_file_choice_;
  }
  // The five settings in the order of their modes.
  std::vector<Setting> settings_;
  std::unique_ptr<QtAlertPresenter> alerts_;
  std::unique_ptr<StatusLine> status_line_;
  StatusFacts status_;
  // What the status line said before the running command, and the outcome noted during it.
  PrinterLink link_before_busy_ = PrinterLink::kReading;
  std::optional<PrinterLink> pending_link_;
  // The printers of the model present, as the transport's search found them, and the
  // one the window talks to.
  PrinterPresence presence_;
  // A hotplug event came: the printers present are to be found anew.
  bool printers_changed_ = false;
  // Asked for by a close or by the panel's Cancel; the transport observes it.
  struct CommandStop final : StopSignal {
    bool requested = false;
    bool StopRequested() const override { return requested; }
  };
  CommandStop stop_;
  QComboBox* printer_choice_ = nullptr;  // owned by the status bar
  // The widget that had the focus when a command began.
  QPointer<QWidget> focus_before_busy_;
  // Input that reaches the main window right after the progress panel closed was meant
  // for the panel: it is dropped until `settle_until_` (see main_commands.cpp).
  bool dropsLateInput(const QObject* watched, const QEvent* event) const;
  std::chrono::steady_clock::time_point settle_until_{};
  std::unique_ptr<QObject> late_input_filter_;
  bool handling_hotplug_ = false;
  bool command_running_ = false;
  bool close_requested_ = false;
  // The will-terminate step has run: the application is ending.
  bool terminated_ = false;
  bool labels_aligned_ = false;
};

}  // namespace lx4170
