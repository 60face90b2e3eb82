// SPDX-License-Identifier: MIT

// Qt's file dialog as the window asks with it, offscreen. The name is typed into the
// dialog's file-name field as a user types it, so nothing depends on when the dialog's
// folder view has loaded; a dialog still open at the deadline is closed and fails the
// test.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>

#include "app/file_choice.h"

namespace lx4170 {
namespace {

constexpr int kDeadlineMs = 20000;

// Runs `answer` once on each modal file dialog shown; at the deadline every modal
// dialog still shown is rejected and the test fails.
class DialogAnswer {
 public:
  explicit DialogAnswer(std::function<void(QFileDialog&)> answer) : answer_(std::move(answer)) {
    clock_.start();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
    timer_.start();
  }

 private:
  void poll() {
    if (clock_.elapsed() > kDeadlineMs) {
      while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "still open at the deadline: " << dialog->metaObject()->className()
                      << " \"" << dialog->windowTitle().toStdString() << "\"";
        dialog->reject();
      }
      timer_.stop();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog != nullptr && dialog->isVisible() && dialog != answered_) {
      answered_ = dialog;
      answer_(*dialog);
    }
  }

  std::function<void(QFileDialog&)> answer_;
  QPointer<QFileDialog> answered_;
  QElapsedTimer clock_;
  QTimer timer_;
};

// Types `path` into the dialog's file-name field and accepts it, from the event loop:
// a refusal the dialog shows in a box of its own must not block the poll.
std::function<void(QFileDialog&)> Typing(const QString& path, QString& title) {
  return [path, &title](QFileDialog& dialog) {
    title = dialog.windowTitle();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr) << "the file dialog has no file-name field";
    name->setText(path);
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
  };
}

const FileQuestion kQuestion{.title = QStringLiteral("Where to"),
                             .filter = QStringLiteral("Profiles (*.json)"),
                             .defaultSuffix = QStringLiteral("json")};

TEST(QtFileChoiceTest, SavingAsksWithTheTitleAndAddsTheSuffixToANameWithout) {
  QTemporaryDir dir;
  QString title;
  QtFileChoice choice;
  DialogAnswer answer(Typing(dir.filePath(QStringLiteral("profile")), title));
  EXPECT_EQ(choice.fileToSaveTo(nullptr, kQuestion).toStdString(),
            dir.filePath(QStringLiteral("profile.json")).toStdString());
  EXPECT_EQ(title.toStdString(), kQuestion.title.toStdString());
}

TEST(QtFileChoiceTest, ReadingGivesTheFileChosenAndCancellingGivesNothing) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("profile.json"));
  std::ofstream(existing.toStdString()) << "{}";
  QString title;
  QtFileChoice choice;
  {
    DialogAnswer answer(Typing(existing, title));
    EXPECT_EQ(choice.fileToReadFrom(nullptr, kQuestion).toStdString(), existing.toStdString());
    EXPECT_EQ(title.toStdString(), kQuestion.title.toStdString());
  }
  DialogAnswer cancel([](QFileDialog& dialog) {
    QMetaObject::invokeMethod(&dialog, "reject", Qt::QueuedConnection);
  });
  EXPECT_EQ(choice.fileToSaveTo(nullptr, kQuestion).toStdString(), "");
  EXPECT_EQ(choice.fileToReadFrom(nullptr, kQuestion).toStdString(), "");
}

}  // namespace
}  // namespace lx4170
