#pragma once

// Text implementations of the settings service's ports for the command-line tool.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ports.h"

namespace lx4170 {

// A choice list held in memory, filled like the window's pop-up buttons.
class TextChoiceList final : public ChoiceList {
 public:
  explicit TextChoiceList(std::vector<std::string> titles = {}, int selected = -1);

  int numberOfItems() const override { return static_cast<int>(titles_.size()); }
  std::string itemTitleAtIndex(int index) const override;
  int indexOfSelectedItem() const override { return selected_; }
  // An index outside the list selects no entry.
  void selectItemAtIndex(int index) override;
  int indexOfItemWithTitle(std::string_view title) const override;

  const std::vector<std::string>& titles() const { return titles_; }

 private:
  std::vector<std::string> titles_;
  int selected_;
};

// A current-value field: remembers the text it was given.
class TextValueField final : public ValueField {
 public:
  void setStringValue(std::string_view text) override { text_ = text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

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
