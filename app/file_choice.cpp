// SPDX-License-Identifier: MIT

#include "app/file_choice.h"

#include <QFileDialog>

namespace lx4170 {
namespace {

// Asks for one file with a Qt file dialog. Each public method sets up a dialog on its stack for
// saving or opening, then Ask() blocks in exec() and returns the first path selected, or an empty
// string on cancel or without a selection.
QString Ask(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  return dialog.selectedFiles().front();
}

}  // namespace

QString QtFileChoice::fileToSaveTo(QWidget* parent, const FileQuestion& question) {
  QFileDialog dialog(parent, question.title, QString(), question.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(question.defaultSuffix);
  return Ask(dialog);
}

QString QtFileChoice::fileToReadFrom(QWidget* parent, const FileQuestion& question) {
  QFileDialog dialog(parent, question.title, QString(), question.filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Ask(dialog);
}

}  // namespace lx4170
