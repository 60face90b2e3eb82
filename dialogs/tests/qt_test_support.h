// SPDX-License-Identifier: MIT

#pragma once

// What the GUI tests share: a QApplication on the offscreen platform made by the test
// main, the English strings table, modal alerts answered by the test, a log sink on
// standard error for death tests, and an application object that records terminate.

#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/window_support.h"
#include "platform/log.h"
#include "settings/ports.h"

namespace lx4170::testing {

// The strings table over the English catalogue, made by the test main.
const StringsTable& Strings();
std::string Text(std::string_view key);

// Presses the default button of every modal QMessageBox that comes up, keeping its text;
// `onAlert` runs first, with the box still shown.
class AlertAnswerer {
 public:
  AlertAnswerer();
  std::vector<std::string> texts;
  std::function<void(QMessageBox&)> onAlert;

 private:
  void poll();
  QTimer timer_;
};

// Stands in for the application object where the process must not end.
class RecordingApplication final : public Application {
 public:
  void terminate() override { ++terminations; }
  int terminations = 0;
};

// Writes each log line to standard error (a death test's child reports through it).
class StderrLogSink final : public LogSink {
 public:
  void Write(std::string_view line) override;
};

}  // namespace lx4170::testing
