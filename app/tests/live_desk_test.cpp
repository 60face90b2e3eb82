// SPDX-License-Identifier: MIT

// The window on a live desk, offscreen, against virtual printers whose state files the
// window watches: the status line, printers plugged in and out, several printers, and
// a slow start-up. Conditions that depend on the event loop are waited for with a
// generous deadline.

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/status_line.h"
#include "app/tests/gui_fixture.h"
#include "dialogs/progress.h"
#include "hosts/host_choice.h"
#include "resources/strings.h"
#include "usb/host.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

using testing::AlertAnswerer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Text;

// Upper bound for waits on a condition. QTest::qWaitFor returns as soon as the condition holds, so
// a long deadline costs time in a failing run and hardly any in a passing one.
constexpr int kDeadlineMs = 10000;

// One full read of the five settings, in sending order. Tests compare it with the whole wire log,
// so a repeated, missing or reordered command fails them. A read stopped during its first exchange
// leaves just the first entry.
const std::vector<std::string> kFiveGets = {"out 1B 69 55 70 01", "out 1B 69 55 61 01",
                                            "out 55 0B 04 0D", "out 55 0B 04 0E",
                                            "out 55 0B 04 0F"};

std::string Str(const QString& text) {
  return text.toStdString();
}

// Looks the text up by its key, then fills the lowest-numbered placeholder with the argument. A
// text with two placeholders would keep its second one, so those are filled with a two-argument
// arg() where they are used.
QString Format(const char* key, const QString& argument) {
  return QString::fromStdString(Text(key)).arg(argument);
}

// An empty `serial` or `file` means that fact is not known or does not apply; StatusText chooses a
// different text for each combination.
StatusFacts Facts(PrinterLink link, std::optional<std::string> serial,
                  std::optional<std::string> file, bool hotplug = true) {
  StatusFacts facts;
  facts.link = link;
  facts.serial = std::move(serial);
  facts.virtualFile = std::move(file);
  facts.hotplug = hotplug;
  return facts;
}

// Takes the raw values the printer stores, not those the window shows. Power 1 reads "ON" and 0
// reads "OFF"; length counts half percents, so -2 reads "-1.0%" and 6 reads "+3.0%". Faults other
// than `connected` keep their defaults until a test sets them.
PrinterState State(bool connected, int power = 1, int length = -2,
                   const std::string& serial = "000000000001") {
  PrinterState state;
  state.faults.connected = connected;
  state.settings.power = static_cast<std::int8_t>(power);
  state.settings.length = static_cast<std::int8_t>(length);
  state.identity.serial = serial;
  return state;
}

class LiveDeskTest : public testing::GuiTest {
 protected:
  // Load must find this flag already set, so it belongs in the constructor; the fixtures derived
  // from this one get it too.
  LiveDeskTest() { watchPlugging = true; }

  std::array<std::string, 5> Fields() {
    return {Str(c().ui->powerCurrentValue->text()), Str(c().ui->commandCurrentValue->text()),
            Str(c().ui->lengthCurrentValue->text()), Str(c().ui->fullcutCurrentValue->text()),
            Str(c().ui->halfcutCurrentValue->text())};
  }
  std::array<std::string, 5> AllUnknown() {
    const std::string unknown = Text("Unknown");
    return {unknown, unknown, unknown, unknown, unknown};
  }
  QString StatusLine() { return c().statusLine().text(); }
  QString Virtual(const testing::VirtualPrinterFiles& printer) {
    return Format("StatusVirtual", QString::fromStdString(printer.state().filename().string()));
  }
  bool WaitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kDeadlineMs);
  }
};

TEST_F(LiveDeskTest, PluggingInReadsTheFiveSettingsUnpluggingShowsUnknown) {
  // Saved before Start, so start-up already finds the printer unplugged and has nothing to send.
  files.Save(State(false));
  AlertAnswerer alerts;
  Start();
  EXPECT_EQ(Fields(), AllUnknown());
  EXPECT_EQ(StatusLine(), Format("StatusVirtualUnplugged", Virtual(files)));
  EXPECT_THAT(files.Commands(), IsEmpty());

  files.Save(State(true, 1, -2));
  // Waits for the first and the last field together, so that the comparisons below see a finished
  // read and not one still under way.
  ASSERT_TRUE(WaitFor([&] { return Fields()[0] == "ON" && Fields()[4] == "0.0mm"; }));
  EXPECT_EQ(Fields(), (std::array<std::string, 5>{"ON", "ESC/P", "-1.0%", "0.0mm", "0.0mm"}));
  EXPECT_EQ(files.Commands(), kFiveGets);
  EXPECT_EQ(StatusLine(), Virtual(files));
  EXPECT_TRUE(Logged("Hotplug:arrived " + files.state().string() + " serial 000000000001"));

  // Emptied before the unplugging, so that the later check for no commands covers what the window
  // does when the printer leaves, not the read above.
  files.ClearWireLog();
  files.Save(State(false));
  ASSERT_TRUE(WaitFor([&] { return Fields() == AllUnknown(); }));
  EXPECT_EQ(StatusLine(), Format("StatusVirtualUnplugged", Virtual(files)));
  EXPECT_THAT(files.Commands(), IsEmpty());
  EXPECT_THAT(alerts.texts, IsEmpty());
}

TEST_F(LiveDeskTest, AnotherIdentityIsReadButAnEditThatKeepsThePrinterPluggedInIsNot) {
  files.Save(State(true));
  Start();
  ASSERT_EQ(files.Commands(), kFiveGets);
  files.ClearWireLog();
  // Another identity is the printer leaving and another arriving: "Unknown", then a read.
  files.Save(State(true, 0, 4, "000000000009"));
  ASSERT_TRUE(WaitFor([&] { return Fields()[0] == "OFF"; }));
  EXPECT_EQ(files.Commands(), kFiveGets);
  // A change that leaves the printer plugged in (the settings the printer writes back,
  // or a person's edit) is no arrival.
  files.ClearWireLog();
  files.Save(State(true, 1, 4, "000000000009"));
  c().ui->exitButton->setFocus();
  // That nothing happens cannot be waited for as a condition, so this gives the window a fixed
  // time in which a wrong read would show up.
  QTest::qWait(300);
  EXPECT_THAT(files.Commands(), IsEmpty());
  // The file now holds power 1, which would read "ON". The old "OFF" shows that the window did not
  // read the printer again.
  EXPECT_EQ(Fields()[0], "OFF");
}

