// SPDX-License-Identifier: MIT

#include "app/main_interface.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>

#include <utility>

#include "app/deferred_icons.h"
#include "ui_MainWindow.h"

namespace lx4170 {

// Loads the window's form and ties its controls to the controller. The order of steps matters: the
// menu items' names get their colon before connectActions compares them, the controller has the
// window and the form before its handlers are connected, and awakeFromNib runs last, when all of
// that is in place. From then on a click or a menu command goes straight to a controller method,
// except for minimizing and zooming, which act on the window alone.
MainInterface::MainInterface(ControllerEnvironment environment)
    : window_(std::make_unique<QMainWindow>()) {
  UseDeferredIcons();
  auto ui = std::make_unique<Ui::MainWindow>();
  ui->setupUi(window_.get());
  // A menu item is known by its action name, the object name with a colon ("terminate:").
  for (QAction* action : window_->findChildren<QAction*>()) {
    // "terminate" becomes "terminate:", while a name that ends with a colon stays as it is. Items
    // without a name are skipped, or they would all be called ":".
    if (!action->objectName().isEmpty() && !action->objectName().endsWith(u':')) {
      action->setObjectName(action->objectName() + u':');
    }
  }
  controller_ = std::make_unique<Kriv_MainController>(std::move(environment));
  controller_->mainWindow = window_.get();
  // The form holds only pointers to controls that the window owns. The local pointer is empty
  // after the move, so connectActions reaches the form through the controller.
  controller_->ui = std::move(ui);
  connectActions();
  window_->installEventFilter(controller_.get());
  controller_->awakeFromNib();
}

// Taking the filter off first keeps window events from reaching a controller that is being
// destroyed. The window itself goes after this body, with the members.
MainInterface::~MainInterface() {
  // The controller and its service refer to the window's controls.
  window_->removeEventFilter(controller_.get());
  controller_.reset();
}

void MainInterface::connectActions() {
  Kriv_MainController* c = controller_.get();
  const Ui::MainWindow& ui = *c->ui;
  using Handler = void (Kriv_MainController::*)(const QObject*);
  const std::pair<QPushButton*, Handler> buttons[] = {
      {ui.exitButton, &Kriv_MainController::otherAction},
      {ui.currentButton, &Kriv_MainController::otherAction},
      {ui.basicResetButton, &Kriv_MainController::basicAction},
      {ui.powerApplyButton, &Kriv_MainController::powerAction},
      {ui.commandApplyButton, &Kriv_MainController::commandAction},
      {ui.calibrationResetButton, &Kriv_MainController::calibrationAction},
      {ui.lengthApplyButton, &Kriv_MainController::lengthAction},
      {ui.lengthPrintButton, &Kriv_MainController::lengthAction},
      {ui.fullcutApplyButton, &Kriv_MainController::fullcutAction},
      {ui.fullcutPrintButton, &Kriv_MainController::fullcutAction},
      {ui.halfcutApplyButton, &Kriv_MainController::halfcutAction},
      {ui.halfcutPrintButton, &Kriv_MainController::halfcutAction},
  };
  for (const auto& [button, handler] : buttons) {
    // The controller is the connection's context, so the connection ends with it. Button and
    // handler are captured by value because the table is gone when a click comes; the handler gets
    // the button, which tells Apply from Print where both share it.
    QObject::connect(button, &QPushButton::clicked, c,
                     [c, button = button, handler = handler] { (c->*handler)(button); });
  }

  QMainWindow* window = window_.get();
  // An item with any other name, such as "hide:", gets no connection here.
  for (QAction* action : window->findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (name == QStringLiteral("saveSettings:")) {
      QObject::connect(action, &QAction::triggered, c, [c] { c->saveSettings(); });
    } else if (name == QStringLiteral("applySettings:")) {
      QObject::connect(action, &QAction::triggered, c, [c] { c->applySettings(); });
    } else if (name == QStringLiteral("openAboutPanel:")) {
      QObject::connect(action, &QAction::triggered, c, [c, action] { c->openAboutPanel(action); });
    } else if (name == QStringLiteral("terminate:")) {
      QObject::connect(action, &QAction::triggered, c, [c] { c->quitRequested(); });
    } else if (name == QStringLiteral("performMiniaturize:")) {
      QObject::connect(action, &QAction::triggered, window, [window] { window->showMinimized(); });
    } else if (name == QStringLiteral("performZoom:")) {
      QObject::connect(action, &QAction::triggered, window, [window] {
        if (window->isMaximized()) {
          window->showNormal();
        } else {
          window->showMaximized();
        }
      });
    }
  }
}

}  // namespace lx4170
