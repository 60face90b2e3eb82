// SPDX-License-Identifier: MIT

// The window program end to end against a virtual printer, offscreen: start-up, every
// button, the panel, alerts answered by the test, titles, keyboard and layout.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/menus.h"
#include "app/tests/gui_fixture.h"
#include "dialogs/progress.h"
#include "resources/strings.h"

namespace lx4170 {
namespace {

using testing::AlertAnswerer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::IsSubsetOf;
using ::testing::StartsWith;
using testing::Text;

// QString::toStdString gives UTF-8, so the Qt texts can be compared with the string literals and
// with what Text() returns, and a failed expectation prints them readably.
std::string Str(const QString& text) {
  return text.toStdString();
}

std::vector<std::string> Titles(const QComboBox* box) {
  std::vector<std::string> titles;
  for (int i = 0; i < box->count(); ++i) {
    titles.push_back(Str(box->itemText(i)));
  }
  return titles;
}

// What the panel showed while a command ran: sampled at every turn of the event loop
// that the command's pauses allow.
class PanelWatcher {
 public:
  // The panel is only read through the reference, so it has to outlive the watcher. The watcher
  // must exist before the click that starts a command, because the click returns only when the
  // command is over.
  explicit PanelWatcher(const Kriv_Progress& panel) : panel_(panel) {
    // The timer is both sender and context object, so the connection ends with it. It is declared
    // last and therefore destroyed first, and no timeout can reach the containers after they are
    // gone.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      // Samples taken while the panel is hidden are dropped. A text that the panel holds before it
      // opens or after it closes never enters the results.
      if (panel_.progressWindow->isVisible()) {
        messages.insert(Str(panel_.progressMessage->text()));
        titles.insert(Str(panel_.progressWindow->windowTitle()));
        values.push_back(panel_.progressBar->value());
      }
    });
    // An interval of zero fires on each pass of the event loop, once the pending events are
    // handled. A command that never let the loop run would leave all three containers empty.
    timer_.start(0);
  }
  // The sets fold repeated samples into one entry, so a set with a single element means that every
  // sample showed the same text.
  std::set<std::string> messages;
  std::set<std::string> titles;
  // A vector, unlike the sets above, because the order of the bar's values matters: the first
  // sample is checked on its own.
  std::vector<int> values;

 private:
  const Kriv_Progress& panel_;
  QTimer timer_;
};

class MainWindowTest : public testing::GuiTest {
 protected:
  // The order is power, command, length, full cut, half cut, the same as in Selected() and
  // WithSettings(). One expected array can therefore be compared with both the shown values and
  // the list choices.
  std::array<std::string, 5> Fields() {
    return {Str(c().ui->powerCurrentValue->text()), Str(c().ui->commandCurrentValue->text()),
            Str(c().ui->lengthCurrentValue->text()), Str(c().ui->fullcutCurrentValue->text()),
            Str(c().ui->halfcutCurrentValue->text())};
  }
  // The entry currently chosen in each list, which may differ from what the printer holds until it
  // is applied or the values are read again.
  std::array<std::string, 5> Selected() {
    return {Str(c().ui->powerSettingsPopUp->currentText()),
            Str(c().ui->commandSettingsPopUp->currentText()),
            Str(c().ui->lengthSettingsPopUp->currentText()),
            Str(c().ui->fullcutSettingsPopUp->currentText()),
            Str(c().ui->halfcutSettingsPopUp->currentText())};
  }
};

// Arguments are raw printer units, not the displayed ones. A length step is 0.5%, so -2 shows as
// "-1.0%" and 8 as "+4.0%"; a cut of 7 shows as "+0.5mm" and -14 as "-1.0mm". Command 0 is
// "ESC/P", 1 is raster and 3 is "Zimbrel Template". Values must fit a signed byte, since the casts
// do not check. Everything in the state besides the settings keeps its default.
PrinterState WithSettings(int power, int command, int length, int fullcut, int halfcut) {
  PrinterState state;
  state.settings = {static_cast<std::int8_t>(power), static_cast<std::int8_t>(command),
                    static_cast<std::int8_t>(length), static_cast<std::int8_t>(fullcut),
                    static_cast<std::int8_t>(halfcut)};
  return state;
}

// ---------------------------------------------------------------------------------------
// Start-up

TEST_F(MainWindowTest, StartUpReadsAndShowsTheFiveValuesWithoutThePanel) {
  // Saved before Start(), since the values are read during start-up. All five differ from the
  // lists' default entries, so a list that was never moved would fail the comparison with
  // Selected().
  files.Save(WithSettings(1, 3, -2, 7, -14));
  AlertAnswerer alerts;
  Start();
  const std::array<std::string, 5> shown = {"ON", "Zimbrel Template", "-1.0%", "+0.5mm", "-1.0mm"};
  EXPECT_EQ(Fields(), shown);
  EXPECT_EQ(Selected(), shown);
  EXPECT_THAT(alerts.texts, IsEmpty());
  EXPECT_TRUE(c().mainWindow->isVisible());
  EXPECT_FALSE(c().progress_con->progressWindow->isVisible());
  EXPECT_EQ(Str(c().ui->printerNameText->text()), "Varnesk LX-4170QDW");
  EXPECT_FALSE(Logged("Kriv_Progress:openPanel"));
  // One read for each setting and nothing else, in the order of Fields(). The comparison is exact,
  // so an extra or repeated command at start-up fails here.
  EXPECT_THAT(files.Commands(),
              ElementsAre("out 1B 69 55 70 01", "out 1B 69 55 61 01", "out 55 0B 04 0D",
                          "out 55 0B 04 0E", "out 55 0B 04 0F"));
}

TEST_F(MainWindowTest, StartUpWithoutAPrinterShowsUnknownAndTheDefaultEntriesWithoutAlert) {
  PrinterState state;
  state.faults.connected = false;
  files.Save(state);
  AlertAnswerer alerts;
  Start();
  const std::string unknown = Text("Unknown");
  EXPECT_EQ(Fields(), (std::array<std::string, 5>{unknown, unknown, unknown, unknown, unknown}));
  // An unreadable value has no entry of its own in the lists, so they stand on their defaults
  // while the fields say unknown. Start-up keeps quiet about the failure; the Current button, in
  // contrast, raises an alert for it.
  EXPECT_EQ(Selected(), (std::array<std::string, 5>{"OFF", "ESC/P", "0.0%", "0.0mm", "0.0mm"}));
  EXPECT_THAT(alerts.texts, IsEmpty());
  EXPECT_TRUE(c().mainWindow->isVisible());
}

