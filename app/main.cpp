// SPDX-License-Identifier: MIT

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/hotplug_sources.h"
#include "app/main_interface.h"
#include "app/qt_ports.h"
#include "hosts/host_choice.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/tick.h"
#include "platform/trace.h"
#include "resources/strings.h"

namespace {

// Asks for the transport's trace on standard error; it is not an argument of the window.
constexpr const char* kVerboseOption = "--verbose";
constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kShortHelpOption = "-h";
constexpr std::string_view kVersionOption = "--version";
// Set to 1, the program prints the screen position of its buttons and tabs once the
// main window is shown, and then "idle" once no command runs (the buttons take clicks
// again), for scripts that drive it with a pointer.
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

// Qt's messages of normal use (a desktop without some service, a platform without some
// feature) go to the system log only; failures also to standard error.
QtMessageHandler& StandardMessageHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

void QtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  lx4170::Log("Qt:" + message.toStdString());
  if ((type == QtCriticalMsg || type == QtFatalMsg) && StandardMessageHandler() != nullptr) {
    StandardMessageHandler()(type, context, message);
  }
}

class ShowWatcher final : public QObject {
 public:
  explicit ShowWatcher(const lx4170::Kriv_MainController& controller) : controller_(controller) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QMainWindow*>(watched);
      QTimer::singleShot(200, window, [this, window] {
        PrintCentres(*window);
        PrintWhenIdle(*window);
      });
    }
    return false;
  }

 private:
  // A window shown while the start-up reads go on takes no command until they end.
  void PrintWhenIdle(QMainWindow& window) {
    if (controller_.commandRunning()) {
      QTimer::singleShot(50, &window, [this, &window] { PrintWhenIdle(window); });
      return;
    }
    std::fprintf(stderr, "idle\n");
    std::fflush(stderr);
  }

  const lx4170::Kriv_MainController& controller_;
};

bool HasArgument(int argc, char** argv, std::string_view option) {
  return std::any_of(argv + std::min(argc, 1), argv + argc,
                     [option](const char* argument) { return argument == option; });
}

// --help (-h) and --version need no display: they are answered before any QApplication is made.
int PrintHelpOrVersion(int argc, char** argv) {
  if (HasArgument(argc, argv, kVersionOption)) {
    std::printf("lx4170-settings %s\n", LX4170_VERSION);
    return EXIT_SUCCESS;
  }
  lx4170::Translations translations;
  const lx4170::CatalogueStringsTable strings(translations);
  std::printf("%s\n", strings.localizedString("WindowHelp").c_str());
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  if (HasArgument(argc, argv, kHelpOption) || HasArgument(argc, argv, kShortHelpOption) ||
      HasArgument(argc, argv, kVersionOption)) {
    return PrintHelpOrVersion(argc, argv);
  }
  // Installed before the QApplication, whose own start-up may already have something to
  // say (a desktop without XDG_RUNTIME_DIR).
  const bool verbose = HasArgument(argc, argv, kVerboseOption);
  lx4170::NullTraceSink quiet;
  std::optional<lx4170::ScopedTraceSink> quietTrace;
  if (!lx4170::TraceWanted(verbose)) {
    quietTrace.emplace(quiet);
    StandardMessageHandler() = qInstallMessageHandler(QtMessageToLog);
  }

  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lx4170-settings"));
  QApplication::setDesktopFileName(QStringLiteral("lx4170-settings"));

  QStringList arguments = QCoreApplication::arguments();
  arguments.removeAll(QString::fromLatin1(kVerboseOption));

  lx4170::Translations translations;
  lx4170::CatalogueStringsTable strings(translations);
  const std::unique_ptr<QTranslator> qtTexts =
      lx4170::InstallQtTranslations(translations.language());
  if (const std::optional<std::string> trace = lx4170::TraceVariableNotUnderstood()) {
    QString line = QString::fromStdString(strings.localizedString("CliTraceVariableUnknown"));
    line.replace(QStringLiteral("%1"), QString::fromStdString(lx4170::EscapeControls(*trace)));
    std::fprintf(stderr, "lx4170-settings: %s\n", line.toUtf8().constData());
  }

  const lx4170::HostChoice choice = lx4170::ChooseHost();
  std::string stateError;
  const std::unique_ptr<lx4170::UsbHost> host = lx4170::MakeHost(choice, &stateError);
  if (const std::optional<lx4170::VirtualLine> virtualLine = lx4170::VirtualPrinterLine(choice)) {
    QString line = QString::fromStdString(strings.localizedString(virtualLine->key));
    line.replace(QStringLiteral("%1"), QString::fromStdString(virtualLine->files));
    std::fprintf(stderr, "lx4170-settings: %s\n", line.toUtf8().constData());
  }
  if (!stateError.empty()) {
    std::fprintf(stderr, "lx4170-settings: %s\n", stateError.c_str());
  }

  std::unique_ptr<lx4170::HotplugSource> hotplug;
  if (choice.isVirtual()) {
    hotplug = std::make_unique<lx4170::VirtualHotplugSource>(choice.stateFiles);
  } else {
    hotplug = std::make_unique<lx4170::LibusbHotplugSource>();
  }

  lx4170::QtPauseHook pauseHook;
  lx4170::ScopedPauseHook pause(pauseHook);
  lx4170::Kriv_Application application;
  lx4170::MainInterface mainInterface(
      {.application = application,
       .host = *host,
       .strings = strings,
       .arguments = [arguments] { return arguments; },
       .virtualPrinter = choice.isVirtual(),
       .virtualStateFiles = choice.stateFiles,
       .hotplug = hotplug.get(),
       .hostProblem = [&host] { return lx4170::HostProblem(*host); },
       .printerProblem =
           [&host](const std::string& location) { return lx4170::HostProblem(*host, location); }});
  application.setDelegate(&mainInterface.controller());
  ShowWatcher showWatcher(mainInterface.controller());
  if (qEnvironmentVariable(kPrintCentresVariable) == QStringLiteral("1")) {
    mainInterface.window().installEventFilter(&showWatcher);
  }
  return application.run();
}
