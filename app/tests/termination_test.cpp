// SPDX-License-Identifier: MIT

// The ways the program ends, with the real application object: each runs the
// will-terminate step and ends the event loop, and the process ends with run()'s status
// (death tests run it in a child process).

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "app/application.h"
#include "app/tests/gui_fixture.h"

namespace lx4170 {
namespace {

using testing::StderrLogSink;

class TerminationDeathTest : public testing::GuiTest {
 protected:
  // The log goes to standard error.
  StderrLogSink stderrLog;
  ScopedLogSink scopedStderrLog{stderrLog};
  std::unique_ptr<Kriv_Application> application;

  // Runs the window, clicks `button` with a printer whose replies come 150 ms late, and
  // asks for the window to close 50 ms into that command.
  void CloseDuringCommand(QPushButton* Ui::MainWindow::*button) {
    PrinterState late;
    late.faults.reply = ReplyFault::kLate;
    late.faults.late_ms = 150;
    files.Save(PrinterState{});
    RunReal([this, &late, button] {
      files.Save(late);
      QTimer::singleShot(50, c().mainWindow, [this] { c().mainWindow->close(); });
      (c().ui.get()->*button)->click();
      std::fprintf(stderr, "the command returned\n");
    });
  }
};

TEST_F(TerminationDeathTest, TheExitButtonEndsTheProcessThroughWillTerminate) {
  EXPECT_EXIT({ RunReal([this] { c().ui->exitButton->click(); }); }, ::testing::ExitedWithCode(0),
              "Action:exitButton\napplicationWillTerminate\n");
}

TEST_F(TerminationDeathTest, ClosingTheMainWindowEndsTheProcess) {
  EXPECT_EXIT({ RunReal([this] { c().mainWindow->close(); }); }, ::testing::ExitedWithCode(0),
              "applicationWillTerminate\n");
}

TEST_F(TerminationDeathTest, TheQuitItemEndsTheProcess) {
  EXPECT_EXIT(
      { RunReal([this] { c().mainWindow->findChild<QAction*>("terminate:")->trigger(); }); },
      ::testing::ExitedWithCode(0), "applicationWillTerminate\n");
}

TEST_F(TerminationDeathTest, ACloseRequestDuringACommandEndsTheProcessOnceTheCommandIsDone) {
  EXPECT_EXIT(CloseDuringCommand(&Ui::MainWindow::currentButton), ::testing::ExitedWithCode(0),
              "Action:currentButton\n(.*\n)*Kriv_Progress:closePanel\napplicationWillTerminate\n");
}

TEST_F(TerminationDeathTest, ACommandsLastLogLineComesBeforeTheTerminationAskedForDuringIt) {
  EXPECT_EXIT(
      CloseDuringCommand(&Ui::MainWindow::lengthPrintButton), ::testing::ExitedWithCode(0),
      "Action:lengthPrintButton\n(.*\n)*Kriv_Progress:closePanel\nTestPrint:result -?[0-9]+\n"
      "applicationWillTerminate\n");
}

TEST_F(TerminationDeathTest, ExitDuringASilentPrintersStartUpReadsEndsTheProcessAtOnce) {
  PrinterState silent;
  silent.faults.reply = ReplyFault::kNone;
  files.Save(silent);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        QTimer::singleShot(2000, qApp, [this] { c().ui->exitButton->click(); });
        RunReal([] { std::fprintf(stderr, "start-up went on\n"); });
      },
      ::testing::ExitedWithCode(0),
      "Action:exitButton\nAction:stop\n(.*\n)*applicationWillTerminate\n");
  // A guard against the five silent reads running on (over 20 s), not a goal.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(TerminationDeathTest, LeavingTheEventLoopRunsWillTerminateOnce) {
  EXPECT_EXIT(
      {
        application = std::make_unique<Kriv_Application>();
        Load(application.get());
        application->setDelegate(&c());
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        const int status = application->run();
        std::fprintf(stderr, "run returned %d\n", status);
        files.Remove();  // std::exit runs no destructors
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "applicationWillTerminate\nCUsbCom:dealloc\nrun returned 0\n");
}

}  // namespace
}  // namespace lx4170