TEST_F(MainWindowTest, WiringFillsTheListsOnceAndSelectsTheDefaults) {
  Load();
  // ElementsAre compares the whole list in order, so filling a list a second time would show up as
  // doubled entries.
  EXPECT_THAT(Titles(c().ui->powerSettingsPopUp), ElementsAre("OFF", "ON"));
  EXPECT_THAT(Titles(c().ui->commandSettingsPopUp),
              ElementsAre("ESC/P", "Zimbrel Template", Text("Raster")));
  EXPECT_THAT(
      Titles(c().ui->lengthSettingsPopUp),
      ElementsAre("-4.0%", "-3.0%", "-2.0%", "-1.0%", "0.0%", "+1.0%", "+2.0%", "+3.0%", "+4.0%"));
  // One matcher serves both cut lists, which must offer the same five entries in the same order.
  const auto cuts = ElementsAre("-1.0mm", "-0.5mm", "0.0mm", "+0.5mm", "+1.0mm");
  EXPECT_THAT(Titles(c().ui->fullcutSettingsPopUp), cuts);
  EXPECT_THAT(Titles(c().ui->halfcutSettingsPopUp), cuts);
  EXPECT_EQ(Selected(), (std::array<std::string, 5>{"OFF", "ESC/P", "0.0%", "0.0mm", "0.0mm"}));
  EXPECT_THAT(log.lines, ::testing::Contains("awakeFromNib"));
  EXPECT_EQ(c().cusbCom_con->targetManufacturer(), "Varnesk");
  EXPECT_EQ(c().cusbCom_con->targetProduct(), "LX-4170QDW");
  EXPECT_EQ(c().cusbCom_con->targetSerial(), "");
}

TEST_F(MainWindowTest, ControlsCarryTheTextsOfTheirKeys) {
  Load();
  const std::pair<QString, const char*> texts[] = {
      {c().ui->printerText->text(), "Printer"},
      {c().ui->exitButton->text(), "ExitButtonTitle"},
      {c().ui->currentButton->text(), "CurrentButtonTitle"},
      {c().ui->settingSelectTab->tabText(0), "Basic"},
      {c().ui->settingSelectTab->tabText(1), "Calibration"},
      {c().ui->basicResetButton->text(), "ResetsButtonTitle"},
      {c().ui->calibrationResetButton->text(), "ResetsButtonTitle"},
      {c().ui->powerBox->title(), "PowerBoxName"},
      {c().ui->powerCurrentText->text(), "CurrentSetting"},
      {c().ui->powerSettingsText->text(), "Settings"},
      {c().ui->powerApplyButton->text(), "ApplyButtonTitle"},
      {c().ui->commandBox->title(), "CommandBoxName"},
      {c().ui->commandCurrentText->text(), "CurrentCommandSettings"},
      {c().ui->commandSettingsText->text(), "CommandSettings"},
      {c().ui->lengthBox->title(), "LengthBoxName"},
      {c().ui->lengthPrintButton->text(), "TestPrintButtonTitle"},
      {c().ui->fullcutBox->title(), "FullcutBoxName"},
      {c().ui->fullcutApplyButton->text(), "ApplyButtonTitle"},
      {c().ui->halfcutBox->title(), "HalfcutBoxName"},
      {c().ui->halfcutCurrentText->text(), "CurrentSetting"},
      {c().ui->halfcutPrintButton->text(), "TestPrintButtonTitle"},
  };
  // The mnemonic marker is taken out of the control's text before the comparison, and the key is
  // printed on failure to tell which pair of the table is wrong.
  for (const auto& [text, key] : texts) {
    EXPECT_EQ(Str(WithoutMnemonic(text)), Text(key)) << key;
  }
}

TEST_F(MainWindowTest, TheWindowTitleNamesTheVirtualPrinter) {
  Load();
  const std::string title = Str(c().mainWindow->windowTitle());
  EXPECT_THAT(title, StartsWith(Text("MainWindowTitle")));
  // Strictly longer than the plain title, so something has to follow it. The wording of that
  // addition is left open here.
  EXPECT_GT(title.size(), Text("MainWindowTitle").size());
}

TEST_F(MainWindowTest, ModelNameOnTheCommandLineSkipsTheDialogButTheDialogObjectComesAndGoes) {
  Start();
  // The count includes the program's own name, so 2 means the program and the model name.
  EXPECT_TRUE(Logged("[arguments count]2"));
  EXPECT_TRUE(Logged("Kriv_PrinterSelect:init"));
  EXPECT_TRUE(Logged("Kriv_PrinterSelect:dealloc"));
  EXPECT_FALSE(Logged("Kriv_PrinterSelect:openPrinterSelect"));
  EXPECT_LT(LogIndex("Kriv_PrinterSelect:dealloc"), LogIndex("Kriv_PrinterSelect:init") + 100);
}

