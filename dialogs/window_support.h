// SPDX-License-Identifier: MIT

#pragma once

// Small helpers the windows share.

#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace lx4170 {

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
