// SPDX-License-Identifier: MIT

#include "app/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string_view>

#include "dialogs/window_support.h"

namespace lx4170 {
namespace {

struct StandardItem {
  std::string_view action;
  std::string_view key;
  bool formatted;  // the key's text holds "%@" for the application's name
};

constexpr StandardItem kStandardItems[] = {
    {"openAboutPanel:", "AboutMenuTitle", true},
    {"hide:", "hideMenuTitle", true},
    {"hideOtherApplications:", "hideOtherApplicationsMenuTitle", false},
    {"unhideAllApplications:", "unhideAllApplicationsMenuTitle", false},
    {"terminate:", "terminateMenuTitle", true},
    {"performMiniaturize:", "performMiniaturizeMenuTitle", false},
    {"performZoom:", "performZoomMenuTitle", false},
    {"arrangeInFront:", "arrangeInFrontMenuTitle", false},
};

}  // namespace

QString FormatWithName(const QString& format, const QString& name) {
  QString text = format;
  const qsizetype at = text.indexOf(QStringLiteral("%@"));
  if (at >= 0) {
    text.replace(at, 2, name);
  }
  return text;
}

void RetitleMainMenu(QMenuBar& menuBar, const StringsTable& strings) {
  auto localized = [&strings](std::string_view key) {
    return ToQString(strings.localizedString(key));
  };
  for (QAction* top : menuBar.actions()) {
    QMenu* submenu = top->menu();
    if (submenu == nullptr) {
      continue;
    }
    if (submenu->title() == QStringLiteral("Window")) {
      submenu->setTitle(localized("WindowMenuTitle"));
    }
    for (QAction* item : submenu->actions()) {
      if (item->text() == QStringLiteral("Services")) {
        item->setText(localized("ServicesMenuTitle"));
      }
      const QString action = item->objectName();
      for (const StandardItem& standard : kStandardItems) {
        if (action == ToQString(standard.action)) {
          const QString text = localized(standard.key);
          item->setText(standard.formatted ? FormatWithName(text, localized("MainWindowTitle"))
                                           : text);
          break;
        }
      }
    }
  }
}

}  // namespace lx4170
