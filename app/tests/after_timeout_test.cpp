// SPDX-License-Identifier: MIT

// The window started right after lx4170ctl, in a process of its own, gave up on a late
// reply of the same virtual printer: lx4170ctl leaves what it owes in the record every
// process of this user keeps in $XDG_RUNTIME_DIR, and the reply itself still comes,
// ahead of the window's first read. That read must show the printer's values.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/tests/gui_fixture.h"
#include "platform/trace.h"
#include "virtual/printer_state.h"

namespace lx4170 {
namespace {

struct Outcome {
  int exitCode = -1;
  std::string output;
};

// lx4170ctl ARGUMENTS against the virtual printer `state`, with this process's runtime
// folder; a run that does not end within a minute fails the test.
Outcome RunCtl(const std::filesystem::path& state, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LX4170_VIRTUAL_PRINTER"), QString::fromStdString(state));
  environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
  environment.remove(QStringLiteral("LX4170_TRACE"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(LX4170CTL_PROGRAM), arguments);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "lx4170ctl did not end within 60 s";
    return {};
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return {process.exitCode(), process.readAllStandardOutput().toStdString()};
}

class AfterTimeoutTest : public testing::GuiTest {
 protected:
  // The record's folder of a desktop session, the same for lx4170ctl and the window.
  AfterTimeoutTest() : had_runtime_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    previous_runtime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
  }
  ~AfterTimeoutTest() override {
    interface.reset();
    if (had_runtime_) {
      qputenv("XDG_RUNTIME_DIR", previous_runtime_);
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
  }

  std::array<std::string, 5> Fields() {
    return {c().ui->powerCurrentValue->text().toStdString(),
            c().ui->commandCurrentValue->text().toStdString(),
            c().ui->lengthCurrentValue->text().toStdString(),
            c().ui->fullcutCurrentValue->text().toStdString(),
            c().ui->halfcutCurrentValue->text().toStdString()};
  }

 private:
  QTemporaryDir runtime_;  // 0700, as a session's runtime folder
  bool had_runtime_;
  QByteArray previous_runtime_;
};

TEST_F(AfterTimeoutTest, TheWindowsFirstReadShowsThePrintersValues) {
  // The power is ON and the command mode's value 0: a command-mode reply taken for the
  // power would show OFF.
  PrinterState state;
  state.settings.power = 1;
  state.settings.command_mode = 0;
  state.settings.length = 4;
  state.settings.full_cut = 7;
  state.settings.half_cut = -7;
  state.faults.reply = ReplyFault::kLate;
  state.faults.late_ms = 5600;
  state.faults.reply_once = true;
  files.Save(state);

  const Outcome first = RunCtl(files.state(), {"get", "command-mode", "--json"});
  EXPECT_EQ(first.exitCode, 1);
  EXPECT_NE(first.output.find("\"command-mode\":null"), std::string::npos) << first.output;

  // The printer still sends the reply it held, its value byte 0 as the command mode's,
  // just ahead of the window's first reply, after what the window drains at its start.
  state.faults = {};
  state.faults.left_reply = true;
  files.Save(state);
  RecordingTraceSink recorded;
  const ScopedTraceSink scopedTrace(recorded);
  Start();
  EXPECT_EQ(Fields(), (std::array<std::string, 5>{"ON", "ESC/P", "+2.0%", "+0.5mm", "-0.5mm"}));
  // The window knew what the other process owed, and met the reply it held.
  EXPECT_NE(recorded.text.find("open_pipes recorded owed 32"), std::string::npos) << recorded.text;
  EXPECT_NE(recorded.text.find("DrainPipe = 0x0 = 0, discarded 32"), std::string::npos)
      << recorded.text;
}

}  // namespace
}  // namespace lx4170