TEST_F(LiveDeskTest, AnEventDuringACommandIsHandledAfterIt) {
  files.Save(State(true));
  Start();
  PrinterState late = State(true);
  late.faults.reply = ReplyFault::kLate;
  // The reply comes after 300 ms and the unplugging below after 100 ms, so the change falls inside
  // the wait for the first reply.
  late.faults.late_ms = 300;
  files.Save(late);
  QTest::qWait(200);  // the change above, which plugs nothing in or out, is looked at first
  // LogIndex finds the first match, so lines from start-up have to go, or the panel closing there
  // could be taken for this command's.
  log.lines.clear();
  AlertAnswerer alerts;
  // Unplugged while the first of the five reads waits for its late reply.
  QTimer::singleShot(100, c().mainWindow, [&] { files.Save(State(false)); });
  c().ui->currentButton->click();
  ASSERT_TRUE(WaitFor(
      [&] { return Logged("Hotplug:left " + files.state().string() + " serial 000000000001"); }));
  const int closed = LogIndex("Kriv_Progress:closePanel");
  ASSERT_GE(closed, 0);
  // The order in the log is the point of the test: the event arrived while the command ran, yet it
  // is handled after the command's progress panel has closed.
  EXPECT_GT(LogIndex("Hotplug:left " + files.state().string() + " serial 000000000001"), closed);
  // The command ran its five reads; the fifth failed and said so.
  int reads = 0;
  for (const std::string& line : log.lines) {
    // Counts the attempts by the start of the line, whatever setting or outcome follows, so a
    // failed read counts as well.
    reads += line.starts_with("CUsbCom:GetSetting(") ? 1 : 0;
  }
  EXPECT_EQ(reads, 5);
  EXPECT_EQ(alerts.texts.size(), 1u);
  EXPECT_EQ(Fields(), AllUnknown());
  EXPECT_EQ(StatusLine(), Format("StatusVirtualUnplugged", Virtual(files)));
}

// Counts the window's Show events and what the fields held at the first.
class ShowRecorder final : public QObject {
 public:
  // Create it after Load, when the window exists, and before start-up shows the window, or the
  // first Show event is missed. The window and the field must outlive it.
  ShowRecorder(QMainWindow& window, QLineEdit& lastField) : last_field_(lastField) {
    window.installEventFilter(this);
  }
  int shows = 0;
  QString lastFieldAtShow;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The counter goes up for Show events alone, because && skips its right side for other types.
    // The text is taken when the count was still 0, so later shows do not overwrite it.
    if (event->type() == QEvent::Show && shows++ == 0) {
      lastFieldAtShow = last_field_.text();
    }
    // False passes the event on; true would keep it from the window being watched.
    return false;
  }

 private:
  QLineEdit& last_field_;
};

TEST_F(LiveDeskTest, AQuickPrinterHasTheWindowShownOnceAlreadyFilled) {
  files.Save(State(true));
  Load();
  ShowRecorder recorder(*c().mainWindow, *c().ui->halfcutCurrentValue);
  // Start-up is called directly instead of through Start, which would load and launch in one go
  // and leave no moment to install the recorder.
  c().applicationDidFinishLaunching();
  // The half-cut field is the last of the five, so a value in it at the first Show means that the
  // read was done before the window appeared.
  EXPECT_EQ(recorder.shows, 1);
  EXPECT_EQ(Str(recorder.lastFieldAtShow), "0.0mm");
  EXPECT_EQ(StatusLine(), Virtual(files));
}

TEST_F(LiveDeskTest, ASlowPrinterHasTheWindowShownWhileItReads) {
  PrinterState late = State(true);
  late.faults.reply = ReplyFault::kLate;
  // Two seconds for the first reply is long enough that start-up shows the window before any value
  // is there. Compare the test above, where the printer answers at once.
  late.faults.late_ms = 2000;
  files.Save(late);
  Load();
  ShowRecorder recorder(*c().mainWindow, *c().ui->halfcutCurrentValue);
  bool visibleAtFirstValue = false;
  QString statusAtFirstValue;
  // Runs inside start-up, when the first value reaches its field, and so catches the window in the
  // middle of the read. Saving a state without the fault here spares the other four reads their
  // own two-second wait.
  QObject::connect(c().ui->powerCurrentValue, &QLineEdit::textChanged, c().mainWindow, [&] {
    visibleAtFirstValue = c().mainWindow->isVisible();
    statusAtFirstValue = StatusLine();
    files.Save(State(true));  // the other four answer at once
  });
  c().applicationDidFinishLaunching();
  EXPECT_TRUE(visibleAtFirstValue);
  EXPECT_EQ(statusAtFirstValue, Format("StatusReading", Virtual(files)));
  EXPECT_EQ(recorder.shows, 1);
  // Empty, not "0.0mm": the window came up before the fifth value was read.
  EXPECT_EQ(Str(recorder.lastFieldAtShow), "");
  EXPECT_EQ(Fields()[4], "0.0mm");
  EXPECT_EQ(StatusLine(), Virtual(files));
}

TEST_F(LiveDeskTest, APrinterHeldByAnotherProgramIsSaidSo) {
  files.Save(State(true));
  Start();
  // Another program holds the printer's interface: opening it again is refused as busy.
  const std::unique_ptr<UsbInterface> held = HoldPrinter();
  ASSERT_TRUE(held);
  AlertAnswerer alerts;
  c().ui->powerApplyButton->click();
  EXPECT_EQ(Str(StatusLine()), Text("StatusBusy"));
  held->USBInterfaceClose();
  c().ui->powerApplyButton->click();
  EXPECT_EQ(StatusLine(), Virtual(files));
  // One alert for two clicks: the refused command raised it, and the one after the release went
  // through without any.
  EXPECT_EQ(alerts.texts.size(), 1u);
}

// What assistive technology reads of the status line. (Its name changing is the event
// screen readers announce; the offscreen platform has no accessibility bridge that
// would pass events on, so the test reads the accessible interface instead.)
TEST_F(LiveDeskTest, TheStatusLineReadsAsItsTextToAssistiveTechnology) {
  files.Save(State(false));
  Start();
  const QLabel& label = c().statusLine().label();
  EXPECT_EQ(label.parentWidget(), c().mainWindow->statusBar());
  // Asks for the interface anew on each call, so the name is read as it stands at that moment. The
  // cast is there because Qt takes a non-const object. With no interface the result is an empty
  // string, and the comparison fails instead of crashing.
  auto accessible = [&label](QAccessible::Text which) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(&label));
    return view != nullptr ? view->text(which) : QString();
  };
  EXPECT_EQ(accessible(QAccessible::Name), Format("StatusVirtualUnplugged", Virtual(files)));
  EXPECT_EQ(Str(accessible(QAccessible::Description)), Text("StatusLineDescription"));
  files.Save(State(true));
  ASSERT_TRUE(WaitFor([&] { return StatusLine() == Virtual(files); }));
  EXPECT_EQ(accessible(QAccessible::Name), Virtual(files));
}

// ---------------------------------------------------------------------------------------
// A command that runs: the window takes no other, and Exit, close and Cancel stop it.

std::vector<QWidget*> CommandControls(Kriv_MainController& c) {
  const Ui::MainWindow& ui = *c.ui;
  return {ui.powerApplyButton,   ui.basicResetButton,       ui.lengthPrintButton,
          ui.currentButton,      ui.powerSettingsPopUp,     ui.halfcutSettingsPopUp,
          ui.fullcutApplyButton, ui.calibrationResetButton, &c.printerChoice()};
}

