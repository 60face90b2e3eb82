// SPDX-License-Identifier: MIT

// The printer choice at start-up against a real CUPS scheduler that the test runs
// privately: its own configuration folder, a Unix socket in it, CUPS_SERVER pointing
// there, and queues made with lpadmin from a small PPD whose NickName is the queue's
// make and model.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/gui_fixture.h"
#include "dialogs/printer_select.h"

namespace lx4170 {
namespace {

using testing::AlertAnswerer;
using ::testing::ElementsAre;
using testing::Text;

// Holds the folder of a scheduler that is already running. SetUp sets it when it starts one, and
// child processes inherit it.
constexpr const char* kCupsDirVariable = "LX4170_TEST_CUPS_DIR";

// Both texts are written out unescaped: the name also becomes the PPD's file name, and the make
// and model stands between double quotes in the PPD, so neither may hold characters that break
// those places.
struct Queue {
  std::string name;
  std::string makeAndModel;
};

// True only for a normal exit with status 0 within 20 seconds. `output` is filled for any program
// that finished, even with another status, and is left as it was otherwise.
bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  process.start(program, arguments);
  // Also false when the program could not be started, so a missing tool counts as a failure.
  if (!process.waitForFinished(20000)) {
    return false;
  }
  if (output != nullptr) {
    *output = QString::fromUtf8(process.readAllStandardOutput());
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One scheduler for the test program; a death test's child process finds it through
// the environment and uses it.
class CupsServer final : public ::testing::Environment {
 public:
  void SetUp() override {
    // With the variable set, the process only takes over the folder's path. `dir_` and `cupsd_`
    // stay empty, so it neither stops the scheduler nor deletes the folder it shares.
    if (!qEnvironmentVariableIsEmpty(kCupsDirVariable)) {
      dir_path_ = qEnvironmentVariable(kCupsDirVariable);
      return;
    }
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    dir_path_ = dir_->path();
    const std::string d = dir_path_.toStdString();
    for (const char* sub : {"spool", "cache", "state", "log", "ppd"}) {
      QDir(dir_path_).mkpath(sub);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before cupsd reads it.
    std::ofstream(d + "/cupsd.conf") << "Listen " << d << "/cups.sock\n"
                                     << "LogLevel warn\nWebInterface No\nBrowsing No\n"
                                     << "DefaultAuthType None\n"
                                     << "<Location />\n  Order allow,deny\n  Allow all\n"
                                     << "</Location>\n<Policy default>\n  <Limit All>\n"
                                     << "    Order allow,deny\n    Allow all\n  </Limit>\n"
                                     << "</Policy>\n";
    // No PidFile (refused by CUPS 2.4); everything it writes stays in this folder.
    std::ofstream(d + "/cups-files.conf")
        << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nCacheDir " << d
        << "/cache\nStateDir " << d << "/state\nTempDir " << d << "/spool\nPrintcap " << d
        << "/printcap\nErrorLog " << d << "/log/error_log\nAccessLog " << d
        << "/log/access_log\nPageLog " << d << "/log/page_log\nFileDevice Yes\n";
    // Set before any CUPS tool runs: the lpstat and lpadmin processes inherit it, and without it
    // they would talk to the machine's own scheduler.
    qputenv("CUPS_SERVER", (dir_path_ + "/cups.sock").toUtf8());
    qputenv(kCupsDirVariable, dir_path_.toUtf8());
    cupsd_ = std::make_unique<QProcess>();
    // The -f option keeps cupsd in the foreground, so the QProcess stands for the scheduler itself
    // and TearDown can end it.
    cupsd_->start("/usr/sbin/cupsd",
                  {"-f", "-c", dir_path_ + "/cupsd.conf", "-s", dir_path_ + "/cups-files.conf"});
    ASSERT_TRUE(cupsd_->waitForStarted(10000)) << "cupsd could not be started";
    // A started process does not answer at once. lpstat is asked up to 200 times with 50 ms
    // between, which allows at least 10 seconds before SetUp fails.
    for (int attempt = 0; attempt < 200; ++attempt) {
      QString status;
      if (Run("lpstat", {"-r"}, &status) && status.contains("is running")) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "the private CUPS scheduler did not come up";
  }

  // Only the process that started the scheduler has `cupsd_`; the wait lets cupsd finish before
  // its folder goes.
  void TearDown() override {
    if (cupsd_) {
      cupsd_->terminate();
      cupsd_->waitForFinished(10000);
    }
  }

  // Replaces every queue of the scheduler by `queues`.
  void SetQueues(const std::vector<Queue>& queues) {
    QString names;
    Run("lpstat", {"-e"}, &names);
    // lpstat -e prints one name per line. Skipping empty parts drops the piece after the last
    // newline, so lpadmin is not called with an empty name.
    for (const QString& name : names.split('\n', Qt::SkipEmptyParts)) {
      ASSERT_TRUE(Run("lpadmin", {"-x", name.trimmed()}));
    }
    for (const Queue& queue : queues) {
      const QString ppd = dir_path_ + "/" + QString::fromStdString(queue.name) + ".ppd";
      // A minimal PPD with a single page size; only the NickName differs between queues. It too is
      // closed before lpadmin reads it.
      std::ofstream(ppd.toStdString())
          << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
          << "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
          << "*PCFileName: \"TEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
          << "*ModelName: \"Test model\"\n*ShortNickName: \"Test\"\n"
          << "*NickName: \"" << queue.makeAndModel << "\"\n"
          << "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
          << "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
          << "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Label\n"
          << "*PageSize Label/Label: \"<</PageSize[72 72]>>setpagedevice\"\n"
          << "*CloseUI: *PageSize\n*DefaultImageableArea: Label\n"
          << "*ImageableArea Label/Label: \"0 0 72 72\"\n*DefaultPaperDimension: Label\n"
          << "*PaperDimension Label/Label: \"72 72\"\n";
      // After -p, -E enables the queue and lets it accept jobs. The device discards all output,
      // and cups-files.conf has to allow such file devices with "FileDevice Yes".
      ASSERT_TRUE(Run("lpadmin", {"-p", QString::fromStdString(queue.name), "-E", "-v",
                                  "file:/dev/null", "-P", ppd}))
          << queue.name;
    }
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString dir_path_;
  std::unique_ptr<QProcess> cupsd_;
};

// Registered during static initialisation, so before the tests run. GoogleTest owns the object;
// the pointer is only for calling SetQueues and must not be deleted.
CupsServer* const cups =
    static_cast<CupsServer*>(::testing::AddGlobalTestEnvironment(new CupsServer));

// Matches in no part of the model's name.
const Queue kOther{"Office", "Orvald TP-20"};
// Only the beginning of the model's name, which is not enough for a match.
const Queue kShort{"Short", "Varnesk LX-4170"};
const Queue kFirst{"Label_A", "Varnesk LX-4170QDW"};
// Differs from kFirst in case alone and still counts as the model.
const Queue kLower{"Label_B", "varnesk lx-4170qdw"};
// Text after the model's name does not prevent a match.
const Queue kLonger{"Label_C", "Varnesk LX-4170QDW, driver 2.1"};

// Runs `step` on the selection dialog once it is shown modally.
void WhenTheDialogShows(std::function<void(QDialog&)> step) {
  // Start-up blocks inside the dialog's own event loop, so the step has to come from a timer that
  // fires within it. That is why this is called before Start or RunReal.
  auto* poll = new QTimer(qApp);  // owned by the application; deleted below
  QObject::connect(poll, &QTimer::timeout, poll, [poll, step = std::move(step)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Any other modal window, such as an alert, is passed over and the polling goes on.
    if (dialog != nullptr && dialog->objectName() == "printerSelectWindow" && dialog->isVisible()) {
      // Stopped first, so that the step runs once even if it lets events through. The timer is
      // deleted later because this code runs in its own signal and `step` lives in that
      // connection.
      poll->stop();
      poll->deleteLater();
      step(*dialog);
    }
  });
  poll->start(5);
}

std::vector<std::string> Entries(QDialog& dialog) {
  std::vector<std::string> entries;
  auto* popup = dialog.findChild<QComboBox*>("popup");
  for (int i = 0; i < popup->count(); ++i) {
    entries.push_back(popup->itemText(i).toStdString());
  }
  return entries;
}

class PrinterChoiceTest : public testing::GuiTest {
 protected:
  // Only the program's name and no printer, so start-up has to look for one itself.
  PrinterChoiceTest() { arguments = {"lx4170-settings"}; }
  std::string PrinterName() { return c().ui->printerNameText->text().toStdString(); }
};

TEST_F(PrinterChoiceTest, TheListHoldsTheQueuesOfTheModelInTheSchedulersOrder) {
  // Added as Label_C, Short, Label_A, Label_B but expected as Label_A, Label_B, Label_C: the order
  // of adding does not count.
  cups->SetQueues({kOther, kLonger, kShort, kFirst, kLower});
  Kriv_PrinterSelect dialog(testing::Strings(), recordingApplication);
  EXPECT_THAT(dialog.getPrinterList(), ElementsAre("Label_A", "Label_B", "Label_C"));
  // The type of a queue that is left out is logged as well.
  EXPECT_TRUE(Logged("type:Orvald TP-20"));
}

TEST_F(PrinterChoiceTest, OneQueueOfTheModelIsTakenWithoutADialog) {
  cups->SetQueues({kOther, kLower, kShort});
  AlertAnswerer alerts;
  Start();
  EXPECT_EQ(PrinterName(), "Label_B");
  EXPECT_TRUE(Logged("selectPrinter:Label_B"));
  EXPECT_TRUE(c().mainWindow->isVisible());
  EXPECT_THAT(alerts.texts, ::testing::IsEmpty());
  EXPECT_EQ(recordingApplication.terminations, 0);
}

TEST_F(PrinterChoiceTest, TwoQueuesAreOfferedWithTheFirstPreselected) {
  cups->SetQueues({kFirst, kOther, kLonger});
  std::vector<std::string> entries;
  std::string preselected;
  // The values are copied out while the dialog is open and compared after Start has returned.
  WhenTheDialogShows([&](QDialog& dialog) {
    entries = Entries(dialog);
    preselected = dialog.findChild<QComboBox*>("popup")->currentText().toStdString();
    dialog.findChild<QPushButton*>("okButton")->click();
  });
  Start();
  EXPECT_THAT(entries, ElementsAre("Label_A", "Label_C"));
  EXPECT_EQ(preselected, "Label_A");
  EXPECT_EQ(PrinterName(), "Label_A");
  EXPECT_TRUE(Logged("Kriv_PrinterSelect:okButton"));
}

TEST_F(PrinterChoiceTest, TheEntryChosenBeforeOkIsThePrinter) {
  cups->SetQueues({kFirst, kLower});
  WhenTheDialogShows([](QDialog& dialog) {
    auto* popup = dialog.findChild<QComboBox*>("popup");
    popup->setFocus();
    QTest::keyClick(popup, Qt::Key_Down);  // a user's change: the list's action fires
    QTest::keyClick(dialog.findChild<QPushButton*>("okButton"), Qt::Key_Return);
  });
  Start();
  EXPECT_EQ(PrinterName(), "Label_B");
  EXPECT_TRUE(Logged("Kriv_PrinterSelect:popup[Label_B]"));
}

// EXPECT_EXIT compares its pattern with the child's standard error, so the log has to go there to
// be checked.
class PrinterChoiceDeathTest : public PrinterChoiceTest {
 protected:
  // The log goes to standard error.
  testing::StderrLogSink stderrLog;
  // Declared after the sink it refers to, so it is destroyed before it.
  ScopedLogSink scopedStderrLog{stderrLog};
};

TEST_F(PrinterChoiceDeathTest, NoQueueOfTheModelIsReportedAndEndsTheApplication) {
  // Once with no queue at all, once with queues of which none matches.
  for (const std::vector<Queue>& queues : {std::vector<Queue>{}, {kOther, kShort}}) {
    cups->SetQueues(queues);
    EXPECT_EXIT(
        {
          AlertAnswerer alerts;
          alerts.onAlert = [](QMessageBox& box) {
            // The parent cannot see the child's message box, so its texts go to standard error. In
            // the pattern the termination follows them directly; "start-up went on" in between
            // would fail the test.
            std::fprintf(stderr, "alert: %s\nhow to go on: %s\n", box.text().toStdString().c_str(),
                         box.informativeText().toStdString().c_str());
          };
          RunReal([] { std::fprintf(stderr, "start-up went on\n"); });
        },
        ::testing::ExitedWithCode(0),
        "Kriv_PrinterSelect:openPrinterSelect\n(.*\n)*alert: No Varnesk LX-4170QDW printer"
        "[^\n]*\nhow to go on: [^\n]*lx4170-settings \"Varnesk LX-4170QDW\"\n"
        "applicationWillTerminate\n");
  }
}

// The second entry is chosen before Cancel to show that a choice is not taken over. The pattern's
// three lines must follow each other directly, which leaves no room for a selected printer in the
// log.
TEST_F(PrinterChoiceDeathTest, CancelEndsTheApplicationWithoutAName) {
  cups->SetQueues({kFirst, kLower});
  EXPECT_EXIT(
      {
        WhenTheDialogShows([](QDialog& dialog) {
          dialog.findChild<QComboBox*>("popup")->setCurrentIndex(1);
          dialog.findChild<QPushButton*>("cancelButton")->click();
        });
        RunReal([] { std::fprintf(stderr, "start-up went on\n"); });
      },
      ::testing::ExitedWithCode(0),
      "Kriv_PrinterSelect:cancelButton\nKriv_PrinterSelect:closePrinterSelect\n"
      "applicationWillTerminate\n");
}

// The key has to log the same cancelButton line as a click; other lines may come before the
// termination here.
TEST_F(PrinterChoiceDeathTest, EscapeIsCancel) {
  cups->SetQueues({kFirst, kLower});
  EXPECT_EXIT(
      {
        WhenTheDialogShows([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        RunReal([] { std::fprintf(stderr, "start-up went on\n"); });
      },
      ::testing::ExitedWithCode(0),
      "Kriv_PrinterSelect:cancelButton\n(.*\n)*applicationWillTerminate\n");
}

}  // namespace
}  // namespace lx4170