TEST_F(MainWindowTest, OnlyAFirstArgumentThatIsExactlyTheModelNameNamesThePrinter) {
  Load();
  struct Case {
    QStringList arguments;
    bool result;
    std::optional<std::string> name;
  };
  const QString model = QStringLiteral("Varnesk LX-4170QDW");
  // The name must be the first argument after the program and match in full, including case and
  // spaces; what follows it does not matter. An empty list is the odd one: the result is true, yet
  // no name is given, so a caller cannot take true to mean that the name is set.
  const Case cases[] = {
      {.arguments = {}, .result = true, .name = std::nullopt},
      {.arguments = {"prog"}, .result = false, .name = std::nullopt},
      {.arguments = {"prog", model}, .result = true, .name = "Varnesk LX-4170QDW"},
      {.arguments = {"prog", model, "more"}, .result = true, .name = "Varnesk LX-4170QDW"},
      {.arguments = {"prog", "more", model}, .result = false, .name = std::nullopt},
      {.arguments = {"prog", "varnesk lx-4170qdw"}, .result = false, .name = std::nullopt},
      {.arguments = {"prog", " " + model}, .result = false, .name = std::nullopt},
      {.arguments = {"prog", model + " "}, .result = false, .name = std::nullopt},
      {.arguments = {"prog", "Varnesk"}, .result = false, .name = std::nullopt},
  };
  for (const Case& test : cases) {
    arguments = test.arguments;
    log.lines.clear();
    // The slot starts with a stale value, so the cases that expect no name also prove that the
    // call clears what was there before.
    std::optional<std::string> slot = "old";
    EXPECT_EQ(c().isPrinterName(slot), test.result) << Str(test.arguments.join('|'));
    EXPECT_EQ(slot, test.name) << Str(test.arguments.join('|'));
    // Exactly one line per call, which is why the log is cleared for each case. The count is that
    // of the whole list, for example 3 for {"prog", model, "more"}.
    EXPECT_THAT(log.lines,
                ElementsAre("[arguments count]" + std::to_string(test.arguments.size())));
  }
}

// ---------------------------------------------------------------------------------------
// The buttons

struct ButtonCase {
  // Becomes the last part of the test's name, so it must be unique in the table and consist of
  // letters, digits or underscores, as gtest requires.
  const char* name;
  // A pointer to member, because the table is built before any window exists. The test applies it
  // to the loaded window's ui object.
  QPushButton* Ui::MainWindow::*button;
  // Runs after start-up and before the logs are cleared, so whatever the choice itself causes is
  // not counted as part of the command.
  std::function<void(Kriv_MainController&)> choose;
  const char* logLine;  // "" for none
  const char* messageKey;
  const char* titleKey;
  std::vector<std::string> commands;  // the printer's received commands, in order
  // Gets the printer's state as reloaded from the file after the click, so it checks what the
  // printer really holds and not what the window shows.
  std::function<void(const PrinterState&)> checkState;
  std::array<const char*, 5> fields;  // "" where the field keeps its start-up text
};

// The title must match an entry exactly. For an unknown title findText gives -1 and the list ends
// up with nothing chosen, so a typing mistake shows only in later expectations.
void Select(QComboBox* box, const char* title) {
  box->setCurrentIndex(box->findText(title));
}

class ButtonTest : public MainWindowTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, RunsItsCommandUnderThePanel) {
  const ButtonCase& test = GetParam();
  // The start values are chosen so that each case changes something visible: power is on, the
  // command mode is not the default, and the three calibration values are not zero. With zeros a
  // reset could do nothing and still pass.
  files.Save(WithSettings(1, 3, 4, 7, -7));
  Start();
  // Taken after Start(), so these are the texts that the "" entries of a case fall back on.
  const std::array<std::string, 5> before = Fields();
  test.choose(c());
  // Start-up has already sent its five reads. Without this they would stand before the button's
  // own commands in the comparison below.
  files.ClearWireLog();
  log.lines.clear();
  AlertAnswerer alerts;
  // click() runs the whole command and returns after the panel has closed. The watcher collects
  // its samples during that call, from the event loop turns inside it, so it has to be in place
  // beforehand.
  PanelWatcher watcher(*c().progress_con);
  (c().ui.get()->*test.button)->click();

  EXPECT_THAT(alerts.texts, IsEmpty());
  // A single element means that the message did not change in any sample from opening to closing,
  // also for the resets, which send several settings in a row.
  EXPECT_THAT(watcher.messages, ElementsAre(Text(test.messageKey)));
  EXPECT_THAT(watcher.titles, ElementsAre(Text(test.titleKey)));
  // An assertion and not an expectation, because front() on an empty vector is undefined. It also
  // catches a command that never let the event loop run.
  ASSERT_FALSE(watcher.values.empty());
  EXPECT_EQ(watcher.values.front(), 10);
  EXPECT_FALSE(c().progress_con->progressWindow->isVisible());
  EXPECT_EQ(files.Commands(), test.commands);
  test.checkState(files.Load());
  for (std::size_t i = 0; i < 5; ++i) {
    // An empty entry means unchanged. The length case expects only the third field to become
    // "-3.0%"; the test prints expect all five to stay, since printing with a value does not store
    // it.
    EXPECT_EQ(Fields()[i], *test.fields[i] ? test.fields[i] : before[i]) << i;
  }
  // The action's own line comes first when the handler writes one. For the length apply case,
  // which has none, the first line is that of the panel opening.
  if (*test.logLine) {
    EXPECT_EQ(log.lines.front(), test.logLine);
  } else {
    EXPECT_EQ(log.lines.front(), "Kriv_Progress:openPanel");
  }
  // One side has to be a std::string to compare the characters. Two plain char pointers would
  // compare addresses.
  if (test.messageKey == std::string("TestPrintProgress")) {
    // size() is unsigned, so with fewer than two lines the subtraction below would wrap round to a
    // huge index.
    ASSERT_GE(log.lines.size(), 2u);
    // A test print logs its result only after the panel is closed, so the closing line is last but
    // one. For the other buttons it is the very last.
    EXPECT_EQ(log.lines[log.lines.size() - 2], "Kriv_Progress:closePanel");
    EXPECT_EQ(log.lines.back(), "TestPrint:result 0");
  } else {
    EXPECT_EQ(log.lines.back(), "Kriv_Progress:closePanel");
  }
}

using C = Kriv_MainController;
// For the resets and the Current button, which do not depend on what is chosen in the lists.
const auto kNothing = [](C&) {};