// Not the opposite of AllEnabled: with some controls enabled and some disabled, both return false.
// A test that wants a complete change of state has to ask for the right one.
bool AllDisabled(Kriv_MainController& c) {
  const std::vector<QWidget*> controls = CommandControls(c);
  return std::none_of(controls.begin(), controls.end(),
                      [](const QWidget* w) { return w->isEnabled(); });
}

bool AllEnabled(Kriv_MainController& c) {
  const std::vector<QWidget*> controls = CommandControls(c);
  return std::all_of(controls.begin(), controls.end(),
                     [](const QWidget* w) { return w->isEnabled(); });
}

TEST_F(LiveDeskTest, AClickDuringSlowStartUpReadsHasNoEffect) {
  PrinterState slow = State(true, 1, -2);
  slow.faults.reply = ReplyFault::kLate;
  slow.faults.late_ms = 700;
  files.Save(slow);
  Load();
  bool disabled = false;
  QString status;
  // Each reply takes 700 ms, so the five reads last about 3.5 s and this timer at 1000 ms falls
  // into the second. What it sees is stored and checked after start-up has returned.
  QTimer::singleShot(1000, c().mainWindow, [&] {
    disabled = AllDisabled(c());
    status = StatusLine();
    QTest::mouseClick(c().ui->basicResetButton, Qt::LeftButton);
  });
  c().applicationDidFinishLaunching();
  // Gives a click that was merely put off, not dropped, the time to take effect before the checks.
  QTest::qWait(200);
  EXPECT_TRUE(disabled);
  EXPECT_EQ(status, Format("StatusReading", Virtual(files)));
  EXPECT_FALSE(Logged("Action:basicResetButton"));
  EXPECT_EQ(files.Load().settings, slow.settings);
  EXPECT_EQ(files.Commands(), kFiveGets);
  EXPECT_TRUE(AllEnabled(c()));
}

TEST_F(LiveDeskTest, ExitDuringASilentPrintersFirstReadStopsItAndSendsNothingAfter) {
  PrinterState silent = State(true);
  silent.faults.reply = ReplyFault::kNone;
  files.Save(silent);
  Load();
  // A silent read takes over 4 s, going by the total given below, so 1.5 s falls within the first
  // one.
  QTimer::singleShot(1500, c().mainWindow, [&] { c().ui->exitButton->click(); });
  const auto started = std::chrono::steady_clock::now();
  c().applicationDidFinishLaunching();
  // A guard against the five silent reads running on (over 20 s), not a goal.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(recordingApplication.terminations, 1);
  // The first command had gone out before the click. The other four are missing, so the stop ended
  // the whole sequence and not just the read that was waiting.
  EXPECT_EQ(files.Commands(), std::vector<std::string>{kFiveGets[0]});
  EXPECT_GT(LogIndex("Action:stop"), LogIndex("Action:exitButton"));
}

TEST_F(LiveDeskTest, CancelOnTheProgressPanelStopsTheCommandAndTheWindowStays) {
  files.Save(State(true));
  Start();
  PrinterState silent = State(true);
  silent.faults.reply = ReplyFault::kNone;
  files.Save(silent);
  files.ClearWireLog();
  AlertAnswerer alerts;
  bool disabled = false;
  QString status;
  QTimer::singleShot(600, c().mainWindow, [&] {
    disabled = AllDisabled(c()) && c().ui->exitButton->isEnabled();
    status = StatusLine();
    c().progress_con->cancelButton->click();
  });
  c().ui->currentButton->click();
  EXPECT_TRUE(disabled);
  EXPECT_EQ(status,
            QString::fromStdString(Text("StatusRunning"))
                .arg(Virtual(files), QString::fromStdString(Text("ProgressbarWindowMessage"))));
  EXPECT_EQ(files.Commands(), std::vector<std::string>{kFiveGets[0]});
  EXPECT_EQ(Fields(), AllUnknown());
  EXPECT_THAT(alerts.texts, IsEmpty());
  EXPECT_EQ(recordingApplication.terminations, 0);
  EXPECT_EQ(StatusLine(), Format("StatusStopped", Virtual(files)));
  EXPECT_TRUE(AllEnabled(c()));

  // The next command runs as usual, but the reply the stopped read gave up on is owed:
  // its first value is read twice before it is shown.
  files.Save(State(true));
  files.ClearWireLog();
  c().ui->currentButton->click();
  std::vector<std::string> confirmed = kFiveGets;
  confirmed.insert(confirmed.begin(), kFiveGets[0]);
  EXPECT_EQ(files.Commands(), confirmed);
  EXPECT_EQ(Fields()[0], "ON");
}

TEST_F(LiveDeskTest, AClickOrKeyMeantForCancelArrivingAsThePanelClosesReachesNothing) {
  files.Save(State(true));
  Start();
  PrinterState late = State(true);
  late.faults.reply = ReplyFault::kLate;
  late.faults.late_ms = 2000;
  files.Save(late);
  QTimer::singleShot(300, c().mainWindow, [&] { c().progress_con->cancelButton->click(); });
  c().ui->currentButton->click();
  // The panel has just closed: what was aimed at its Cancel lands on the window under it.
  files.ClearWireLog();
  QTest::mouseClick(c().ui->commandApplyButton, Qt::LeftButton);
  c().ui->commandApplyButton->setFocus();
  QTest::keyClick(c().ui->commandApplyButton, Qt::Key_Space);
  EXPECT_FALSE(Logged("Action:commandApplyButton"));
  EXPECT_THAT(files.Commands(), IsEmpty());
  // A moment later a click is the user's again.
  QTest::qWait(400);
  files.Save(State(true));
  QTest::mouseClick(c().ui->commandApplyButton, Qt::LeftButton);
  EXPECT_TRUE(Logged("Action:commandApplyButton"));
}

TEST_F(LiveDeskTest, CancelAfterTheNewValueWasSentShowsItUnknownAndSaysWhatWasSent) {
  files.Save(State(true, 1));
  Start();
  PrinterState slow = State(true, 1);
  slow.faults.reply = ReplyFault::kLate;
  slow.faults.late_ms = 3000;
  files.Save(slow);
  c().ui->powerSettingsPopUp->setCurrentIndex(0);  // OFF
  AlertAnswerer alerts;
  const QString running = QString::fromStdString(Text("StatusRunning"))
                              .arg(Virtual(files), QString::fromStdString(Text("PowerOnProgress")));
  QString during;
  // Cancel once the new value has gone out, while its reply is awaited.
  QTimer sent;
  QObject::connect(&sent, &QTimer::timeout, c().mainWindow, [&] {
    const std::vector<std::string> commands = files.Commands();
    if (std::find(commands.begin(), commands.end(), "out 1B 69 55 70 00 00") != commands.end()) {
      sent.stop();
      during = StatusLine();
      c().progress_con->cancelButton->click();
    }
  });
  files.ClearWireLog();
  sent.start(20);
  c().ui->powerApplyButton->click();
  EXPECT_EQ(during, running);
  EXPECT_EQ(files.Load().settings.power, 0);  // the printer took it
  EXPECT_EQ(Fields()[0], Text("Unknown"));    // so the old value is no longer shown
  EXPECT_EQ(StatusLine(), QString::fromStdString(Text("StatusStoppedSent"))
                              .arg(Virtual(files), QString::fromStdString(Text("PowerBoxName"))));
  EXPECT_THAT(alerts.texts, IsEmpty());
}

