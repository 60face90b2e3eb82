// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <functional>
#include <span>
#include <vector>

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

// Puts an "&" before a letter of each text so that each text of `shared` has a letter no
// other text has, and each text of a group one that no other text of its group has:
// whenever such letters exist, every text gets one (the first letter of a word where
// that still leaves every text one, else any letter). A text that has a mnemonic already
// keeps it; one that cannot get a letter stays without.
void AssignMnemonics(std::span<const MnemonicText> shared,
                     std::span<const std::vector<MnemonicText>> groups = {});

// A text without its mnemonic marker ("&Apply" -> "Apply", "A && B" -> "A & B").
QString WithoutMnemonic(const QString& text);

}  // namespace lx4170
