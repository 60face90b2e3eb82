// SPDX-License-Identifier: MIT

#pragma once

// The application object: runs the event loop, tells its delegate when launching has
// finished and when the application terminates, and ends the event loop.

#include <QIcon>
#include <QObject>
#include <QTranslator>

#include <memory>
#include <string_view>

#include "dialogs/window_support.h"

namespace lx4170 {

// The program's icon, from its resources.
QIcon ApplicationIcon();

// Qt's own texts (file dialogs, standard buttons, shortcut names) and its number and
// date formats in `language`, the language the strings table shows ("en": Qt's own
// English, nothing loaded). The translator is installed while it lives; none when Qt
// has no catalogue for the language.
std::unique_ptr<QTranslator> InstallQtTranslations(std::string_view language);

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching() = 0;
  virtual void applicationWillTerminate() = 0;
};

// Needs a QApplication, which must outlive it.
class Kriv_Application final : public Application {
 public:
  Kriv_Application();
  ~Kriv_Application() override;
  Kriv_Application(const Kriv_Application&) = delete;
  Kriv_Application& operator=(const Kriv_Application&) = delete;

  void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
  // Runs the event loop, the delegate's finished-launching step first, and returns the
  // process's exit status once the loop has ended: 0 after terminate(), otherwise the
  // loop's own. The will-terminate step has run then, once.
  int run();
  // The will-terminate step, then the end of the event loop with status 0 (before run(),
  // run() then returns at once).
  void terminate() override;

 private:
  void willTerminate();

  // Sets the application's icon once the first window has been painted.
  class IconAfterFirstFrame final : public QObject {
   protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
  };

  IconAfterFirstFrame icon_after_first_frame_;
  ApplicationDelegate* delegate_ = nullptr;
  bool will_terminate_done_ = false;
  bool terminated_ = false;
};

}  // namespace lx4170