TEST_F(LiveDeskTest, TheStatusLineSaysWhatRunsUntilTheCommandEndsWhateverItsOutcome) {
  PrinterState late = State(true);
  late.faults.reply = ReplyFault::kLate;
  late.faults.late_ms = 200;
  files.Save(late);
  Start();
  const QString idle = StatusLine();
  PrinterState changed = State(true, 0, 4);
  changed.settings.command_mode = 1;
  changed.settings.full_cut = 7;
  changed.faults = late.faults;
  files.Save(changed);
  // Read Current Settings: each field filled in while the others are still read.
  std::vector<QString> whileReading;
  for (QLineEdit* field : {c().ui->powerCurrentValue, c().ui->commandCurrentValue,
                           c().ui->lengthCurrentValue, c().ui->fullcutCurrentValue}) {
    QObject::connect(field, &QLineEdit::textChanged, c().mainWindow,
                     [&] { whileReading.push_back(StatusLine()); });
  }
  AlertAnswerer alerts;
  c().ui->currentButton->click();
  const QString reading =
      QString::fromStdString(Text("StatusRunning"))
          .arg(Virtual(files), QString::fromStdString(Text("ProgressbarWindowMessage")));
  EXPECT_EQ(whileReading, std::vector<QString>(4, reading));
  EXPECT_EQ(StatusLine(), idle);

  // An Apply with no value chosen sends nothing: the line goes back to what it said.
  c().ui->lengthSettingsPopUp->setCurrentIndex(-1);
  files.ClearWireLog();
  c().ui->lengthApplyButton->click();
  EXPECT_EQ(alerts.texts.size(), 1u);
  EXPECT_THAT(files.Commands(), IsEmpty());
  EXPECT_EQ(StatusLine(), idle);
}

TEST_F(LiveDeskTest, ATestPrintSaysItsPatternWasSentAndARefusedOneDoesNot) {
  files.Save(State(true));
  Start();
  const QString idle = StatusLine();
  AlertAnswerer alerts;
  c().ui->lengthPrintButton->click();
  EXPECT_THAT(alerts.texts, IsEmpty());
  EXPECT_EQ(StatusLine(), QString::fromStdString(Text("StatusTestPrinted"))
                              .arg(Virtual(files), QString::fromStdString(Text("LengthBoxName"))));
  PrinterState cover = State(true);
  cover.status.cover_open = true;
  files.Save(cover);
  c().ui->halfcutPrintButton->click();
  EXPECT_EQ(alerts.texts.size(), 1u);
  EXPECT_EQ(StatusLine(), idle);
}

TEST_F(LiveDeskTest, AStateFileThatCannotBeUsedIsNamedWithItsProblem) {
  files.Save(State(true));
  Start();
  std::ofstream(files.state()) << "{\n  \"settings\": ,\n}\n";
  AlertAnswerer alerts;
  c().ui->powerApplyButton->click();
  const std::string problem = HostProblem(*host);
  ASSERT_FALSE(problem.empty());
  EXPECT_EQ(StatusLine(), Format("CliVirtualStateUnusable", QString::fromStdString(problem)));
  EXPECT_NE(Str(StatusLine()).find("line 2"), std::string::npos) << Str(StatusLine());
}

TEST_F(LiveDeskTest, TheStatusBarKeepsOneHeightWhateverItShows) {
  secondPrinter = std::make_unique<testing::VirtualPrinterFiles>();
  files.Save(State(true));
  // The second printer is on the bus from the start but unplugged, so the heights are measured
  // with the choice hidden, before the choice can affect them.
  secondPrinter->Save(State(false, 0, 0, "000000000002"));
  Start();
  const int height = c().mainWindow->statusBar()->height();
  const int windowHeight = c().mainWindow->height();
  EXPECT_TRUE(c().printerChoice().isHidden());
  secondPrinter->Save(State(true, 0, 0, "000000000002"));
  ASSERT_TRUE(WaitFor([&] { return !c().printerChoice().isHidden(); }));
  // The choice is no longer hidden, but the layout may still be pending; a short run of the event
  // loop lets it settle before measuring.
  QTest::qWait(50);
  EXPECT_EQ(c().mainWindow->statusBar()->height(), height);
  files.Save(State(false));
  ASSERT_TRUE(WaitFor([&] { return Fields() == AllUnknown(); }));
  QTest::qWait(50);
  EXPECT_EQ(c().mainWindow->statusBar()->height(), height);
  EXPECT_EQ(c().mainWindow->height(), windowHeight);
}

// ---------------------------------------------------------------------------------------
// Two printers of the model

class TwoPrintersTest : public LiveDeskTest {
 protected:
  TwoPrintersTest() {
    secondPrinter = std::make_unique<testing::VirtualPrinterFiles>();
    files.Save(State(true, 1, -2, "000000000001"));
    secondPrinter->Save(State(true, 0, 6, "000000000002"));
  }
  // Answers the question whether the profile goes to every printer with yes.
  static void AnswerEveryPrinter(QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
      if (Str(button->text()) == Text("ProfileApplyEveryButton")) {
        box.setDefaultButton(qobject_cast<QPushButton*>(button));
      }
    }
  }
  // One of several is named by its state file and its serial number.
  QString Virtual(const testing::VirtualPrinterFiles& printer, const char* serial) {
    return QString::fromStdString(Text("StatusVirtualSerial"))
        .arg(QString::fromStdString(printer.state().filename().string()), serial);
  }
};

TEST_F(TwoPrintersTest, TheWindowOffersTheChoiceAndTalksToTheChosenPrinterOnly) {
  Start();
  QComboBox& choice = c().printerChoice();
  EXPECT_FALSE(choice.isHidden());
  ASSERT_EQ(choice.count(), 2);
  EXPECT_EQ(Str(choice.itemData(1, Qt::ToolTipRole).toString()),
            StateFile(secondPrinter->state()).resolved().string());
  EXPECT_EQ(choice.currentIndex(), 0);
  EXPECT_EQ(files.Commands(), kFiveGets);
  EXPECT_THAT(secondPrinter->Commands(), IsEmpty());
  EXPECT_EQ(Fields()[0], "ON");
  // The choice names the printer: the line beside it does not repeat it.
  EXPECT_EQ(Str(StatusLine()), Text("StatusChosenConnected"));

  files.ClearWireLog();
  choice.setCurrentIndex(1);
  // Setting the index from code does not emit `activated`, which Qt keeps for a choice made by the
  // user, so the test emits it itself.
  emit choice.activated(1);
  ASSERT_TRUE(c().chosenPrinter());
  EXPECT_EQ(c().chosenPrinter()->location, StateFile(secondPrinter->state()).resolved().string());
  EXPECT_EQ(secondPrinter->Commands(), kFiveGets);
  EXPECT_THAT(files.Commands(), IsEmpty());
  EXPECT_EQ(Fields()[0], "OFF");
  EXPECT_EQ(Fields()[2], "+3.0%");

  // A command goes to the chosen printer.
  secondPrinter->ClearWireLog();
  c().ui->currentButton->click();
  EXPECT_EQ(secondPrinter->Commands(), kFiveGets);
  EXPECT_THAT(files.Commands(), IsEmpty());
}

