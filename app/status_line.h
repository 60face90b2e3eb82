// SPDX-License-Identifier: MIT

#pragma once

// The main window's status line: what the window talks to, in words, for the eye and
// for assistive technology.

#include <QLabel>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>

#include "settings/ports.h"
#include "usb/usb.h"

class QStatusBar;

namespace lx4170 {

// How things stand with the printer the window talks to.
enum class PrinterLink {
  kReading,    // the settings are being read (start-up)
  kArrived,    // a printer has been connected; its settings are being read
  kConnected,  // the last exchange reached it
  kAbsent,     // no printer of the model to be found
  kNoAccess,   // found, but this user may not open it
  kBusy,       // found, but another program holds it
  kNoAnswer,   // found, but the exchange did not complete
  kRunning,    // a command runs; `running` says which
  kStopped,    // the last command was stopped before it ended
  kLeft,       // the printer the window talks to was unplugged; others may be there
  kUnusable,   // the host cannot be used; `problem` says why
  kPrinted,    // the test pattern of `setting` was sent
};

// What the status line is made from.
struct StatusFacts {
  PrinterLink link = PrinterLink::kReading;
  // The serial number of the printer talked to, when it is known (for a virtual
  // printer: when it is one of several).
  std::optional<std::string> serial;
  // The state file of the virtual printer, when one stands in for the printer on USB.
  std::optional<std::string> virtualFile;
  // Whether connecting a printer is noticed without the user's asking.
  bool hotplug = true;
  // The choice of printers beside the line names the printer: the line does not.
  bool inChoice = false;
  // What runs (kRunning), and what makes the host unusable (kUnusable).
  std::string running;
  std::string problem;
  // kStopped: the setting whose new value was sent but not read back, or empty; and
  // whether a current-value field shows "Unknown".
  std::string sentSetting;
  bool unknownShown = false;
  // kPrinted: the setting whose test pattern was sent.
  std::string setting;
};

// The link after an exchange that ended with `result` and the operating system's
// `osError`; none for a result of an operation that sent nothing.
std::optional<PrinterLink> LinkAfter(UsbResult result, std::int32_t osError);

QString StatusText(const StringsTable& strings, const StatusFacts& facts);

// A label in the window's status bar whose accessible name is the text it shows, so
// that a change is announced as the name of the status line changing.
//
// The bar keeps one height, two lines of text, whatever it shows, so that the window
// does not grow or shrink as the state changes. A text that needs more lines at the
// label's width is wrapped into two and the second ends in "…"; the whole text is then
// the tooltip and the accessible description, so nothing is cut off unseen.
class StatusLine {
 public:
  static constexpr int kLines = 2;

  StatusLine(QStatusBar& bar, const QString& description);
  ~StatusLine();
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;
  // `toolTip`: what the text leaves out, such as the folder of a state file.
  void show(const QString& text, const QString& toolTip = QString());
  // The whole text, as the accessible name says it.
  const QString& text() const { return text_; }
  // Whether the label shows less than the whole text.
  bool elided() const { return elided_; }
  const QLabel& label() const { return *label_; }

 private:
  // Lays the text out for the label's present width.
  void fit();

  QLabel* label_;  // owned by the status bar
  QPointer<QLabel> label_alive_;
  QString description_;
  QString text_;
  QString tool_tip_;
  bool elided_ = false;
};

}  // namespace lx4170
