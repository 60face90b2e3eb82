// SPDX-License-Identifier: MIT

#include "dialogs/tests/qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "dialogs/progress.h"
#include "resources/strings.h"

namespace lx4170::testing {
namespace {

const StringsTable* strings_table = nullptr;

}  // namespace

const StringsTable& Strings() {
  return *strings_table;
}

std::string Text(std::string_view key) {
  return Strings().localizedString(key);
}

AlertAnswerer::AlertAnswerer() {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
  timer_.start();
}

void AlertAnswerer::poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) {
    return;
  }
  texts.push_back(box->text().toStdString());
  if (onAlert) {
    onAlert(*box);
  }
  QAbstractButton* button = box->defaultButton();
  if (button == nullptr && !box->buttons().isEmpty()) {
    button = box->buttons().first();
  }
  if (button != nullptr) {
    button->click();
  }
}

void StderrLogSink::Write(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

}  // namespace lx4170::testing

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int status = 0;
  {
    lx4170::Translations translations("en");
    lx4170::CatalogueStringsTable strings(translations);
    lx4170::testing::strings_table = &strings;
    status = RUN_ALL_TESTS();
    lx4170::Kriv_Progress::releaseShared();
    lx4170::testing::strings_table = nullptr;
  }
  return status;
}

// A death test's child process ends inside its statement, so the QApplication above is
// never destroyed, and its destructor is where Qt hands fontconfig's cache back: under
// LeakSanitizer that cache would count as a leak in every death test.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
