// SPDX-License-Identifier: MIT

#include "dialogs/progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <cmath>
#include <utility>

#include "dialogs/window_support.h"
#include "platform/log.h"
#include "ui_Progress.h"

namespace lx4170 {
namespace {

// Runs one process-wide progress panel that is drawn at once on each change instead of waiting for
// the event loop. The panel is made on first use and kept in a shared slot until releaseShared;
// opening and closing merely show and hide the same widgets. Escape is passed on as a click on
// Cancel, which has an effect only while a handler is set.
constexpr double kOpeningValue = 10.0;

// The panel closes itself when the command is done; the window manager's close asks for
// Cancel, as Escape does.
class PanelWindow final : public QDialog {
 public:
  std::function<void()> escape;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (event->spontaneous()) {
      event->ignore();
      if (escape) {
        escape();
      }
    } else {
      event->accept();
    }
  }
  void reject() override {
    if (escape) {
      escape();
    }
  }
};

// A strong reference, so the panel survives between commands even when no caller holds it.
std::shared_ptr<Kriv_Progress>& Slot() {
  static std::shared_ptr<Kriv_Progress> progress;
  return progress;
}

}  // namespace

std::shared_ptr<Kriv_Progress> Kriv_Progress::sharedKriv_Progress(const StringsTable& strings) {
  Log("Kriv_Progress:sharedKriv_Progress");
  std::shared_ptr<Kriv_Progress>& progress = Slot();
  if (!progress) {
    progress = std::make_shared<Kriv_Progress>(strings);
  }
  return progress;
}

void Kriv_Progress::releaseShared() {
  // The panel is destroyed here only if no caller still holds a reference.
  Slot().reset();
}

Kriv_Progress::Kriv_Progress(const StringsTable& strings)
    : strings_(strings), window_(std::make_unique<PanelWindow>()) {
  Log("Kriv_Progress:init");
  Ui::Progress ui;
  ui.setupUi(window_.get());
  // A dialog with a title and no buttons to minimize or maximize it apart from its owner.
  window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
  progressWindow = window_.get();
  progressMessage = ui.progressMessage;
  progressBar = ui.progressBar;
  cancelButton = ui.cancelButton;
  cancelButton->setText(ToQString(strings_.localizedString("CancelButton")));
  cancelButton->hide();
  QObject::connect(cancelButton, &QPushButton::clicked, cancelButton, [this] {
    if (cancel_) {
      Log("Kriv_Progress:cancelButton");
      cancel_();
    }
  });
  static_cast<PanelWindow*>(window_.get())->escape = [this] { cancelButton->click(); };
}

void Kriv_Progress::setCancelHandler(std::function<void()> handler) {
  cancel_ = std::move(handler);
  // Tests cancel_, since handler has been moved from.
  cancelButton->setVisible(static_cast<bool>(cancel_));
}

void Kriv_Progress::setOwner(QWidget* owner) {
  owner_ = owner;
}

Kriv_Progress::~Kriv_Progress() = default;

void Kriv_Progress::openPanel(std::optional<std::string_view> messageKey,
                              std::optional<std::string_view> titleKey) {
  Log("Kriv_Progress:openPanel");
  progressMessage->setText(messageKey ? ToQString(strings_.localizedString(*messageKey))
                                      : QString());
  progressWindow->setWindowTitle(titleKey ? ToQString(strings_.localizedString(*titleKey))
                                          : QString());
  if (owner_ != nullptr) {
    // The transient parent of the window system's window, without Qt's parenthood: the
    // panel outlives the owner's widgets.
    progressWindow->winId();
    owner_->winId();
    progressWindow->windowHandle()->setTransientParent(owner_->windowHandle());
  }
  // Shown normally every time, even when the window manager was told to minimize it.
  progressWindow->setWindowState(progressWindow->windowState() & ~Qt::WindowMinimized);
  progressWindow->show();
  progressWindow->raise();
  progressWindow->activateWindow();
  CenterOnScreen(*progressWindow);
  DisplayNow(*progressWindow);
  progressBar->setValue(static_cast<int>(kOpeningValue));
  DisplayNow(*progressBar);
  // The command that follows keeps the event loop busy: let the window system map the
  // panel now, so that it is drawn (a window not yet mapped cannot be).
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Kriv_Progress::setProgressBarValue(double value) {
  Log("Kriv_Progress:setProgressBarValue");
  // Rounds to the nearest whole step: 33.5 shows as 34.
  progressBar->setValue(static_cast<int>(std::lround(value)));
  DisplayNow(*progressBar);
}

void Kriv_Progress::closePanel() {
  Log("Kriv_Progress:closePanel");
  progressWindow->close();
}

}  // namespace lx4170
