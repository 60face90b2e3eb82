#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/main_interface.h"
#include "app/qt_ports.h"
#include "platform/tick.h"
#include "resources/strings.h"
#include "usb/libusb/libusb_host.h"
#include "virtual/virtual_host.h"

namespace {

constexpr const char* kVirtualPrinterVariable = "LX4170_VIRTUAL_PRINTER";

std::string VirtualStateFile() {
  const char* value = std::getenv(kVirtualPrinterVariable);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lx4170-settings"));
  QApplication::setDesktopFileName(QStringLiteral("lx4170-settings"));

  lx4170::Translations translations;
  lx4170::QtStringsTable strings(translations);

  const std::string stateFile = VirtualStateFile();
  std::unique_ptr<lx4170::UsbHost> host;
  if (stateFile.empty()) {
    host = std::make_unique<lx4170::LibusbHost>();
  } else {
    auto virtualHost = std::make_unique<lx4170::VirtualHost>(std::filesystem::path(stateFile));
    QString line = QString::fromStdString(strings.localizedString("CliVirtualInUse"));
    line.replace(QStringLiteral("%1"), QString::fromStdString(stateFile));
    std::fprintf(stderr, "lx4170-settings: %s\n", line.toUtf8().constData());
    if (!virtualHost->state_error().empty()) {
      std::fprintf(stderr, "lx4170-settings: %s\n", virtualHost->state_error().c_str());
    }
    host = std::move(virtualHost);
  }

  lx4170::QtPauseHook pauseHook;
  lx4170::ScopedPauseHook pause(pauseHook);
  lx4170::Kriv_Application application;
  lx4170::MainInterface mainInterface({.application = application,
                                       .host = *host,
                                       .strings = strings,
                                       .arguments = {},
                                       .virtualPrinter = !stateFile.empty()});
  application.setDelegate(&mainInterface.controller());
  return application.run();
}
