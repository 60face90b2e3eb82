// SPDX-License-Identifier: MIT

#pragma once

// The whole window program wired to a virtual printer whose state lives in a temporary
// folder, as the program runs with LX4170_VIRTUAL_PRINTER set.

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/file_choice.h"
#include "app/hotplug_sources.h"
#include "app/main_interface.h"
#include "app/qt_ports.h"
#include "dialogs/tests/qt_test_support.h"
#include "platform/log.h"
#include "platform/tick.h"
#include "platform/trace.h"
#include "ui_MainWindow.h"
#include "virtual/printer_state.h"
#include "virtual/virtual_host.h"

namespace lx4170::testing {

class VirtualPrinterFiles {
 public:
  VirtualPrinterFiles();
  const std::filesystem::path& state() const { return state_; }
  void Save(const PrinterState& state) const;
  PrinterState Load() const;
  // The commands the printer received, one "out ..." line each, without the two
  // commands that every opening sends.
  std::vector<std::string> Commands() const;
  void ClearWireLog() const;
  // Removes the folder and everything in it, as the destructor does.
  void Remove() { dir_.remove(); }

 private:
  QTemporaryDir dir_;
  std::filesystem::path state_;
};

// Answers the window's questions for a file with `path` (empty: the user cancelled),
// and keeps the titles of the questions asked.
class GivenFile final : public FileChoice {
 public:
  QString fileToSaveTo(QWidget*, const FileQuestion& question) override;
  QString fileToReadFrom(QWidget*, const FileQuestion& question) override;
  QString path;
  QStringList saveQuestions;
  QStringList readQuestions;
};

class GuiTest : public ::testing::Test {
 protected:
  GuiTest();
  ~GuiTest() override;

  // Loads the main interface as the process does; `application` stands in for the
  // application object unless a real one is given.
  void Load(Application* application = nullptr, const StringsTable* strings = nullptr);
  // Loads it and runs start-up with the model name as the only argument.
  void Start(Application* application = nullptr);
  // For death tests: loads it with the real application object and runs that as the
  // program does, start-up first and `afterLaunch` once start-up has returned; the
  // process ends with the status run() returns, as main returns it, its printers'
  // folders removed (std::exit runs no destructors of the test's objects).
  [[noreturn]] void RunReal(const std::function<void()>& afterLaunch = {});
  Kriv_MainController& c() { return interface->controller(); }
  bool Logged(std::string_view line) const;
  // Position of the first log line equal to `line` at or after `from`, or -1.
  int LogIndex(std::string_view line, int from = 0) const;
  // Opens the last printer interface on the bus (the model's), as another program that
  // holds it would; empty when there is none or it cannot be opened.
  std::unique_ptr<UsbInterface> HoldPrinter();

  VirtualPrinterFiles files;
  std::unique_ptr<VirtualHost> host;
  // Set before Load: the window watches the state file for the printer being plugged
  // in and out, as the program does.
  bool watchPlugging = false;
  // Set before Load: a second virtual printer on the bus, after the first.
  std::unique_ptr<VirtualPrinterFiles> secondPrinter;
  std::unique_ptr<VirtualHotplugSource> hotplug;
  RecordingApplication recordingApplication;
  GivenFile chosenFile;
  QStringList arguments{"lx4170-settings", "Varnesk LX-4170QDW"};
  RecordingLogSink log;
  NullTraceSink trace;
  QtPauseHook pauseHook;
  std::unique_ptr<MainInterface> interface;

 private:
  ScopedLogSink scoped_log_{log};
  ScopedTraceSink scoped_trace_{trace};
  ScopedPauseHook scoped_pause_{pauseHook};
};

}  // namespace lx4170::testing
