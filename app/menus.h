// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <functional>
#include <span>

#include "settings/ports.h"

class QMenuBar;

namespace lx4170 {

// `format` with its first "%@" replaced by `name`.
QString FormatWithName(const QString& format, const QString& name);

// Retitles the standard items of a menu bar, two levels deep: a menu titled "Window",
// items titled "Services", and the items whose action (their object name, such as
// "terminate:") is one of the standard commands.
void RetitleMainMenu(QMenuBar& menuBar, const StringsTable& strings);

// One text that takes a mnemonic: how it is read and how it is set.
struct MnemonicText {
  std::function<QString()> text;
  std::function<void(const QString&)> setText;
};

// Puts an "&" before a letter of each text that neither `taken` nor another text of
// `texts` has (the first letter of a word where one is free, else any letter) and adds
// the letter to `taken`. A text that has a mnemonic already keeps it (its letter is
// taken), one with no free letter stays without.
void AssignMnemonics(std::span<const MnemonicText> texts, QString& taken);

// A text without its mnemonic marker ("&Apply" -> "Apply", "A && B" -> "A & B").
QString WithoutMnemonic(const QString& text);

}  // namespace lx4170
