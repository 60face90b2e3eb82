// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include "settings/ports.h"

class QMenuBar;

namespace lx4170 {

// `format` with its first "%@" replaced by `name`.
QString FormatWithName(const QString& format, const QString& name);

// Retitles the standard items of a menu bar, two levels deep: a menu titled "Window",
// items titled "Services", and the items whose action (their object name, such as
// "terminate:") is one of the standard commands.
void RetitleMainMenu(QMenuBar& menuBar, const StringsTable& strings);

}  // namespace lx4170
