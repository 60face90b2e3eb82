// SPDX-License-Identifier: MIT

#pragma once

// The settings service's ports on Qt widgets, and the pause that keeps the windows
// drawn while a printer exchange blocks the event loop.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/tick.h"
#include "settings/ports.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace lx4170 {

class QtChoiceList final : public ChoiceList {
 public:
  explicit QtChoiceList(QComboBox& box) : box_(box) {}
  int numberOfItems() const override;
  std::string itemTitleAtIndex(int index) const override;
  int indexOfSelectedItem() const override;
  void selectItemAtIndex(int index) override;
  int indexOfItemWithTitle(std::string_view title) const override;

 private:
  QComboBox& box_;
};

// A read-only line showing a current value, a value not read, or nothing yet.
class QtValueField final : public ValueField {
 public:
  enum class Shows { kNothing, kValue, kUnknown };
  // What the field shows, to be shown again.
  struct Shown {
    std::string text;
    Shows shows = Shows::kNothing;
  };

  explicit QtValueField(QLineEdit& field) : field_(field) {}
  void setStringValue(std::string_view text) override;
  void setUnknown(std::string_view text) override;
  Shows shows() const { return shows_; }
  Shown shown() const;
  void show(const Shown& shown);
  // How many times the service has written the field: a read that ended moves it, also
  // when the text stays the same.
  unsigned writes() const { return writes_; }

 private:
  void write(std::string_view text, Shows shows);

  QLineEdit& field_;
  unsigned writes_ = 0;
  Shows shows_ = Shows::kNothing;
};

// Modal QMessageBox alerts over the active window (or `fallbackParent`).
class QtAlertPresenter final : public AlertPresenter {
 public:
  QtAlertPresenter(const StringsTable& strings, QWidget* fallbackParent)
      : strings_(strings), fallback_parent_(fallbackParent) {}
  void runAlert(std::string_view key, std::int32_t code, std::string_view title,
                std::string_view button) override;
  // How many alerts have been raised, shown or not.
  unsigned raised() const { return raised_; }
  // What makes the printer unusable (a virtual printer's state file), or empty: when
  // there is something, the alert says it.
  void setProblem(std::function<std::string()> problem) { problem_ = std::move(problem); }

 private:
  unsigned raised_ = 0;
  std::function<std::string()> problem_;
  const StringsTable& strings_;
  QWidget* fallback_parent_;
};

// The transport's pause on the user-interface thread: hands the event loop what is
// waiting (painting, timers, the window manager's requests, user input, and libusb's
// hotplug events, whose socket notifiers run the monitor's event handling), then waits
// for the next tick. The window disables its commands while one runs, so input can only
// stop it (Exit, close, the progress panel's Cancel), never start another; a printer
// plugged in or out meanwhile is only noted, and dealt with once the command has ended.
class QtPauseHook final : public PauseHook {
 public:
  void Pause(int n) override;
};

}  // namespace lx4170
