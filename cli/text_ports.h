#pragma once

// Text implementations of the settings service's ports for the command-line tool.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "settings/memory_ports.h"
#include "settings/ports.h"

namespace lx4170 {

// A progress bar drawn on one line of a terminal, redrawn in place; drawn only when
// enabled (the tool enables it when standard error is a terminal).
class TerminalProgress final : public ProgressReporter {
 public:
  TerminalProgress(std::FILE* out, bool enabled) : out_(out), enabled_(enabled) {}
  ~TerminalProgress() override { Clear(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void setProgressBarValue(double value) override;
  // Erases the bar, so that a message can take its line.
  void Clear();

 private:
  std::FILE* out_;
  bool enabled_;
  bool shown_ = false;
};

struct RaisedAlert {
  std::string key;
  std::int32_t code = 0;
  std::string title;
};

// Alerts as one line each on `out`: the alert's title, which is the localized text
// followed by the code; with `strings`, an alert whose exchange was refused for want of
// permission or because another program holds the printer gets a second line that says
// so. Every alert is also kept, in order, for the JSON output.
class TextAlertPresenter final : public AlertPresenter {
 public:
  TextAlertPresenter(std::FILE* out, TerminalProgress& progress,
                     const StringsTable* strings = nullptr)
      : out_(out), progress_(progress), strings_(strings) {}

  void runAlert(std::string_view key, std::int32_t code, std::string_view title,
                std::string_view button) override;

  const std::vector<RaisedAlert>& alerts() const { return alerts_; }

 private:
  std::FILE* out_;
  TerminalProgress& progress_;
  const StringsTable* strings_;
  std::vector<RaisedAlert> alerts_;
};

}  // namespace lx4170