// An apply sends the new value and then the same read twice. Negative values travel as two's
// complement bytes: "-3.0%" is stored as -6 and sent as FA, "-1.0mm" is -14 and sent as F2. A test
// print sends the chosen value without storing it: with "+1.0mm" chosen the bytes are 0E, which is
// 14, while the printer still holds 7. Each case starts from the same saved settings, so the cases
// do not depend on their order.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonTest,
    ::testing::Values(
        ButtonCase{
            .name = "PowerApply",
            .button = &Ui::MainWindow::powerApplyButton,
            .choose = [](C& c) { Select(c.ui->powerSettingsPopUp, "OFF"); },
            .logLine = "Action:powerApplyButton",
            .messageKey = "PowerOnProgress",
            .titleKey = "ProgressBar",
            .commands = {"out 1B 69 55 70 00 00", "out 1B 69 55 70 01", "out 1B 69 55 70 01"},
            .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.power, 0); },
            .fields = {"OFF", "", "", "", ""}},
        ButtonCase{
            .name = "CommandApply",
            .button = &Ui::MainWindow::commandApplyButton,
            .choose = [](C& c) { Select(c.ui->commandSettingsPopUp, "Raster"); },
            .logLine = "Action:commandApplyButton",
            .messageKey = "CommandProgress",
            .titleKey = "ProgressBar",
            .commands = {"out 1B 69 55 61 00 01", "out 1B 69 55 61 01", "out 1B 69 55 61 01"},
            .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.command_mode, 1); },
            .fields = {"", "Raster", "", "", ""}},
        ButtonCase{.name = "LengthApply",
                   .button = &Ui::MainWindow::lengthApplyButton,
                   .choose = [](C& c) { Select(c.ui->lengthSettingsPopUp, "-3.0%"); },
                   .logLine = "",
                   .messageKey = "LengthProgress",
                   .titleKey = "ProgressBar",
                   .commands = {"out 55 0B 03 0D FA", "out 55 0B 04 0D", "out 55 0B 04 0D"},
                   .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.length, -6); },
                   .fields = {"", "", "-3.0%", "", ""}},
        ButtonCase{.name = "FullcutApply",
                   .button = &Ui::MainWindow::fullcutApplyButton,
                   .choose = [](C& c) { Select(c.ui->fullcutSettingsPopUp, "-1.0mm"); },
                   .logLine = "Action:fullcutApplyButton",
                   .messageKey = "FullcutProgress",
                   .titleKey = "ProgressBar",
                   .commands = {"out 55 0B 03 0E F2", "out 55 0B 04 0E", "out 55 0B 04 0E"},
                   .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.full_cut, -14); },
                   .fields = {"", "", "", "-1.0mm", ""}},
        ButtonCase{.name = "HalfcutApply",
                   .button = &Ui::MainWindow::halfcutApplyButton,
                   .choose = [](C& c) { Select(c.ui->halfcutSettingsPopUp, "+0.5mm"); },
                   .logLine = "Action:halfcutApplyButton",
                   .messageKey = "HalfcutProgress",
                   .titleKey = "ProgressBar",
                   .commands = {"out 55 0B 03 0F 07", "out 55 0B 04 0F", "out 55 0B 04 0F"},
                   .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.half_cut, 7); },
                   .fields = {"", "", "", "", "+0.5mm"}},
        ButtonCase{.name = "LengthPrint",
                   .button = &Ui::MainWindow::lengthPrintButton,
                   .choose = [](C& c) { Select(c.ui->lengthSettingsPopUp, "0.0%"); },
                   .logLine = "Action:lengthPrintButton",
                   .messageKey = "TestPrintProgress",
                   .titleKey = "ProgressBar",
                   .commands = {"out 1B 69 53", "out 54 0C 00 00"},
                   .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.length, 4); },
                   .fields = {"", "", "", "", ""}},
        ButtonCase{.name = "FullcutPrint",
                   .button = &Ui::MainWindow::fullcutPrintButton,
                   .choose = [](C& c) { Select(c.ui->fullcutSettingsPopUp, "+1.0mm"); },
                   .logLine = "Action:fullcutPrintButton",
                   .messageKey = "TestPrintProgress",
                   .titleKey = "ProgressBar",
                   .commands = {"out 1B 69 53", "out 54 0D 0E 0E 00"},
                   .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.full_cut, 7); },
                   .fields = {"", "", "", "", ""}},
        ButtonCase{.name = "HalfcutPrint",
                   .button = &Ui::MainWindow::halfcutPrintButton,
                   .choose = [](C& c) { Select(c.ui->halfcutSettingsPopUp, "-0.5mm"); },
                   .logLine = "Action:halfcutPrintButton",
                   .messageKey = "TestPrintProgress",
                   .titleKey = "ProgressBar",
                   .commands = {"out 1B 69 53", "out 54 0E F9 F9 00"},
                   .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.half_cut, -7); },
                   .fields = {"", "", "", "", ""}},
        ButtonCase{.name = "BasicReset",
                   .button = &Ui::MainWindow::basicResetButton,
                   .choose = kNothing,
                   .logLine = "Action:basicResetButton",
                   .messageKey = "ResetProgress",
                   .titleKey = "ProgressBar",
                   .commands = {"out 1B 69 55 70 00 00", "out 1B 69 55 70 01", "out 1B 69 55 70 01",
                                "out 1B 69 55 61 00 00", "out 1B 69 55 61 01", "out 1B 69 55 61 01",
                                "out", "out 1B 69 55 70 01", "out 1B 69 55 61 01"},
                   .checkState =
                       [](const PrinterState& s) {
                         // Power and command mode are reset one after the other, each with the
                         // apply sequence, and both are read once more at the end. The length
                         // keeps its start value of 4, which shows that this reset leaves the
                         // calibration alone.
                         EXPECT_EQ(s.settings.power, 0);
                         EXPECT_EQ(s.settings.command_mode, 0);
                         EXPECT_EQ(s.settings.length, 4);
                       },
                   .fields = {"OFF", "ESC/P", "", "", ""}},
        ButtonCase{.name = "CalibrationReset",
                   .button = &Ui::MainWindow::calibrationResetButton,
                   .choose = kNothing,
                   .logLine = "Action:calibrationResetButton",
                   .messageKey = "ResetProgress",
                   .titleKey = "ProgressBar",
                   .commands = {"out 55 0B 03 0D 00", "out 55 0B 04 0D", "out 55 0B 04 0D",
                                "out 55 0B 03 0E 00", "out 55 0B 04 0E", "out 55 0B 04 0E",
                                "out 55 0B 03 0F 00", "out 55 0B 04 0F", "out 55 0B 04 0F", "out",
                                "out 55 0B 04 0D", "out 55 0B 04 0E", "out 55 0B 04 0F"},
                   .checkState =
                       [](const PrinterState& s) {
                         // The counterpart of the basic reset: the three calibration values go to
                         // zero and power stays on. The final reads follow the order length, full
                         // cut, half cut.
                         EXPECT_EQ(s.settings.power, 1);
                         EXPECT_EQ(s.settings.length, 0);
                         EXPECT_EQ(s.settings.full_cut, 0);
                         EXPECT_EQ(s.settings.half_cut, 0);
                       },
                   .fields = {"", "", "0.0%", "0.0mm", "0.0mm"}},
        ButtonCase{.name = "Current",
                   .button = &Ui::MainWindow::currentButton,
                   .choose = kNothing,
                   .logLine = "Action:currentButton",
                   .messageKey = "ProgressbarWindowMessage",
                   .titleKey = "ProgressWindowTitle",
                   .commands = {"out 1B 69 55 70 01", "out 1B 69 55 61 01", "out 55 0B 04 0D",
                                "out 55 0B 04 0E", "out 55 0B 04 0F"},
                   .checkState = [](const PrinterState& s) { EXPECT_EQ(s.settings.power, 1); },
                   .fields = {"ON", "Zimbrel Template", "+2.0%", "+0.5mm", "-0.5mm"}}),
    [](const ::testing::TestParamInfo<ButtonCase>& param) {
      // Without this generator gtest would number the cases, and a failure would not tell which
      // button it belongs to.
      return std::string(param.param.name);
    });

