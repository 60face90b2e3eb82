#include "app/application.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "dialogs/progress.h"

namespace lx4170 {

QIcon ApplicationIcon() {
  return QIcon(QStringLiteral(":/icons/lx4170-settings.svg"));
}

Kriv_Application::Kriv_Application() {
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(ApplicationIcon());
}

Kriv_Application::~Kriv_Application() {
  Kriv_Progress::releaseShared();
}

int Kriv_Application::run() {
  QTimer::singleShot(0, qApp, [this] {
    if (delegate_ != nullptr) {
      delegate_->applicationDidFinishLaunching();
    }
  });
  const int status = QApplication::exec();
  willTerminate();
  return status;
}

void Kriv_Application::terminate() {
  willTerminate();
  // The widgets of the shared panel go while the QApplication is still there; the
  // process ends inside this call, so nothing on the stack is used again.
  Kriv_Progress::releaseShared();
  std::fflush(nullptr);
  std::exit(EXIT_SUCCESS);
}

void Kriv_Application::willTerminate() {
  if (willTerminateDone_) {
    return;
  }
  willTerminateDone_ = true;
  if (delegate_ != nullptr) {
    delegate_->applicationWillTerminate();
  }
}

}  // namespace lx4170
