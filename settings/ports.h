// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lx4170 {

// The small interfaces through which the settings service reaches the controls it is
// handed. The window implements them with Qt widgets, the command-line tool in text.

// A choice list (pop-up button): entries with titles, at most one selected.
class ChoiceList {
 public:
  virtual ~ChoiceList() = default;
  virtual int numberOfItems() const = 0;
  virtual std::string itemTitleAtIndex(int index) const = 0;
  // -1 when no entry is selected.
  virtual int indexOfSelectedItem() const = 0;
  // -1 selects no entry.
  virtual void selectItemAtIndex(int index) = 0;
  // -1 when no entry has this title.
  virtual int indexOfItemWithTitle(std::string_view title) const = 0;
  // The selected entry's title, or "" when none is selected.
  std::string titleOfSelectedItem() const {
    const int index = indexOfSelectedItem();
    return index < 0 ? std::string() : itemTitleAtIndex(index);
  }
};

// A current-value field.
class ValueField {
 public:
  virtual ~ValueField() = default;
  virtual void setStringValue(std::string_view text) = 0;
  // The value could not be read: `text` says so.
  virtual void setUnknown(std::string_view text) { setStringValue(text); }
};

// The progress panel as the service sees it: numbers from 0 to 100.
class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  virtual void setProgressBarValue(double value) = 0;
};

// The localized strings table: the text for a key, "" for a key it does not hold.
class StringsTable {
 public:
  virtual ~StringsTable() = default;
  virtual std::string localizedString(std::string_view key) const = 0;
  // The text of `key` in every language the table has, each once (a file written in
  // another language may hold any of them).
  virtual std::vector<std::string> textsInEveryLanguage(std::string_view key) const {
    return {localizedString(key)};
  }
};

// A modal alert: shown, and returns once the user has dismissed it. `key` and `code`
// are what the alert was raised with; `title` and `button` are the localized texts
// it shows (the message is always empty).
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  virtual void runAlert(std::string_view key, std::int32_t code, std::string_view title,
                        std::string_view button) = 0;
};

}  // namespace lx4170
