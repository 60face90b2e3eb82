// SPDX-License-Identifier: MIT

#pragma once

// The application object as the windows see it, and small helpers the windows share.

#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace lx4170 {

// The application object as the windows see it.
class Application {
 public:
  virtual ~Application() = default;
  // Runs the delegate's will-terminate step and ends the event loop, so that the process
  // ends through the return from main. The caller returns at once and does nothing more.
  virtual void terminate() = 0;
};

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Places `window` in the middle of the available area of its screen.
void CenterOnScreen(QWidget& window);

// Draws `widget` now, without waiting for the event loop (which may be busy with a
// printer exchange).
void DisplayNow(QWidget& widget);

// A modal alert: `title` is its text (there is no message), `button` the text of its
// only button, which Return and Escape also press; `informativeText`, when not empty,
// is a second line saying how to mend the failure. Returns once it has been dismissed.
void RunModalAlert(QWidget* parent, const QString& windowTitle, const QString& title,
                   const QString& button, const QString& informativeText = QString());

}  // namespace lx4170
