// SPDX-License-Identifier: MIT

#pragma once

// Where the window asks the user for a file: a file to save to, or one to read from.
// The program shows Qt's file dialog; tests give a path.

#include <QString>

class QWidget;

namespace lx4170 {

struct FileQuestion {
  QString title;
  // The dialog's name filter, e.g. "Profiles (*.json)".
  QString filter;
  // Added to a name typed without one (saving only).
  QString defaultSuffix;
};

class FileChoice {
 public:
  virtual ~FileChoice() = default;
  // The path chosen, or empty when the user cancelled.
  virtual QString fileToSaveTo(QWidget* parent, const FileQuestion& question) = 0;
  // An existing file, or empty when the user cancelled.
  virtual QString fileToReadFrom(QWidget* parent, const FileQuestion& question) = 0;
};

// The question asked with Qt's file dialog, modal over `parent`.
class QtFileChoice final : public FileChoice {
 public:
  QString fileToSaveTo(QWidget* parent, const FileQuestion& question) override;
  QString fileToReadFrom(QWidget* parent, const FileQuestion& question) override;
};

}  // namespace lx4170
