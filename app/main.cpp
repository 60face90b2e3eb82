#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/main_interface.h"
#include "app/qt_ports.h"
#include "hosts/host_choice.h"
#include "platform/tick.h"
#include "resources/strings.h"

namespace {

// Set to 1, the program prints the screen position of its buttons and tabs once the
// main window is shown, for scripts that drive it with a pointer.
constexpr const char* kPrintCentresVariable = "LX4170_PRINT_WIDGET_CENTRES";

// "centre NAME X Y" in device pixels for each button and each tab of the window.
void PrintCentres(QMainWindow& window) {
  const qreal ratio = window.devicePixelRatioF();
  auto print = [ratio](const QString& name, QPoint centre) {
    std::fprintf(stderr, "centre %s %d %d\n", name.toUtf8().constData(),
                 static_cast<int>(centre.x() * ratio), static_cast<int>(centre.y() * ratio));
  };
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->objectName().isEmpty()) {
      print(button->objectName(), button->mapToGlobal(button->rect().center()));
    }
  }
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      print(tabs->objectName() + QStringLiteral(".tab") + QString::number(i),
            bar->mapToGlobal(bar->tabRect(i).center()));
    }
  }
  std::fflush(stderr);
}

class ShowWatcher final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QMainWindow*>(watched);
      QTimer::singleShot(200, window, [window] { PrintCentres(*window); });
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lx4170-settings"));
  QApplication::setDesktopFileName(QStringLiteral("lx4170-settings"));

  lx4170::Translations translations;
  lx4170::QtStringsTable strings(translations);

  const lx4170::HostChoice choice = lx4170::ChooseHost();
  std::string stateError;
  const std::unique_ptr<lx4170::UsbHost> host = lx4170::MakeHost(choice, &stateError);
  for (const std::filesystem::path& stateFile : choice.stateFiles) {
    QString line = QString::fromStdString(strings.localizedString("CliVirtualInUse"));
    line.replace(QStringLiteral("%1"), QString::fromStdString(stateFile.string()));
    std::fprintf(stderr, "lx4170-settings: %s\n", line.toUtf8().constData());
  }
  if (!stateError.empty()) {
    std::fprintf(stderr, "lx4170-settings: %s\n", stateError.c_str());
  }

  lx4170::QtPauseHook pauseHook;
  lx4170::ScopedPauseHook pause(pauseHook);
  lx4170::Kriv_Application application;
  lx4170::MainInterface mainInterface({.application = application,
                                       .host = *host,
                                       .strings = strings,
                                       .arguments = {},
                                       .virtualPrinter = choice.isVirtual()});
  application.setDelegate(&mainInterface.controller());
  ShowWatcher showWatcher;
  if (qEnvironmentVariable(kPrintCentresVariable) == QStringLiteral("1")) {
    mainInterface.window().installEventFilter(&showWatcher);
  }
  return application.run();
}
