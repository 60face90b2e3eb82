#include "app/tests/gui_fixture.h"

#include <algorithm>
#include <fstream>

namespace lx4170::testing {

VirtualPrinterFiles::VirtualPrinterFiles()
    : state_(std::filesystem::path(dir_.path().toStdString()) / "printer.json") {
  Save(PrinterState{});
}

void VirtualPrinterFiles::Save(const PrinterState& state) const {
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
    if (line.starts_with("out") && line != "out 1B 40" && line != "out 1B 69 61 01") {
      lines.push_back(line);
    }
  }
  return lines;
}

void VirtualPrinterFiles::ClearWireLog() const {
  std::filesystem::remove(WireLogPath(state_));
}

GuiTest::GuiTest() = default;

GuiTest::~GuiTest() {
  interface.reset();
}

void GuiTest::Load(Application* application, const StringsTable* strings) {
  host = std::make_unique<VirtualHost>(files.state());
  interface = std::make_unique<MainInterface>(ControllerEnvironment{
      .application = application != nullptr ? *application : recordingApplication,
      .host = *host,
      .strings = strings != nullptr ? *strings : Strings(),
      .arguments = [this] { return arguments; },
      .virtualPrinter = true});
}

void GuiTest::Start(Application* application) {
  Load(application);
  c().applicationDidFinishLaunching();
}

bool GuiTest::Logged(std::string_view line) const {
  return LogIndex(line) >= 0;
}

int GuiTest::LogIndex(std::string_view line, int from) const {
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < log.lines.size(); ++i) {
    if (log.lines[i] == line) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace lx4170::testing