TEST_F(MainWindowTest, CurrentValuesMoveTheListsToWhatThePrinterHoldsNow) {
  // The window starts with one state, and only then does the file change. The new values can reach
  // the window only if the button reads the printer again.
  Start();
  files.Save(WithSettings(1, 1, 8, -7, 14));
  AlertAnswerer alerts;
  c().ui->currentButton->click();
  // The raw values 8, -7 and 14 turn into "+4.0%", "-0.5mm" and "+1.0mm". Both the fields and the
  // lists must follow.
  const std::array<std::string, 5> shown = {"ON", Text("Raster"), "+4.0%", "-0.5mm", "+1.0mm"};
  EXPECT_EQ(Fields(), shown);
  EXPECT_EQ(Selected(), shown);
  EXPECT_THAT(alerts.texts, IsEmpty());
}

TEST_F(MainWindowTest, CurrentValuesWithoutAPrinterShowUnknownAndOneAlertAfterTheFifthRead) {
  Start();
  PrinterState state;
  state.faults.connected = false;
  files.Save(state);
  const std::string unknown = Text("Unknown");
  AlertAnswerer alerts;
  bool panelShownDuringAlert = false;
  std::array<std::string, 5> fieldsDuringAlert;
  // The callback runs while the alert is open, the only moment at which the panel behind it can be
  // observed. The findings are kept in locals and checked after the click has returned.
  alerts.onAlert = [&](QMessageBox&) {
    panelShownDuringAlert = c().progress_con->progressWindow->isVisible();
    fieldsDuringAlert = Fields();
  };
  c().ui->currentButton->click();
  // Five reads fail but only one alert appears. An alert for each failed read would give five
  // texts here.
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_THAT(alerts.texts[0], StartsWith(Text("GettingGetCommandError")));
  EXPECT_THAT(alerts.texts[0], ::testing::EndsWith(")"));
  EXPECT_TRUE(panelShownDuringAlert);
  // All five fields already say unknown while the alert is open, so the failure is reported after
  // the last read and does not stop the reading at the first one.
  EXPECT_EQ(fieldsDuringAlert,
            (std::array<std::string, 5>{unknown, unknown, unknown, unknown, unknown}));
  EXPECT_FALSE(c().progress_con->progressWindow->isVisible());
  EXPECT_EQ(Selected(), (std::array<std::string, 5>{"OFF", "ESC/P", "0.0%", "0.0mm", "0.0mm"}));
}

TEST_F(MainWindowTest, AnAlertOfAPrinterHeldByAnotherProgramSaysHowToFindOut) {
  Start();
  // Another program holds the printer's interface: opening it again is refused as busy.
  const std::unique_ptr<UsbInterface> held = HoldPrinter();
  ASSERT_TRUE(held);

  AlertAnswerer alerts;
  std::vector<std::string> informative;
  alerts.onAlert = [&](QMessageBox& box) { informative.push_back(Str(box.informativeText())); };
  c().ui->powerApplyButton->click();
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_THAT(alerts.texts[0], StartsWith(Text("PowerSettingSetCommandError")));
  // The text ends with the error code in parentheses, here -6 for an interface that is already
  // taken.
  EXPECT_THAT(alerts.texts[0], ::testing::EndsWith("-6)"));
  EXPECT_THAT(informative, ElementsAre(Text("PrinterBusyHelp")));
  // The hold ends here so that the failure in the second half comes from the missing printer and
  // not from the busy interface.
  held->USBInterfaceClose();

  // A failure that is not about access or another program has no second line.
  informative.clear();
  PrinterState state;
  state.faults.connected = false;
  files.Save(state);
  c().ui->powerApplyButton->click();
  // One empty element means that the alert did appear, with no informative text. An empty list
  // would mean that there was no alert at all.
  EXPECT_THAT(informative, ElementsAre(""));
}

TEST_F(MainWindowTest, ATestPrintWithTheCoverOpenAlertsUnderThePanelAndLogsItsResultAfter) {
  Start();
  PrinterState state;
  state.status.cover_open = true;
  files.Save(state);
  const std::array<std::string, 5> before = Fields();
  // A choice that differs from the default entry, so the last check can tell whether the failed
  // print left the list alone.
  Select(c().ui->halfcutSettingsPopUp, "+1.0mm");
  log.lines.clear();
  AlertAnswerer alerts;
  bool panelShownDuringAlert = false;
  alerts.onAlert = [&](QMessageBox&) {
    panelShownDuringAlert = c().progress_con->progressWindow->isVisible();
  };
  c().ui->halfcutPrintButton->click();
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_THAT(alerts.texts[0], StartsWith(Text("CoverOpenError")));
  EXPECT_TRUE(panelShownDuringAlert);
  const int closed = LogIndex("Kriv_Progress:closePanel");
  ASSERT_GE(closed, 0);
  // The result line is written after the alert has been answered and the panel closed. It reads 0
  // as it does for the prints in ButtonTest that raise no alert, so the alert is what tells the
  // two apart.
  EXPECT_EQ(log.lines.back(), "TestPrint:result 0");
  EXPECT_EQ(LogIndex("TestPrint:result 0"), static_cast<int>(log.lines.size()) - 1);
  EXPECT_EQ(Fields(), before);
  EXPECT_EQ(Str(c().ui->halfcutSettingsPopUp->currentText()), "+1.0mm");
}

