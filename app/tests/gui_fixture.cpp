// SPDX-License-Identifier: MIT

#include "app/tests/gui_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "hosts/host_choice.h"
#include "usb/descriptors.h"
#include "virtual/state_file.h"

namespace lx4170::testing {
namespace {

// The controller as the application's delegate, with a step of the test after start-up.
class LaunchThen final : public ApplicationDelegate {
 public:
  // Both arguments are kept by reference, so the delegate and the function must outlive the run.
  LaunchThen(ApplicationDelegate& delegate, const std::function<void()>& then)
      : delegate_(delegate), then_(then) {}
  void applicationDidFinishLaunching() override {
    delegate_.applicationDidFinishLaunching();
    if (then_) {
      then_();
    }
  }
  void applicationWillTerminate() override { delegate_.applicationWillTerminate(); }

 private:
  ApplicationDelegate& delegate_;
  const std::function<void()>& then_;
};

}  // namespace

// `dir_` is declared before `state_`, so the folder exists when the path is built from it. Saving
// a default state leaves a readable file for the host even if the test saves none.
VirtualPrinterFiles::VirtualPrinterFiles()
    : state_(std::filesystem::path(dir_.path().toStdString()) / "printer.json") {
  Save(PrinterState{});
}

void VirtualPrinterFiles::Save(const PrinterState& state) const {
  // A failed ASSERT returns from Save only; the calling test runs on, marked as failed.
  ASSERT_EQ(SaveStateFile(state_, state), "");
}

PrinterState VirtualPrinterFiles::Load() const {
  const StateResult result = LoadStateFile(state_);
  EXPECT_EQ(result.error, "");
  return result.state.value_or(PrinterState{});
}

std::vector<std::string> VirtualPrinterFiles::Commands() const {
  std::vector<std::string> lines;
  std::ifstream in(WireLogPath(state_));
  for (std::string line; std::getline(in, line);) {
    // Keeps "out 1B 69 55 70 01", for example, but drops lines with another prefix and the two
    // exact opening commands. With no log file the loop never runs and the list is empty.
    if (line.starts_with("out") && line != "out 1B 40" && line != "out 1B 69 61 01") {
      lines.push_back(line);
    }
  }
  return lines;
}

void VirtualPrinterFiles::ClearWireLog() const {
  std::filesystem::remove(WireLogPath(state_));
}

QString GivenFile::fileToSaveTo(QWidget*, const FileQuestion& question) {
  saveQuestions.push_back(question.title);
  return path;
}

QString GivenFile::fileToReadFrom(QWidget*, const FileQuestion& question) {
  readQuestions.push_back(question.title);
  return path;
}

GuiTest::GuiTest() = default;

GuiTest::~GuiTest() {
  // Reset here, not left to member destruction: the scoped sinks and pause hook are declared after
  // `interface` and would go first. `hotplug` follows because the interface was given a bare
  // pointer to it.
  interface.reset();
  hotplug.reset();
}

void GuiTest::Load(Application* application, const StringsTable* strings) {
  std::vector<std::filesystem::path> stateFiles{files.state()};
  if (secondPrinter) {
    stateFiles.push_back(secondPrinter->state());
  }
  host = std::make_unique<VirtualHost>(stateFiles);
  if (watchPlugging) {
    hotplug = std::make_unique<VirtualHotplugSource>(stateFiles);
  }
  // The host and hotplug source must exist by now, since only a reference and a pointer are
  // passed. `hotplug` is null unless `watchPlugging` was set. The lambda reads `arguments` when
  // called, so a later change to it still counts.
  interface = std::make_unique<MainInterface>(ControllerEnvironment{
      .application = application != nullptr ? *application : recordingApplication,
      .host = *host,
      .strings = strings != nullptr ? *strings : Strings(),
      .arguments = [this] { return arguments; },
      .virtualPrinter = true,
      .virtualStateFiles = stateFiles,
      .hotplug = hotplug.get(),
      .hostProblem = [this] { return HostProblem(*host); },
      .printerProblem = [this](const std::string& at) { return HostProblem(*host, at); },
      .fileChoice = &chosenFile});
}

void GuiTest::Start(Application* application) {
  Load(application);
  c().applicationDidFinishLaunching();
}

void GuiTest::RunReal(const std::function<void()>& afterLaunch) {
  Kriv_Application application;
  Load(&application);
  LaunchThen delegate(c(), afterLaunch);
  application.setDelegate(&delegate);
  const int status = application.run();
  // Must come before std::exit, which would skip the destructors that delete the folders.
  files.Remove();
  if (secondPrinter) {
    secondPrinter->Remove();
  }
  std::exit(status);
}

bool GuiTest::Logged(std::string_view line) const {
  return LogIndex(line) >= 0;
}

std::unique_ptr<UsbInterface> GuiTest::HoldPrinter() {
  std::unique_ptr<UsbInterfaceIterator> iterator;
  if (host->GetMatchingServices(iterator) != kHostSuccess) {
    return nullptr;
  }
  std::unique_ptr<UsbInterface> held;
  while (iterator->Next()) {
    std::unique_ptr<UsbInterface> candidate;
    std::uint8_t cls = 0;
    std::uint8_t subclass = 0;
    if (iterator->CreateInterface(candidate) == kHostSuccess &&
        candidate->GetInterfaceClass(cls) == kHostSuccess && cls == usb_descriptor::kPrinterClass &&
        candidate->GetInterfaceSubClass(subclass) == kHostSuccess && subclass == 1) {
      // No break here, so a later match replaces an earlier one: with two matching printers, the
      // second is held.
      held = std::move(candidate);
    }
  }
  if (!held || held->USBInterfaceOpen() != kHostSuccess) {
    return nullptr;
  }
  return held;
}

int GuiTest::LogIndex(std::string_view line, int from) const {
  // A negative `from` is raised to 0 before the cast; -1 would otherwise become a huge index and
  // nothing would be found. A `from` past the end gives -1.
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < log.lines.size(); ++i) {
    if (log.lines[i] == line) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace lx4170::testing
