// SPDX-License-Identifier: MIT

#include "app/application.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include "dialogs/progress.h"

namespace lx4170 {

QIcon ApplicationIcon() {
  return QIcon(QStringLiteral(":/icons/lx4170-settings.svg"));
}

std::unique_ptr<QTranslator> InstallQtTranslations(std::string_view language) {
  if (language.empty() || language == "en") {
    return nullptr;
  }
  const QLocale locale(QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size())));
  // LANGUAGE may choose the language while LANG stays "C": dates and numbers follow the
  // texts then.
  if (QLocale().language() != locale.language()) {
    QLocale::setDefault(locale);
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator.get())) {
    return nullptr;
  }
  return translator;
}

bool Kriv_Application::IconAfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isVisible()) {
    qApp->removeEventFilter(this);
    // Queued twice: runs once the frame being painted is out, and after what its paint
    // has queued.
    QTimer::singleShot(0, qApp, [] {
      QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(ApplicationIcon()); });
    });
  }
  return false;
}

Kriv_Application::Kriv_Application() {
  QApplication::setQuitOnLastWindowClosed(false);
  // Loading the icon (the SVG engine, the image plugins) would delay the first window;
  // windows take the application's icon when it is set.
  qApp->installEventFilter(&icon_after_first_frame_);
}

Kriv_Application::~Kriv_Application() {
  Kriv_Progress::releaseShared();
}

int Kriv_Application::run() {
  int status = EXIT_SUCCESS;
  if (!terminated_) {
    QTimer::singleShot(0, qApp, [this] {
      if (delegate_ != nullptr) {
        delegate_->applicationDidFinishLaunching();
      }
    });
    status = QApplication::exec();
  }
  willTerminate();
  return terminated_ ? EXIT_SUCCESS : status;
}

void Kriv_Application::terminate() {
  willTerminate();
  terminated_ = true;
  // Ends every event loop running, a modal one included; the handlers on the stack
  // return, and so does run().
  QCoreApplication::exit(EXIT_SUCCESS);
}

void Kriv_Application::willTerminate() {
  if (will_terminate_done_) {
    return;
  }
  will_terminate_done_ = true;
  if (delegate_ != nullptr) {
    delegate_->applicationWillTerminate();
  }
}

}  // namespace lx4170