TEST_F(MainWindowTest, AHandlerIgnoresASenderThatIsNoneOfItsButtons) {
  Start();
  files.ClearWireLog();
  log.lines.clear();
  using Handler = void (Kriv_MainController::*)(const QObject*);
  // Each handler decides by the sender what to do, so it is called directly with a button that
  // belongs to another handler. Such a call must leave no trace: no log line, no command to the
  // printer, no request to terminate. The last entry covers a null sender.
  const std::pair<Handler, QObject*> cases[] = {
      {&C::lengthAction, c().ui->powerApplyButton},
      {&C::powerAction, c().ui->commandApplyButton},
      {&C::commandAction, c().ui->powerApplyButton},
      {&C::basicAction, c().ui->calibrationResetButton},
      {&C::fullcutAction, c().ui->halfcutApplyButton},
      {&C::halfcutAction, c().ui->fullcutPrintButton},
      {&C::calibrationAction, c().ui->basicResetButton},
      {&C::otherAction, c().ui->lengthApplyButton},
      {&C::otherAction, nullptr},
  };
  for (const auto& [handler, sender] : cases) {
    (c().*handler)(sender);
  }
  EXPECT_THAT(log.lines, IsEmpty());
  EXPECT_THAT(files.Commands(), IsEmpty());
  EXPECT_EQ(recordingApplication.terminations, 0);
}

TEST_F(MainWindowTest, ExitAndCloseAskTheApplicationToTerminate) {
  Start();
  // The recording application only counts the requests, so the test can go on after each one. The
  // button, closing the window and the menu item must each add exactly one.
  c().ui->exitButton->click();
  EXPECT_EQ(recordingApplication.terminations, 1);
  EXPECT_TRUE(Logged("Action:exitButton"));
  c().mainWindow->close();
  EXPECT_EQ(recordingApplication.terminations, 2);
  c().mainWindow->findChild<QAction*>("terminate:")->trigger();
  EXPECT_EQ(recordingApplication.terminations, 3);
}

TEST_F(MainWindowTest, WillTerminateGivesUpThePanelAndTheService) {
  Start();
  // A weak pointer watches the panel without adding an owner, so the check at the end depends only
  // on who else still holds it.
  std::weak_ptr<Kriv_Progress> panel = c().progress_con;
  c().applicationWillTerminate();
  EXPECT_TRUE(Logged("applicationWillTerminate"));
  EXPECT_EQ(c().cusbCom_con, nullptr);
  EXPECT_EQ(c().progress_con, nullptr);
  EXPECT_FALSE(panel.expired());  // the shared slot keeps it
}

// ---------------------------------------------------------------------------------------
// Menus and the about panel

TEST_F(MainWindowTest, TheMenuBarCarriesTheStandardItemsRetitled) {
  Load();
  QMenuBar* bar = c().mainWindow->menuBar();
  const QString name = QString::fromStdString(Text("MainWindowTitle"));
  // Actions are found by their object names, which do not change with the language. A wrong name
  // yields null, so a renamed action shows up as a crash or a failed assertion, not as a wrong
  // text.
  auto item = [&](const char* action) { return c().mainWindow->findChild<QAction*>(action); };
  ASSERT_NE(item("openAboutPanel:"), nullptr);
  EXPECT_EQ(WithoutMnemonic(item("openAboutPanel:")->text()), "About " + name);
  EXPECT_EQ(WithoutMnemonic(item("terminate:")->text()), "Quit " + name);
  EXPECT_EQ(Str(WithoutMnemonic(item("performMiniaturize:")->text())),
            Text("performMiniaturizeMenuTitle"));
  EXPECT_EQ(Str(WithoutMnemonic(item("performZoom:")->text())), Text("performZoomMenuTitle"));
  EXPECT_EQ(item("terminate:")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
  std::vector<std::string> menus;
  for (QAction* top : bar->actions()) {
    menus.push_back(Str(WithoutMnemonic(top->text())));
  }
  EXPECT_THAT(menus,
              ElementsAre(Text("FileMenuTitle"), Text("WindowMenuTitle"),
                          Str(WithoutMnemonic(QString::fromStdString(Text("HelpMenuTitle"))))));
  // File holds the profiles and Quit; About is the Help menu's.
  auto names = [&](const char* menu) {
    // Lists the object names in menu order and leaves out separators, so the check covers which
    // items there are and their order but not how they are grouped.
    std::vector<std::string> items;
    for (QAction* action : c().mainWindow->findChild<QMenu*>(menu)->actions()) {
      if (!action->isSeparator()) {
        items.push_back(Str(action->objectName()));
      }
    }
    return items;
  };
  EXPECT_THAT(names("fileMenu"), ElementsAre("saveSettings:", "applySettings:", "terminate:"));
  EXPECT_THAT(names("helpMenu"), ElementsAre("openAboutPanel:"));
}

TEST_F(MainWindowTest, AboutShowsTheNameIconVersionAndLicence) {
  Load();
  AlertAnswerer alerts;
  QString title;
  bool hasIcon = false;
  // The box is read while it is open, because it may no longer exist once trigger() has returned.
  alerts.onAlert = [&](QMessageBox& box) {
    title = box.windowTitle();
    hasIcon = !box.iconPixmap().isNull();
  };
  log.lines.clear();
  c().mainWindow->findChild<QAction*>("openAboutPanel:")->trigger();
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_THAT(log.lines, ElementsAre("Action:openAboutPanel"));
  EXPECT_EQ(Str(title), "About " + Text("MainWindowTitle"));
  EXPECT_THAT(alerts.texts[0], StartsWith("<h3>" + Text("MainWindowTitle") + "</h3>"));
  EXPECT_THAT(
      alerts.texts[0],
      HasSubstr(
          Str(QString::fromStdString(Text("AboutVersion")).arg(QStringLiteral(LX4170_VERSION)))));
  EXPECT_THAT(alerts.texts[0], HasSubstr(Text("AboutLicence")));
  EXPECT_TRUE(hasIcon);
}

// The icon is loaded once a window has been drawn; windows take it from the application.
TEST(ApplicationIconTest, IsSetOnceTheFirstWindowIsDrawn) {
  // The icon belongs to the whole process and may be left over from an earlier test, so it is
  // cleared first. Otherwise the check for a null icon below could fail for no reason of its own.
  QApplication::setWindowIcon(QIcon());
  Kriv_Application application;
  QWidget window;
  // Neither creating the application object nor creating a widget may load the icon; only drawing
  // does.
  EXPECT_TRUE(QApplication::windowIcon().isNull());
  window.show();
  // show() merely schedules the drawing, so the test runs the event loop until the icon appears,
  // for five seconds at most.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); }, 5000));
  // The widget was given no icon of its own. Qt then falls back on the application's, which is how
  // every window gets it.
  EXPECT_FALSE(window.windowIcon().isNull());
}

TEST(QtTranslationsTest, QtsOwnDialogsAndShortcutsSpeakTheLanguageOfTheStringsTable) {
  // Keeps the default locale as it stood, to be put back after the German part, so that later
  // checks and tests do not run under another one.
  const QLocale before;
  {
    // Owned by the inner block. A QTranslator removes itself from the application when destroyed,
    // so the German texts are gone before the English part starts.
    const std::unique_ptr<QTranslator> german = InstallQtTranslations("de");
    ASSERT_NE(german, nullptr) << "qtbase_de.qm (qt6-translations-l10n) not found";
    QFileDialog dialog;
    // Qt's own dialog is built from widgets that can be looked up. A native dialog would offer no
    // label or buttons to read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    EXPECT_EQ(Str(dialog.findChild<QLabel*>("lookInLabel")->text()), "Suchen in:");
    std::vector<std::string> buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
      buttons.push_back(Str(button->text()));
    }
    // Only a superset is asked for, because the dialog may contain further push buttons.
    EXPECT_THAT(buttons, ::testing::IsSupersetOf({"&Öffnen", "Abbrechen"}));
    // NativeText is the form shown to the user, in which the modifier names are translated as
    // well.
    EXPECT_EQ(Str(QKeySequence(QStringLiteral("Ctrl+Q")).toString(QKeySequence::NativeText)),
              "Strg+Q");
  }
  QLocale::setDefault(before);
  EXPECT_EQ(InstallQtTranslations("en"), nullptr);  // Qt's own texts are English
  EXPECT_EQ(QKeySequence(QStringLiteral("Ctrl+Q")).toString(QKeySequence::NativeText), "Ctrl+Q");
}

