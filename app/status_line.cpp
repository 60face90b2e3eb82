// SPDX-License-Identifier: MIT

#include "app/status_line.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <functional>
#include <memory>

#include "dialogs/window_support.h"
#include "usb/host.h"

namespace lx4170 {
namespace {

// The status line's texts; those with %1 take the printer's description.
constexpr std::string_view kVirtualKey = "StatusVirtual";
constexpr std::string_view kVirtualSerialKey = "StatusVirtualSerial";
constexpr std::string_view kOnUsbKey = "StatusOnUsb";
constexpr std::string_view kOnUsbNoSerialKey = "StatusOnUsbNoSerial";
constexpr std::string_view kReadingKey = "StatusReading";
constexpr std::string_view kArrivedKey = "StatusArrived";
constexpr std::string_view kVirtualUnpluggedKey = "StatusVirtualUnplugged";
constexpr std::string_view kNoPrinterKey = "StatusNoPrinter";
constexpr std::string_view kNoPrinterNoHotplugKey = "StatusNoPrinterNoHotplug";
constexpr std::string_view kNoAccessKey = "StatusNoAccess";
constexpr std::string_view kBusyKey = "StatusBusy";
constexpr std::string_view kNoAnswerKey = "StatusNoAnswer";
constexpr std::string_view kChosenKey = "StatusChosen";
constexpr std::string_view kChosenConnectedKey = "StatusChosenConnected";
constexpr std::string_view kRunningKey = "StatusRunning";
constexpr std::string_view kStoppedKey = "StatusStopped";
constexpr std::string_view kStoppedShownKey = "StatusStoppedShown";
constexpr std::string_view kStoppedSentKey = "StatusStoppedSent";
constexpr std::string_view kPrintedKey = "StatusTestPrinted";
constexpr std::string_view kUnpluggedKey = "StatusUnplugged";
constexpr std::string_view kUnusableKey = "CliVirtualStateUnusable";

QString Localized(const StringsTable& strings, std::string_view key) {
  return ToQString(strings.localizedString(key));
}

// The printer itself: the virtual printer's state file, or the model on USB with its
// serial number when it is known.
QString Subject(const StringsTable& strings, const StatusFacts& facts) {
  // The choice beside the line already names the printer. After kLeft the chosen printer is gone,
  // so the line has to name it in full.
  if (facts.inChoice && facts.link != PrinterLink::kLeft) {
    return Localized(strings, kChosenKey);
  }
  if (facts.virtualFile && facts.serial && !facts.serial->empty()) {
    // Both values go in with one call to arg. With two chained calls, a "%2" inside the file's
    // name would be filled with the serial number.
    return Localized(strings, kVirtualSerialKey)
        .arg(ToQString(*facts.virtualFile), ToQString(*facts.serial));
  }
  if (facts.virtualFile) {
    return Localized(strings, kVirtualKey).arg(ToQString(*facts.virtualFile));
  }
  if (facts.serial && !facts.serial->empty()) {
    return Localized(strings, kOnUsbKey).arg(ToQString(*facts.serial));
  }
  return Localized(strings, kOnUsbNoSerialKey);
}

}  // namespace

// Goes from the system's error to the exchange's result, and the first match decides. A failure
// that matches nothing more exact ends as kNoAnswer.
std::optional<PrinterLink> LinkAfter(UsbResult result, std::int32_t osError) {
  if (result == kUsbSuccess) {
    return PrinterLink::kConnected;
  }
  if (result > kUsbFirstWriteFailed) {
    return std::nullopt;  // nothing was sent
  }
  if (osError == host_error::kInterrupted) {
    return PrinterLink::kStopped;
  }
  if (osError == host_error::kAccess) {
    return PrinterLink::kNoAccess;
  }
  if (osError == host_error::kBusy) {
    return PrinterLink::kBusy;
  }
  // Comes after the access and busy tests: a kUsbNoPrinter that arrives with kAccess gives
  // kNoAccess, because the printer is there but cannot be opened.
  if (result == kUsbNoPrinter || osError == host_error::kNoDevice) {
    return PrinterLink::kAbsent;
  }
  return PrinterLink::kNoAnswer;
}

// Wraps the subject in the sentence for the link. Some sentences leave the subject out, such as
// those for no access, a busy printer and an unusable host.
QString StatusText(const StringsTable& strings, const StatusFacts& facts) {
  const QString subject = Subject(strings, facts);
  switch (facts.link) {
    case PrinterLink::kReading:
      return Localized(strings, kReadingKey).arg(subject);
    case PrinterLink::kArrived:
      return Localized(strings, kArrivedKey).arg(subject);
    case PrinterLink::kConnected:
      // The choice beside the line names the printer; the line says how it stands.
      return facts.inChoice ? Localized(strings, kChosenConnectedKey) : subject;
    case PrinterLink::kAbsent:
      if (facts.virtualFile) {
        return Localized(strings, kVirtualUnpluggedKey).arg(subject);
      }
      return Localized(strings, facts.hotplug ? kNoPrinterKey : kNoPrinterNoHotplugKey);
    case PrinterLink::kNoAccess:
      return Localized(strings, kNoAccessKey);
    case PrinterLink::kBusy:
      return Localized(strings, kBusyKey);
    case PrinterLink::kNoAnswer:
      return Localized(strings, kNoAnswerKey).arg(subject);
    case PrinterLink::kRunning:
      return Localized(strings, kRunningKey).arg(subject, ToQString(facts.running));
    case PrinterLink::kStopped:
      // A setting sent but not read back comes before the state of the fields, since the printer
      // may already hold a value that the window does not show.
      if (!facts.sentSetting.empty()) {
        return Localized(strings, kStoppedSentKey).arg(subject, ToQString(facts.sentSetting));
      }
      return Localized(strings, facts.unknownShown ? kStoppedKey : kStoppedShownKey).arg(subject);
    case PrinterLink::kPrinted:
      return Localized(strings, kPrintedKey).arg(subject, ToQString(facts.setting));
    case PrinterLink::kLeft:
      if (facts.virtualFile) {
        return Localized(strings, kVirtualUnpluggedKey).arg(subject);
      }
      return Localized(strings, kUnpluggedKey).arg(subject);
    case PrinterLink::kUnusable:
      return Localized(strings, kUnusableKey).arg(ToQString(facts.problem));
  }
  // The switch has no default, so a compiler can warn about a link without a case; this return
  // serves a value outside the enumeration.
  return subject;
}

namespace {

// The status bar's label, laid out anew whenever its width changes.
class FittingLabel final : public QLabel {
 public:
  // Empty until StatusLine sets it, and emptied again when StatusLine goes first, hence the test
  // before the call.
  std::function<void()> resized;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    if (resized) {
      resized();
    }
  }
};

// `text` broken into the lines it takes at `width`, at most `lines` of them; the last
// ends in "…" when the text needs more. `elided` tells whether it did.
QString FitLines(const QString& text, const QFont& font, int width, int lines, bool& elided) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList shown;
  elided = false;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the line's length is read or the next line is created, as this
    // is what decides where the line ends.
    line.setLineWidth(width);
    // With `lines` at 2, the first pass stores a wrapped line; the second finds one stored and
    // takes all the remaining text, cut to the width, as the last line.
    if (shown.size() == lines - 1) {
      const QString rest = text.mid(line.textStart());
      const QString last = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
      // elidedText returns its input unchanged when it fits, so a difference means that something
      // was cut.
      elided = last != rest;
      shown.push_back(last);
      break;
    }
    // Drops the space at which the line was broken.
    shown.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return shown.join(u'\n');
}

}  // namespace