TEST_F(TwoPrintersTest, AStateFileThatCannotBeUsedIsItsPrintersProblemAlone) {
  std::ofstream(files.state()) << R"({"colour": "red"})";
  AlertAnswerer alerts;
  Start();
  // The other printer is offered, chosen and read.
  QComboBox& choice = c().printerChoice();
  ASSERT_EQ(choice.count(), 2);
  ASSERT_TRUE(c().chosenPrinter());
  EXPECT_EQ(c().chosenPrinter()->location, StateFile(secondPrinter->state()).resolved().string());
  EXPECT_EQ(secondPrinter->Commands(), kFiveGets);
  EXPECT_EQ(Fields()[2], "+3.0%");
  EXPECT_THAT(alerts.texts, IsEmpty());

  // Chosen, the broken one says its problem, in the status line and in its alerts.
  secondPrinter->ClearWireLog();
  emit choice.activated(0);
  EXPECT_EQ(Fields(), AllUnknown());
  const QString problem = QString::fromStdString(HostProblem(*host, c().chosenPrinter()->location));
  EXPECT_NE(Str(problem).find("colour"), std::string::npos) << Str(problem);
  EXPECT_EQ(StatusLine(), Format("CliVirtualStateUnusable", problem));
  std::vector<std::string> informative;
  alerts.onAlert = [&](QMessageBox& box) { informative.push_back(Str(box.informativeText())); };
  c().ui->powerApplyButton->click();
  EXPECT_THAT(informative, ElementsAre(Str(Format("CliVirtualStateUnusable", problem))));
  EXPECT_THAT(files.Commands(), IsEmpty());
  EXPECT_THAT(secondPrinter->Commands(), IsEmpty());

  // The good one works as before.
  emit choice.activated(1);
  c().ui->powerSettingsPopUp->setCurrentIndex(1);
  c().ui->powerApplyButton->click();
  EXPECT_EQ(secondPrinter->Load().settings.power, 1);
  EXPECT_EQ(Fields()[0], "ON");
  EXPECT_EQ(Str(StatusLine()), Text("StatusChosenConnected"));
}

TEST_F(TwoPrintersTest, TheChosenPrinterLeavingIsSaidAndNothingGoesToTheOtherUntilChosen) {
  Start();
  AlertAnswerer alerts;
  files.ClearWireLog();
  files.Save(State(false));
  ASSERT_TRUE(WaitFor([&] { return Fields() == AllUnknown(); }));
  EXPECT_EQ(StatusLine(), Format("StatusVirtualUnplugged", Virtual(files, "000000000001")));
  for (const QPushButton* button :
       {c().ui->powerApplyButton, c().ui->basicResetButton, c().ui->lengthPrintButton,
        c().ui->halfcutApplyButton, c().ui->calibrationResetButton}) {
    EXPECT_FALSE(button->isEnabled()) << Str(button->objectName());
  }
  EXPECT_FALSE(c().printerChoice().isHidden());
  // No entry is selected: the printer that left is no longer listed, and the remaining one is not
  // put in its place unasked.
  EXPECT_EQ(c().printerChoice().currentIndex(), -1);
  // Reading again goes to the chosen printer's place, where there is none.
  c().ui->currentButton->click();
  EXPECT_EQ(Fields(), AllUnknown());
  EXPECT_THAT(secondPrinter->Commands(), IsEmpty());

  // It comes back: it is read again, and the commands are there again.
  files.Save(State(true, 1, -2, "000000000001"));
  ASSERT_TRUE(WaitFor([&] { return Fields()[0] == "ON"; }));
  // The log was last emptied before the printer left. Exactly five commands therefore also show
  // that the click made while it was away sent it nothing.
  EXPECT_EQ(files.Commands(), kFiveGets);
  EXPECT_THAT(secondPrinter->Commands(), IsEmpty());
  EXPECT_TRUE(c().ui->powerApplyButton->isEnabled());
  EXPECT_EQ(c().printerChoice().currentIndex(), 0);

  // It leaves again, and the user chooses the other.
  files.Save(State(false));
  ASSERT_TRUE(WaitFor([&] { return Fields() == AllUnknown(); }));
  // With one entry left, index 0 now stands for the second printer, although it stood for the
  // first a moment ago.
  ASSERT_EQ(c().printerChoice().count(), 1);
  emit c().printerChoice().activated(0);
  EXPECT_EQ(secondPrinter->Commands(), kFiveGets);
  EXPECT_EQ(Fields()[0], "OFF");
  EXPECT_TRUE(c().ui->powerApplyButton->isEnabled());
}

// Two printers with one serial number: each is listed by its place and reached alone.
class SharedSerialTest : public LiveDeskTest {
 protected:
  SharedSerialTest() {
    secondPrinter = std::make_unique<testing::VirtualPrinterFiles>();
    // Same serial number, different settings: a window that told printers apart by serial alone
    // could reach the wrong one, and the values would give it away.
    files.Save(State(true, 1, -2, "000000000007"));
    secondPrinter->Save(State(true, 0, 6, "000000000007"));
  }
};

TEST_F(SharedSerialTest, BothAreListedByPlaceAndTheExchangesGoToTheChosenOneOnly) {
  Start();
  QComboBox& choice = c().printerChoice();
  ASSERT_EQ(choice.count(), 2);
  EXPECT_NE(choice.itemText(0), choice.itemText(1));
  EXPECT_EQ(files.Commands(), kFiveGets);
  EXPECT_THAT(secondPrinter->Commands(), IsEmpty());

  files.ClearWireLog();
  emit choice.activated(1);
  EXPECT_EQ(secondPrinter->Commands(), kFiveGets);
  EXPECT_EQ(Fields()[0], "OFF");
  secondPrinter->ClearWireLog();
  c().ui->powerSettingsPopUp->setCurrentIndex(1);
  c().ui->powerApplyButton->click();
  EXPECT_EQ(secondPrinter->Load().settings.power, 1);
  EXPECT_EQ(files.Load().settings.power, 1);  // its own value, untouched
  // The first printer already had power 1, so its value alone could not show whether the command
  // reached it too; its empty wire log does.
  EXPECT_THAT(files.Commands(), IsEmpty());

  emit choice.activated(0);
  EXPECT_EQ(files.Commands(), kFiveGets);
  EXPECT_EQ(Fields()[2], "-1.0%");
}

