// SPDX-License-Identifier: MIT

#pragma once

// The progress panel shown while a command talks to the printer: a window title, one
// line of message and a bar from 0 to 100.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "settings/ports.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lx4170 {

class Kriv_Progress final : public ProgressReporter {
 public:
  // The one panel of the process, made (and its interface file "Progress" loaded) on the
  // first call, which also fixes the strings table it looks its texts up in; that table
  // must outlive the panel.
  static std::shared_ptr<Kriv_Progress> sharedKriv_Progress(const StringsTable& strings);
  // Lets the shared slot go. The panel's widgets must go before the QApplication does,
  // so the owner of the QApplication calls this at the end of the process.
  static void releaseShared();

  explicit Kriv_Progress(const StringsTable& strings);  // init
  ~Kriv_Progress() override;
  Kriv_Progress(const Kriv_Progress&) = delete;
  Kriv_Progress& operator=(const Kriv_Progress&) = delete;

  // Shows the panel with the texts of the two keys (an absent key gives an empty text),
  // centred, with the bar at 10.
  void openPanel(std::optional<std::string_view> messageKey,
                 std::optional<std::string_view> titleKey);
  // Moves the bar and draws it at once.
  void setProgressBarValue(double value) override;
  // Hides the panel; it is shown again by the next openPanel.
  void closePanel();
  // What the Cancel button (and Escape, and the window manager's close) does while the
  // panel is shown; without one the button is hidden.
  void setCancelHandler(std::function<void()> handler);
  // The window the panel belongs to: the window manager keeps the panel over it and
  // minimizes them together.
  void setOwner(QWidget* owner);

  // Controls of the interface file; they live as long as the panel.
  QDialog* progressWindow = nullptr;
  QLabel* progressMessage = nullptr;
  QProgressBar* progressBar = nullptr;
  QPushButton* cancelButton = nullptr;

 private:
  const StringsTable& strings_;
  std::unique_ptr<QDialog> window_;
  std::function<void()> cancel_;
  QPointer<QWidget> owner_;
};

}  // namespace lx4170