StatusLine::StatusLine(QStatusBar& bar, const QString& description) : description_(description) {
  auto label = std::make_unique<FittingLabel>();
  label->setObjectName(QStringLiteral("statusLine"));
  label->setTextFormat(Qt::PlainText);
  label->setAccessibleDescription(description);
  label->resized = [this] { fit(); };
  label_ = label.get();
  // Becomes null when the status bar deletes the label, which tells the destructor whether label_
  // may still be used.
  label_alive_ = label_;
  // With the Ignored policy, lets the window become narrower than the text; otherwise a long text
  // would set the window's least width.
  label_->setMinimumWidth(1);
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar.addWidget(label.release(), 1);
  bar.setSizeGripEnabled(false);
  const QComboBox sample;
  const int text = label_->fontMetrics().lineSpacing() * kLines;
  // Leaves room for a combo box beside the text. With a line spacing of 17, a combo box 30 high
  // and a frame of 2, the height is max(34, 30) + 4 + 4 = 42.
  bar.setFixedHeight(std::max(text, sample.sizeHint().height()) +
                     2 * bar.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
}

StatusLine::~StatusLine() {
  // The label may outlive this object, in the window.
  if (label_alive_ != nullptr) {
    // The callback captures this object, so a later resize of a surviving label would call into a
    // destroyed one.
    static_cast<FittingLabel*>(label_)->resized = nullptr;
  }
}

void StatusLine::show(const QString& text, const QString& toolTip) {
  tool_tip_ = toolTip;
  // Showing the same text again sets no name, so it is not announced twice.
  if (text_ != text) {
    text_ = text;
    // Sends the accessibility event that has screen readers announce the change.
    label_->setAccessibleName(text);
  }
  // Needed for an unchanged text too, because the tooltip may differ.
  fit();
}

void StatusLine::fit() {
  const int width = label_->contentsRect().width();
  // Always starts from the whole text_, never from what the label shows, so a label that widens
  // gets back the words cut earlier. The width is kept at 1 or more for a label not yet laid out.
  const QString shown = FitLines(text_, label_->font(), std::max(width, 1), kLines, elided_);
  if (label_->text() != shown) {
    label_->setText(shown);
  }
  const QString whole = tool_tip_.isEmpty() ? text_ : text_ + QStringLiteral("\n") + tool_tip_;
  // An elided text puts the whole text above the caller's tooltip; one that fits leaves the
  // caller's tooltip alone.
  label_->setToolTip(elided_ ? whole : tool_tip_);
  // Goes back to the description given at construction once the text fits again.
  const QString description = elided_ ? text_ : description_;
  if (label_->accessibleDescription() != description) {
    label_->setAccessibleDescription(description);
  }
}

}  // namespace lx4170