TEST_F(TwoPrintersTest, AProfileIsSavedAndAppliedToEveryPrinterThroughTheFileMenu) {
  Start();
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.json";
  chosenFile.path = path;
  auto item = [this](const char* name) { return c().mainWindow->findChild<QAction*>(name); };
  AlertAnswerer alerts;
  item("saveSettings:")->trigger();
  EXPECT_EQ(chosenFile.saveQuestions,
            QStringList{QString::fromStdString(Text("ProfileSaveTitle"))});
  std::ifstream in(path.toStdString());
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved,
            "{\"schema\":1,\"power\":\"ON\",\"command-mode\":\"ESC/P\",\"length\":\"-1.0%\","
            "\"full-cut\":\"0.0mm\",\"half-cut\":\"0.0mm\",\"errors\":[]}\n");
  EXPECT_THAT(alerts.texts, ElementsAre(Str(Format("ProfileSaved", path))));
  EXPECT_THAT(secondPrinter->Commands(), IsEmpty());

  // Applied to both: the second printer takes what differs, the chosen one holds it all.
  files.ClearWireLog();
  alerts.texts.clear();
  alerts.onAlert = AnswerEveryPrinter;
  item("applySettings:")->trigger();
  EXPECT_EQ(chosenFile.readQuestions,
            QStringList{QString::fromStdString(Text("ProfileApplyTitle"))});
  EXPECT_EQ(secondPrinter->Load().settings.power, 1);
  EXPECT_EQ(secondPrinter->Load().settings.length, -2);
  EXPECT_EQ(files.Commands(), kFiveGets);  // read, nothing written
  ASSERT_EQ(alerts.texts.size(), 2u);
  EXPECT_NE(alerts.texts[1].find(Text("ProfileUnchanged")), std::string::npos) << alerts.texts[1];
  EXPECT_NE(alerts.texts[1].find("OFF -> ON (changed)"), std::string::npos) << alerts.texts[1];
  EXPECT_NE(alerts.texts[1].find("+3.0% -> -1.0% (changed)"), std::string::npos) << alerts.texts[1];
  // The window shows the chosen printer again, and talks to it.
  EXPECT_EQ(Fields()[2], "-1.0%");
  files.ClearWireLog();
  secondPrinter->ClearWireLog();
  c().ui->currentButton->click();
  EXPECT_EQ(files.Commands(), kFiveGets);
  EXPECT_THAT(secondPrinter->Commands(), IsEmpty());
}

TEST_F(LiveDeskTest, AFileThatIsNoProfileIsSaidSoAndNothingIsSent) {
  files.Save(State(true));
  Start();
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.json";
  chosenFile.path = path;
  // An unknown key, and a profile of another shape.
  for (const auto& [text, named] :
       {std::pair{R"({"power": "ON", "colour": "red"})", "colour"},
        std::pair{R"({"power": "ON", "schema": 2})", "\"schema\": 2"}}) {
    SCOPED_TRACE(text);
    std::ofstream(path.toStdString()) << text;
    files.ClearWireLog();
    AlertAnswerer alerts;
    c().mainWindow->findChild<QAction*>("applySettings:")->trigger();
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(named), std::string::npos) << alerts.texts[0];
    EXPECT_THAT(files.Commands(), IsEmpty());
  }
}

// The window applies a profile by the tool's rule: a German window's decimal commas and
// the tool's short forms count, and a value the printer does not take is refused.
TEST_F(LiveDeskTest, AProfileIsAppliedByTheToolsRuleAndARefusedValueIsSaid) {
  PrinterState state = State(true, 0, 0);
  state.faults.ignore_set = true;
  files.Save(state);
  Start();
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.json";
  std::ofstream(path.toStdString()) << R"({"power": " on", "length": "+2,0%", "full-cut": "0"})";
  files.ClearWireLog();
  AlertAnswerer alerts;
  chosenFile.path = path;
  c().mainWindow->findChild<QAction*>("applySettings:")->trigger();
  ASSERT_FALSE(alerts.texts.empty());
  const std::string& report = alerts.texts.back();
  EXPECT_NE(report.find("OFF -> ON refused (the printer holds OFF)"), std::string::npos) << report;
  EXPECT_NE(report.find("0.0% -> +2.0% refused"), std::string::npos) << report;
  EXPECT_NE(report.find("0.0mm (unchanged)"), std::string::npos) << report;
  EXPECT_EQ(report.find("(changed)"), std::string::npos) << report;
  EXPECT_EQ(files.Load().settings.power, 0);
}

// A FIFO is refused before it is opened: the window never waits for its writer.
TEST_F(LiveDeskTest, AFifoChosenAsAProfileIsRefusedAtOnce) {
  files.Save(State(true));
  Start();
  QTemporaryDir dir;
  const QString path = dir.path() + "/fifo.json";
  ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
  files.ClearWireLog();
  AlertAnswerer alerts;
  chosenFile.path = path;
  c().mainWindow->findChild<QAction*>("applySettings:")->trigger();
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_NE(alerts.texts[0].find("is not a regular file"), std::string::npos) << alerts.texts[0];
  EXPECT_THAT(files.Commands(), IsEmpty());
}

TEST_F(LiveDeskTest, ACancelledFileQuestionSendsNothingAndSaysNothing) {
  files.Save(State(true));
  Start();
  files.ClearWireLog();
  AlertAnswerer alerts;
  for (const char* name : {"saveSettings:", "applySettings:"}) {
    c().mainWindow->findChild<QAction*>(name)->trigger();
  }
  EXPECT_EQ(chosenFile.saveQuestions.size(), 1);
  EXPECT_EQ(chosenFile.readQuestions.size(), 1);
  EXPECT_THAT(files.Commands(), IsEmpty());
  EXPECT_THAT(alerts.texts, IsEmpty());
}

// Cancel once a profile's first new value has gone out, while its reply is awaited: that
// setting shows Unknown, the line says it was sent, and nothing after it is sent.
TEST_F(LiveDeskTest, CancelWhileAProfileIsWrittenShowsTheSentSettingUnknown) {
  files.Save(State(true, 1, -2));
  Start();
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.json";
  std::ofstream(path.toStdString()) << R"({"power": "OFF", "length": "+2.0%"})";
  chosenFile.path = path;
  // The replies turn slow when the first value is chosen to be written, after the reads.
  c().ui->powerSettingsPopUp->setCurrentIndex(1);  // ON
  QObject::connect(c().ui->powerSettingsPopUp, &QComboBox::currentIndexChanged, c().mainWindow,
                   [this] {
                     PrinterState slow = State(true, 1, -2);
                     slow.faults.reply = ReplyFault::kLate;
                     slow.faults.late_ms = 3000;
                     files.Save(slow);
                   });
  QTimer sent;
  QObject::connect(&sent, &QTimer::timeout, c().mainWindow, [&] {
    const std::vector<std::string> commands = files.Commands();
    if (std::find(commands.begin(), commands.end(), "out 1B 69 55 70 00 00") != commands.end()) {
      sent.stop();
      c().progress_con->cancelButton->click();
    }
  });
  files.ClearWireLog();
  AlertAnswerer alerts;
  sent.start(20);
  c().mainWindow->findChild<QAction*>("applySettings:")->trigger();
  EXPECT_EQ(files.Load().settings.power, 0);    // the printer took it
  EXPECT_EQ(files.Load().settings.length, -2);  // and nothing after it
  // The profile's two settings read, the new value, and at most its read-back.
  std::vector<std::string> commands = files.Commands();
  ASSERT_GE(commands.size(), 3u) << ::testing::PrintToString(commands);
  commands.resize(3);
  const std::vector<std::string> expected = {kFiveGets[0], kFiveGets[2], "out 1B 69 55 70 00 00"};
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(Fields()[0], Text("Unknown"));
  EXPECT_EQ(Fields()[2], "-1.0%");
  EXPECT_EQ(StatusLine(), QString::fromStdString(Text("StatusStoppedSent"))
                              .arg(Virtual(files), QString::fromStdString(Text("PowerBoxName"))));
  EXPECT_THAT(alerts.texts, IsEmpty());
}