TEST_F(MainWindowTest, ReadOnlyFieldsHaveTheWindowsBackgroundNotAnEditableFieldsOne) {
  Load();
  for (const QLineEdit* field :
       {c().ui->printerNameText, c().ui->powerCurrentValue, c().ui->halfcutCurrentValue}) {
    EXPECT_TRUE(field->isReadOnly());
    // A line edit paints its background with the Base colour, so making it equal to the Window
    // colour lets the field blend into the window.
    EXPECT_EQ(field->palette().color(QPalette::Base), field->palette().color(QPalette::Window))
        << Str(field->objectName());
  }
}

// ---------------------------------------------------------------------------------------
// Daily use: keyboard, accessible names, layout

TEST_F(MainWindowTest, ReturnOnTheFocusedButtonRunsItsCommand) {
  Start();
  log.lines.clear();
  // Qt makes push buttons react to Return by themselves only inside a QDialog. In a main window
  // this cannot be taken for granted, hence the test.
  c().ui->currentButton->setFocus();
  QTest::keyClick(c().ui->currentButton, Qt::Key_Return);
  EXPECT_TRUE(Logged("Action:currentButton"));
}

TEST_F(MainWindowTest, TabMovesThroughEachBoxInReadingOrder) {
  Load();
  // The focus chain also holds widgets that Tab skips, which is why the read-only value fields
  // appear in it. Calls to nextInFocusChain therefore show the order, not the actual stops.
  EXPECT_EQ(c().ui->powerCurrentValue->nextInFocusChain(), c().ui->powerSettingsPopUp);
  EXPECT_EQ(c().ui->powerSettingsPopUp->nextInFocusChain(), c().ui->powerApplyButton);
  EXPECT_EQ(c().ui->powerApplyButton->nextInFocusChain(), c().ui->commandCurrentValue);
  EXPECT_EQ(c().ui->lengthApplyButton->nextInFocusChain(), c().ui->lengthPrintButton);
  EXPECT_EQ(c().ui->calibrationResetButton->nextInFocusChain(), c().ui->currentButton);
  EXPECT_EQ(c().ui->currentButton->nextInFocusChain(), c().ui->exitButton);
}

TEST_F(MainWindowTest, EveryControlHasAnAccessibleName) {
  Load();
  std::set<std::string> names;
  for (QWidget* widget : c().mainWindow->centralWidget()->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QPushButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                         qobject_cast<QLineEdit*>(widget) || qobject_cast<QLabel*>(widget) ||
                         qobject_cast<QGroupBox*>(widget) || qobject_cast<QTabWidget*>(widget);
    // A combo box may have child widgets that Qt creates itself. They are not controls of this
    // window's design and need no name.
    if (!control || widget->parent()->inherits("QComboBox")) {
      continue;
    }
    EXPECT_FALSE(widget->accessibleName().isEmpty()) << Str(widget->objectName());
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
        qobject_cast<QComboBox*>(widget)) {
      // insert() reports false when the name is already there. Only buttons, fields and lists must
      // differ from one another; labels and group boxes need a name but may share it.
      EXPECT_TRUE(names.insert(Str(widget->accessibleName())).second)
          << "two controls share " << Str(widget->accessibleName());
    }
  }
}

