#include "app/main_interface.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>

#include <utility>

#include "ui_MainWindow.h"

namespace lx4170 {

MainInterface::MainInterface(ControllerEnvironment environment)
    : window_(std::make_unique<QMainWindow>()), ui_(std::make_unique<Ui::MainWindow>()) {
  Application& application = environment.application;
  ui_->setupUi(window_.get());
  // A menu item is known by its action name, the object name with a colon ("terminate:").
  for (QAction* action : window_->findChildren<QAction*>()) {
    if (!action->objectName().isEmpty() && !action->objectName().endsWith(u':')) {
      action->setObjectName(action->objectName() + u':');
    }
  }
  controller_ = std::make_unique<Kriv_MainController>(std::move(environment));
  connectOutlets();
  connectActions(application);
  window_->installEventFilter(controller_.get());
  controller_->awakeFromNib();
}

MainInterface::~MainInterface() {
  // The controller and its service refer to the window's controls.
  window_->removeEventFilter(controller_.get());
  controller_.reset();
}

void MainInterface::connectOutlets() {
  Kriv_MainController& c = *controller_;
  Ui::MainWindow& ui = *ui_;
  c.mainWindow = window_.get();
  c.printerText = ui.printerText;
  c.printerNameText = ui.printerNameText;
  c.exitButton = ui.exitButton;
  c.settingSelectTab = ui.settingSelectTab;
  c.currentButton = ui.currentButton;
  c.basicResetButton = ui.basicResetButton;
  c.powerBox = ui.powerBox;
  c.powerCurrentText = ui.powerCurrentText;
  c.powerCurrentValue = ui.powerCurrentValue;
  c.powerSettingsText = ui.powerSettingsText;
  c.powerSettingsPopUp = ui.powerSettingsPopUp;
  c.powerApplyButton = ui.powerApplyButton;
  c.commandBox = ui.commandBox;
  c.commandCurrentText = ui.commandCurrentText;
  c.commandCurrentValue = ui.commandCurrentValue;
  c.commandSettingsText = ui.commandSettingsText;
  c.commandSettingsPopUp = ui.commandSettingsPopUp;
  c.commandApplyButton = ui.commandApplyButton;
  c.calibrationResetButton = ui.calibrationResetButton;
  c.lengthBox = ui.lengthBox;
  c.lengthCurrentText = ui.lengthCurrentText;
  c.lengthCurrentValue = ui.lengthCurrentValue;
  c.lengthSettingsText = ui.lengthSettingsText;
  c.lengthSettingsPopUp = ui.lengthSettingsPopUp;
  c.lengthApplyButton = ui.lengthApplyButton;
  c.lengthPrintButton = ui.lengthPrintButton;
  c.fullcutBox = ui.fullcutBox;
  c.fullcutCurrentText = ui.fullcutCurrentText;
  c.fullcutCurrentValue = ui.fullcutCurrentValue;
  c.fullcutSettingsText = ui.fullcutSettingsText;
  c.fullcutSettingsPopUp = ui.fullcutSettingsPopUp;
  c.fullcutApplyButton = ui.fullcutApplyButton;
  c.fullcutPrintButton = ui.fullcutPrintButton;
  c.halfcutBox = ui.halfcutBox;
  c.halfcutCurrentText = ui.halfcutCurrentText;
  c.halfcutCurrentValue = ui.halfcutCurrentValue;
  c.halfcutSettingsText = ui.halfcutSettingsText;
  c.halfcutSettingsPopUp = ui.halfcutSettingsPopUp;
  c.halfcutApplyButton = ui.halfcutApplyButton;
  c.halfcutPrintButton = ui.halfcutPrintButton;
}

void MainInterface::connectActions(Application& application) {
  Kriv_MainController* c = controller_.get();
  using Handler = void (Kriv_MainController::*)(const QObject*);
  const std::pair<QPushButton*, Handler> buttons[] = {
      {c->exitButton, &Kriv_MainController::otherAction},
      {c->currentButton, &Kriv_MainController::otherAction},
      {c->basicResetButton, &Kriv_MainController::basicAction},
      {c->powerApplyButton, &Kriv_MainController::powerAction},
      {c->commandApplyButton, &Kriv_MainController::commandAction},
      {c->calibrationResetButton, &Kriv_MainController::calibrationAction},
      {c->lengthApplyButton, &Kriv_MainController::lengthAction},
      {c->lengthPrintButton, &Kriv_MainController::lengthAction},
      {c->fullcutApplyButton, &Kriv_MainController::fullcutAction},
      {c->fullcutPrintButton, &Kriv_MainController::fullcutAction},
      {c->halfcutApplyButton, &Kriv_MainController::halfcutAction},
      {c->halfcutPrintButton, &Kriv_MainController::halfcutAction},
  };
  for (const auto& [button, handler] : buttons) {
    QObject::connect(button, &QPushButton::clicked, c,
                     [c, button = button, handler = handler] { (c->*handler)(button); });
  }

  QMainWindow* window = window_.get();
  for (QAction* action : window->findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (name == QStringLiteral("openAboutPanel:")) {
      QObject::connect(action, &QAction::triggered, c, [c, action] { c->openAboutPanel(action); });
    } else if (name == QStringLiteral("terminate:")) {
      QObject::connect(action, &QAction::triggered, c, [&application] { application.terminate(); });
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