// The every-printer question backed out of by Escape or by the window manager's close:
// nothing is sent to either printer, and neither state file changes.
TEST_F(TwoPrintersTest, EscapeOrClosingTheEveryPrinterQuestionChangesNothing) {
  Start();
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.json";
  std::ofstream(path.toStdString()) << R"({"power": "OFF", "length": "0.0%"})";
  chosenFile.path = path;
  auto bytes = [](const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::vector<std::pair<const char*, std::function<void(QMessageBox&)>>> answers = {
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
      {"close", [](QMessageBox& box) { box.close(); }}};
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    files.ClearWireLog();
    secondPrinter->ClearWireLog();
    const std::string first = bytes(files.state());
    const std::string second = bytes(secondPrinter->state());
    // The question answered so; any later box (a report: a fault) by its default button.
    std::vector<std::string> asked;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, c().mainWindow, [&, &answer = answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) {
        return;
      }
      asked.push_back(Str(box->text()));
      if (asked.size() == 1) {
        answer(*box);
      } else {
        box->defaultButton()->click();
      }
    });
    answerer.start(5);
    c().mainWindow->findChild<QAction*>("applySettings:")->trigger();
    answerer.stop();
    EXPECT_THAT(asked, ElementsAre(Str(Format("ProfileApplyEvery", QStringLiteral("2")))));
    EXPECT_EQ(bytes(files.state()), first);
    EXPECT_EQ(bytes(secondPrinter->state()), second);
    EXPECT_THAT(files.Commands(), IsEmpty());
    EXPECT_THAT(secondPrinter->Commands(), IsEmpty());
    EXPECT_EQ(Fields()[0], "ON");
  }
}

// Cancel while the profile is written to the other printer, before the chosen one's
// turn: the fields show the chosen printer's values again, not the other's, and the line
// does not say a value was sent to the chosen one.
TEST_F(TwoPrintersTest, CancelWhileAnotherPrinterIsWrittenShowsTheChosenOnesValues) {
  Start();
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.json";
  std::ofstream(path.toStdString()) << R"({"power": "ON", "length": "-1.0%"})";
  chosenFile.path = path;
  const std::array<std::string, 5> chosenValues = Fields();
  // The other printer's replies turn slow when its first value is chosen to be written.
  c().ui->powerSettingsPopUp->setCurrentIndex(0);  // OFF
  QObject::connect(c().ui->powerSettingsPopUp, &QComboBox::currentIndexChanged, c().mainWindow,
                   [this] {
                     PrinterState slow = State(true, 0, 6, "000000000002");
                     slow.faults.reply = ReplyFault::kLate;
                     slow.faults.late_ms = 3000;
                     secondPrinter->Save(slow);
                   });
  QTimer sent;
  QObject::connect(&sent, &QTimer::timeout, c().mainWindow, [&] {
    const std::vector<std::string> commands = secondPrinter->Commands();
    if (std::any_of(commands.begin(), commands.end(), [](const std::string& line) {
          return line.starts_with("out 1B 69 55 70 00");
        })) {
      sent.stop();
      c().progress_con->cancelButton->click();
    }
  });
  files.ClearWireLog();
  secondPrinter->ClearWireLog();
  AlertAnswerer alerts;
  alerts.onAlert = AnswerEveryPrinter;
  sent.start(20);
  c().mainWindow->findChild<QAction*>("applySettings:")->trigger();
  EXPECT_EQ(secondPrinter->Load().settings.power, 1);  // the other printer took it
  EXPECT_EQ(secondPrinter->Load().settings.length, 6);
  EXPECT_THAT(files.Commands(), IsEmpty());
  EXPECT_EQ(Fields(), chosenValues);
  EXPECT_EQ(Str(StatusLine()),
            Str(Format("StatusStoppedShown", QString::fromStdString(Text("StatusChosen")))));
  EXPECT_EQ(alerts.texts.size(), 1u);  // the every-printer question only
}

// Cancel during the chosen printer's reads, after the other printer's (which holds the
// profile already): a field not read again shows the chosen printer's value, not the
// other's.
TEST_F(TwoPrintersTest, CancelDuringTheChosenPrintersReadsShowsNoValueOfTheOther) {
  Start();
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.json";
  std::ofstream(path.toStdString()) << R"({"power": "OFF", "length": "+3.0%"})";
  chosenFile.path = path;
  const std::array<std::string, 5> chosenValues = Fields();
  PrinterState slow = State(true, 1, -2, "000000000001");
  slow.faults.reply = ReplyFault::kLate;
  slow.faults.late_ms = 3000;
  files.Save(slow);
  QTimer asked;
  QObject::connect(&asked, &QTimer::timeout, c().mainWindow, [&] {
    if (!files.Commands().empty()) {
      asked.stop();
      c().progress_con->cancelButton->click();
    }
  });
  files.ClearWireLog();
  secondPrinter->ClearWireLog();
  AlertAnswerer alerts;
  alerts.onAlert = AnswerEveryPrinter;
  asked.start(20);
  c().mainWindow->findChild<QAction*>("applySettings:")->trigger();
  EXPECT_EQ(secondPrinter->Commands(), std::vector<std::string>({kFiveGets[0], kFiveGets[2]}));
  EXPECT_EQ(files.Commands(), std::vector<std::string>{kFiveGets[0]});
  const std::array<std::string, 5> shown = Fields();
  EXPECT_EQ(shown[0], Text("Unknown"));
  EXPECT_EQ(std::vector(shown.begin() + 1, shown.end()),
            std::vector(chosenValues.begin() + 1, chosenValues.end()));
  EXPECT_EQ(alerts.texts.size(), 1u);  // the every-printer question only
}

// ---------------------------------------------------------------------------------------
// The texts

