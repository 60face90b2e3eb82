// SPDX-License-Identifier: MIT

#pragma once

// Text implementations of the settings service's ports for the command-line tool.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/memory_ports.h"
#include "settings/ports.h"
#include "usb/usb.h"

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

// An alert as the tool reports it: what it was raised with, its title (the localized
// text followed by the code), and the setting it concerns under the tool's name for it
// (none for the status request or a group's closing exchange).
struct RaisedAlert {
  std::string key;
  std::int32_t code = 0;
  std::string title;
  std::optional<std::string> setting;
  // The exchange's read ran out of its budget with no operating-system error: the
  // printer did not answer in time (the code shown is then 0).
  bool noAnswer = false;
};

// Keeps every alert, in order. The setting of an alert is the one its key names
// ("LengthSettingSetCommandError": length), otherwise the one the running operation
// concerns (Concerning), so that an alert such as "GettingGetCommandError" can be told
// apart by setting.
class RecordingAlertPresenter final : public AlertPresenter {
 public:
  explicit RecordingAlertPresenter(TerminalProgress& progress) : progress_(progress) {}

  // The transport whose last failure each alert records (noAnswer).
  void Watch(const CUsb& transport) { transport_ = &transport; }

  void runAlert(std::string_view key, std::int32_t code, std::string_view title,
                std::string_view button) override;

  // The setting the operations that follow concern; none for none.
  void Concerning(std::optional<std::string> setting) { setting_ = std::move(setting); }
  const std::vector<RaisedAlert>& alerts() const { return alerts_; }

 private:
  TerminalProgress& progress_;
  const CUsb* transport_ = nullptr;
  std::optional<std::string> setting_;
  std::vector<RaisedAlert> alerts_;
};

// The tool's name of the setting an alert key names, e.g. "full-cut" for
// "FullcutSettingMatchingError"; none for a key that names no setting.
std::optional<std::string> SettingOfAlertKey(std::string_view key);

// The lines that report `alerts`: an alert raised alike (same key, code and text) for
// several settings is one line that names them, "power, length: TEXT (code -4)"; an alert
// whose key names its setting already shows the text alone. With `strings`, an alert of
// an exchange refused for want of permission or because another program holds the
// printer is followed by a line that says so, and one whose printer did not answer in
// time says that instead of its text and code 0.
std::vector<std::string> AlertLines(const std::vector<RaisedAlert>& alerts,
                                    const StringsTable* strings);

}  // namespace lx4170
