// SPDX-License-Identifier: MIT

#pragma once

// The main interface file, loaded: the main window with its controls and menu bar, the
// controller it creates, and the connections between them.

#include <memory>

#include "app/main_controller.h"

class QMainWindow;

namespace lx4170 {

class MainInterface {
 public:
  // Creates the window and the controller, connects the controller's fields, the
  // buttons' and menu items' actions and the window's close request, then runs the
  // controller's awakeFromNib.
  explicit MainInterface(ControllerEnvironment environment);
  ~MainInterface();
  MainInterface(const MainInterface&) = delete;
  MainInterface& operator=(const MainInterface&) = delete;

  QMainWindow& window() { return *window_; }
  Kriv_MainController& controller() { return *controller_; }

 private:
  void connectActions();

  std::unique_ptr<QMainWindow> window_;
  std::unique_ptr<Kriv_MainController> controller_;
};

}  // namespace lx4170
