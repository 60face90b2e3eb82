// SPDX-License-Identifier: MIT

#include "app/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string_view>
#include <vector>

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

void AssignMnemonics(std::span<const MnemonicText> texts, QString& taken) {
  auto free = [&taken](const QString& text, qsizetype i) {
    return text[i].isLetterOrNumber() && !taken.contains(text[i].toLower());
  };
  auto freeLetters = [&free](const QString& text) {
    QString letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (free(text, i) && !letters.contains(text[i].toLower())) {
        letters += text[i].toLower();
      }
    }
    return letters.size();
  };
  // A mnemonic a text has already is taken.
  for (const MnemonicText& entry : texts) {
    const QString text = entry.text();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == u'&' && text[i + 1] != u'&') {
        taken += text[i + 1].toLower();
        break;
      }
      if (text[i] == u'&') {
        ++i;
      }
    }
  }
  // The text with the fewest letters left chooses first, so that the letters go round
  // where they can.
  std::vector<bool> done(texts.size(), false);
  for (;;) {
    std::size_t best = texts.size();
    qsizetype fewest = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const QString text = texts[i].text();
      if (done[i] || text.contains(u'&') || freeLetters(text) == 0) {
        done[i] = true;
        continue;
      }
      if (best == texts.size() || freeLetters(text) < fewest) {
        best = i;
        fewest = freeLetters(text);
      }
    }
    if (best == texts.size()) {
      return;
    }
    done[best] = true;
    QString text = texts[best].text();
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size() && at < 0; ++i) {
      if ((i == 0 || !text[i - 1].isLetterOrNumber()) && free(text, i)) {
        at = i;
      }
    }
    for (qsizetype i = 0; i < text.size() && at < 0; ++i) {
      if (free(text, i)) {
        at = i;
      }
    }
    taken += text[at].toLower();
    text.insert(at, u'&');
    texts[best].setText(text);
  }
}

QString WithoutMnemonic(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace lx4170