TEST(StatusLineTest, TheLinkFollowsTheOutcomeOfTheExchange) {
  // An empty `link` means that the outcome says nothing about the printer, as when no value was
  // selected.
  struct Case {
    UsbResult result;
    std::int32_t osError;
    std::optional<PrinterLink> link;
  };
  const Case cases[] = {
      {.result = kUsbSuccess, .osError = 0, .link = PrinterLink::kConnected},
      {.result = kUsbSuccess,
       .osError = host_error::kBusy,
       .link = PrinterLink::kConnected},  // left by an earlier failure
      {.result = kUsbNoPrinter, .osError = 0, .link = PrinterLink::kAbsent},
      {.result = kUsbOpenFailed, .osError = host_error::kAccess, .link = PrinterLink::kNoAccess},
      {.result = kUsbOpenFailed, .osError = host_error::kBusy, .link = PrinterLink::kBusy},
      {.result = kUsbFirstWriteFailed,
       .osError = host_error::kNoDevice,
       .link = PrinterLink::kAbsent},
      {.result = kUsbReadFailed, .osError = 0, .link = PrinterLink::kNoAnswer},
      {.result = kUsbCommandWriteFailed,
       .osError = host_error::kTimeout,
       .link = PrinterLink::kNoAnswer},
      {.result = kNoValueSelected, .osError = 0, .link = std::nullopt},
      {.result = kNoSuchSetting, .osError = 0, .link = std::nullopt},
  };
  for (const Case& test : cases) {
    // The result is weighed first and the system error refines it: a failed opening gives
    // kNoAccess or kBusy depending on the error, while a success is kConnected even with an old
    // kBusy still standing.
    EXPECT_EQ(LinkAfter(test.result, test.osError), test.link)
        << test.result << " " << test.osError;
  }
}

TEST(StatusLineTest, EveryLinkHasItsTextInEveryLanguage) {
  for (const std::string& language : AvailableLanguages()) {
    Translations translations(language);
    const CatalogueStringsTable strings(translations);
    auto text = [&strings](PrinterLink link, std::optional<std::string> serial,
                           std::optional<std::string> file, bool hotplug = true) {
      return Str(StatusText(strings, Facts(link, std::move(serial), std::move(file), hotplug)));
    };
    auto key = [&strings](const char* k) {
      return QString::fromStdString(strings.localizedString(k));
    };
    const std::string usb = Str(key("StatusOnUsb").arg("A1"));
    const std::string file = Str(key("StatusVirtual").arg("p.json"));
    EXPECT_EQ(text(PrinterLink::kConnected, "A1", std::nullopt), usb);
    EXPECT_EQ(text(PrinterLink::kConnected, std::nullopt, std::nullopt),
              Str(key("StatusOnUsbNoSerial")));
    EXPECT_EQ(text(PrinterLink::kConnected, std::nullopt, "p.json"), file);
    EXPECT_EQ(text(PrinterLink::kConnected, "A1", "p.json"),
              Str(key("StatusVirtualSerial").arg("p.json", "A1")));
    EXPECT_EQ(text(PrinterLink::kReading, "A1", std::nullopt),
              Str(key("StatusReading").arg(QString::fromStdString(usb))));
    EXPECT_EQ(text(PrinterLink::kArrived, std::nullopt, "p.json"),
              Str(key("StatusArrived").arg(QString::fromStdString(file))));
    EXPECT_EQ(text(PrinterLink::kAbsent, std::nullopt, std::nullopt), Str(key("StatusNoPrinter")));
    EXPECT_EQ(text(PrinterLink::kAbsent, std::nullopt, std::nullopt, false),
              Str(key("StatusNoPrinterNoHotplug")));
    EXPECT_EQ(text(PrinterLink::kAbsent, std::nullopt, "p.json"),
              Str(key("StatusVirtualUnplugged").arg(QString::fromStdString(file))));
    EXPECT_EQ(text(PrinterLink::kNoAccess, "A1", std::nullopt), Str(key("StatusNoAccess")));
    EXPECT_EQ(text(PrinterLink::kBusy, "A1", std::nullopt), Str(key("StatusBusy")));
    EXPECT_EQ(text(PrinterLink::kNoAnswer, "A1", std::nullopt),
              Str(key("StatusNoAnswer").arg(QString::fromStdString(usb))));
    for (PrinterLink link : {PrinterLink::kReading, PrinterLink::kArrived, PrinterLink::kConnected,
                             PrinterLink::kAbsent, PrinterLink::kNoAccess, PrinterLink::kBusy,
                             PrinterLink::kNoAnswer}) {
      const std::string shown = text(link, "A1", std::nullopt);
      EXPECT_FALSE(shown.empty()) << language;
      EXPECT_EQ(shown.find('%'), std::string::npos) << language << ": " << shown;
    }
  }
  EXPECT_EQ(StatusText(testing::Strings(), Facts(PrinterLink::kNoAccess, "A1", std::nullopt)),
            "The printer is there but you may not use it: see lx4170ctl doctor");
}

// Every status text, in both languages, at every width from the main window's narrowest
// up: shown whole in at most two lines that fit, or cut with "…" and then whole in the
// tooltip and the accessible description.
TEST_F(LiveDeskTest, NoStatusTextIsCutUnseenAtAnyWidth) {
  Load();
  const int narrowest = c().mainWindow->minimumSizeHint().width();
  for (const char* language : {"en", "de"}) {
    Translations translations(language);
    const CatalogueStringsTable strings(translations);
    QMainWindow window;
    window.setCentralWidget(new QWidget);  // owned by the window
    lx4170::StatusLine line(*window.statusBar(), QStringLiteral("description"));
    window.resize(400, 300);
    window.show();
    std::vector<StatusFacts> all;
    for (int link = 0; link <= static_cast<int>(PrinterLink::kPrinted); ++link) {
      StatusFacts facts = Facts(static_cast<PrinterLink>(link), "578400210847", "p2.json");
      facts.running = strings.localizedString("TestPrintProgress");
      facts.problem = "/home/someone/printers/p2.json: line 2, column 14: unknown key \"colour\"";
      facts.setting = strings.localizedString("FullcutBoxName");
      all.push_back(facts);
      facts.sentSetting = facts.setting;
      all.push_back(facts);
    }
    for (const StatusFacts& facts : all) {
      const QString text = StatusText(strings, facts);
      line.show(text, QStringLiteral("/home/someone/printers/p2.json"));
      for (int width = narrowest; width <= 1600; width += 37) {
        SCOPED_TRACE(std::string(language) + " " + std::to_string(width) + ": " + Str(text));
        window.resize(width, 300);
        QCoreApplication::processEvents();
        const QLabel& label = line.label();
        const QStringList shown = label.text().split(u'\n');
        EXPECT_LE(shown.size(), StatusLine::kLines);
        for (const QString& part : shown) {
          EXPECT_LE(label.fontMetrics().horizontalAdvance(part), label.contentsRect().width());
        }
        if (line.elided()) {
          EXPECT_TRUE(label.toolTip().startsWith(text));
          EXPECT_EQ(label.accessibleDescription(), text);
        } else {
          // Broken at blanks, or inside a word too long for a line.
          auto letters = [](QString t) { return Str(t.remove(u' ')); };
          EXPECT_EQ(letters(shown.join(QString())), letters(text));
          EXPECT_EQ(label.accessibleDescription(), QStringLiteral("description"));
        }
        EXPECT_EQ(label.accessibleName(), text);
      }
    }
  }
}

}  // namespace
}  // namespace lx4170