// Every text fits its control: no button, label or box title is cut.
void ExpectEverythingFits(QMainWindow& window, QTabWidget& tabs) {
  window.show();
  for (int tab = 0; tab < tabs.count(); ++tab) {
    tabs.setCurrentIndex(tab);
    // A newly chosen page gets its final geometry only when its events are handled. Measuring
    // before that would compare stale widths.
    QCoreApplication::processEvents();
    for (QWidget* widget : tabs.widget(tab)->findChildren<QWidget*>()) {
      if (!widget->isVisible()) {
        continue;
      }
      // The minimum size hint follows from the text and the font, so a control narrower than that
      // would cut its text.
      EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << Str(widget->objectName());
    }
  }
  // An upper bound for the whole window, so a long translation cannot pass by simply making the
  // window wider without limit.
  EXPECT_LE(window.width(), 1000);
  EXPECT_LE(window.height(), 800);
}

// The mnemonic letter of a text ("Re&set" -> 's'), or 0 without one.
QChar Mnemonic(const QString& text) {
  // Letters are folded to lower case, so "&File" and "O&ff" count as the same letter. A marker at
  // the very end has no letter after it and gives the null character.
  const qsizetype at = text.indexOf(u'&');
  return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

TEST_F(MainWindowTest, MnemonicsAreOnEveryMenuButtonAndLabelUniqueWithinEachTab) {
  for (const std::string& language : AvailableLanguages()) {
    Translations translations(language);
    CatalogueStringsTable strings(translations);
    // Discards what the previous round loaded, so that the window is built anew with this
    // language's table.
    interface.reset();
    Load(nullptr, &strings);
    QMainWindow& window = *c().mainWindow;
    QTabWidget& tabs = *c().ui->settingSelectTab;
    // These texts are reachable whichever tab is open, so their letters must differ from those of
    // every page.
    std::vector<QString> shared;
    for (QAction* top : window.menuBar()->actions()) {
      shared.push_back(top->text());
    }
    shared.insert(shared.end(), {c().ui->printerText->text(), c().ui->currentButton->text(),
                                 c().ui->exitButton->text(), tabs.tabText(0), tabs.tabText(1)});
    for (int page = 0; page < tabs.count(); ++page) {
      // Each page starts from a fresh copy of the shared texts. Two pages are never shown together
      // and may use the same letter.
      std::vector<QString> texts = shared;
      for (const QAbstractButton* button : tabs.widget(page)->findChildren<QAbstractButton*>()) {
        texts.push_back(button->text());
      }
      for (const QLabel* label : tabs.widget(page)->findChildren<QLabel*>()) {
        // A label of a read-only field has none: the field takes no keyboard focus.
        const auto* field = qobject_cast<const QLineEdit*>(label->buddy());
        // The cast gives null both for a label without a buddy and for one whose buddy is a list,
        // so those labels must have a letter. Only labels of read-only fields are exempt.
        if (field == nullptr || !field->isReadOnly()) {
          texts.push_back(label->text());
        }
      }
      QString letters;
      for (const QString& text : texts) {
        const QChar letter = Mnemonic(text);
        // Reported here and skipped, so that a missing letter counts once and is not also taken as
        // a clash between two texts that both lack one.
        if (letter.isNull()) {
          ADD_FAILURE() << language << ": no mnemonic on " << Str(text);
          continue;
        }
        EXPECT_FALSE(letters.contains(letter))
            << language << ": the letter of " << Str(text) << " is another text's";
        letters += letter;
      }
    }
    // An open menu takes the letters for itself, so its items need to differ only among themselves
    // and may repeat a letter used in the window.
    for (QAction* top : window.menuBar()->actions()) {
      QString letters;
      for (const QAction* item : top->menu()->actions()) {
        if (!item->isSeparator()) {
          const QChar letter = Mnemonic(item->text());
          EXPECT_FALSE(letter.isNull() || letters.contains(letter))
              << language << ": " << Str(item->text());
          letters += letter;
        }
      }
    }
    // The read-only fields are not Tab stops.
    for (const QLineEdit* field : window.findChildren<QLineEdit*>()) {
      if (field->isReadOnly()) {
        // The policy is a set of flags, so the Tab bit is tested alone; a field may still take
        // focus by mouse, for example to copy its text.
        EXPECT_EQ(field->focusPolicy() & Qt::TabFocus, 0) << Str(field->objectName());
      }
    }
  }
}

TEST_F(MainWindowTest, AltFOpensTheFileMenu) {
  Start();
  QMainWindow& window = *c().mainWindow;
  window.activateWindow();
  // Shortcuts are handled only in the active window, so the key press has to wait until activation
  // has taken effect.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* fileMenu = window.findChild<QMenu*>(QStringLiteral("fileMenu"));
  ASSERT_NE(fileMenu, nullptr);
  QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([fileMenu] { return fileMenu->isVisible(); }, 5000));
  // An open popup would go on taking the keyboard and mouse input, so it is closed before the test
  // ends.
  fileMenu->close();
}

TEST_F(MainWindowTest, TheLayoutFitsItsTextsInEnglish) {
  Start();
  ExpectEverythingFits(*c().mainWindow, *c().ui->settingSelectTab);
}

TEST_F(MainWindowTest, TheLayoutFitsItsTextsInEveryLanguage) {
  for (const std::string& language : AvailableLanguages()) {
    SCOPED_TRACE(language);
    Translations translations(language);
    // Makes sure that the round really has this language's texts. Otherwise the layout could pass
    // while another language was being measured.
    ASSERT_EQ(translations.language(), language);
    CatalogueStringsTable strings(translations);
    interface.reset();
    Load(nullptr, &strings);
    // Ties the window to the table handed to Load(): the button must show this language's text
    // before its layout is worth measuring.
    EXPECT_EQ(
        Str(WithoutMnemonic(c().ui->exitButton->text())),
        Str(WithoutMnemonic(QString::fromStdString(strings.localizedString("ExitButtonTitle")))));
    // The controller's launch step runs as well, so the window is measured in the state after it
    // and not merely after loading.
    c().applicationDidFinishLaunching();
    ExpectEverythingFits(*c().mainWindow, *c().ui->settingSelectTab);
  }
}

}  // namespace
}  // namespace lx4170
