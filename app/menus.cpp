// SPDX-License-Identifier: MIT

#include "app/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/window_support.h"

namespace lx4170 {
namespace {

// Sets menu texts from the strings table and gives texts their keyboard mnemonics. RetitleMainMenu
// looks items up by action name in a table and fills in the application's name through
// FormatWithName; AssignMnemonics spreads distinct letters over a group of texts. Retitling
// belongs before mnemonics: it replaces whole texts, "&" included, and a menu titled "&Window"
// would no longer match.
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

// A text as the assignment sees it.
struct Candidate {
  QString text;
  QString letters;  // the letters it may take, distinct and in lower case, best first
  QChar letter;     // the one it gets, or none
};

// Where `text`'s mnemonic marker is ("&&" is a plain "&"), or -1.
qsizetype MnemonicAt(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'&' && text[i + 1] != u'&') {
      return i;
    }
    if (text[i] == u'&') {
      ++i;
    }
  }
  return -1;
}

bool StartsWord(const QString& text, qsizetype i) {
  return i == 0 || !text[i - 1].isLetterOrNumber();
}

// Where `letter` goes in `text`: the first word that begins with it, else its first place.
qsizetype LetterAt(const QString& text, QChar letter) {
  qsizetype at = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].toLower() == letter && (at < 0 || (StartsWord(text, i) && !StartsWord(text, at)))) {
      at = i;
    }
  }
  return at;
}

// Reads `texts`; the letters of the mnemonics they have already are added to `kept`.
std::vector<Candidate> Read(std::span<const MnemonicText> texts, QString& kept) {
  std::vector<Candidate> read;
  for (const MnemonicText& entry : texts) {
    Candidate candidate{entry.text(), {}, {}};
    const QString& text = candidate.text;
    const qsizetype at = MnemonicAt(text);
    if (at >= 0) {
      kept += text[at + 1].toLower();
    } else {
      for (const bool wordStart : {true, false}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
          const QChar letter = text[i].toLower();
          if (text[i].isLetterOrNumber() && (!wordStart || StartsWord(text, i)) &&
              !candidate.letters.contains(letter)) {
            candidate.letters += letter;
          }
        }
      }
    }
    read.push_back(std::move(candidate));
  }
  return read;
}

// Takes `taken` out of the letters the texts may take.
void RemoveLetters(std::vector<Candidate>& texts, const QString& taken) {
  for (Candidate& text : texts) {
    text.letters.removeIf([&taken](QChar letter) { return taken.contains(letter); });
  }
}

// A largest matching of texts to letters: each text one of its letters that no other
// text and not `used` has; the texts left over get none.
class Matching {
 public:
  Matching(std::span<Candidate* const> texts, const QString& used) : texts_(texts), used_(used) {
    for (Candidate* text : texts_) {
      text->letter = QChar();
    }
    for (Candidate* text : texts_) {
      // A free letter first, so that no text gives up its best letter without need.
      const QString& letters = text->letters;
      const auto free = std::find_if(letters.begin(), letters.end(),
                                     [this](QChar letter) { return !had(letter); });
      QString visited;
      if (free != letters.end()) {
        text->letter = *free;
        ++matched_;
      } else if (augment(*text, visited)) {
        ++matched_;
      }
    }
  }

  // Whether every text that has a letter to take got one.
  bool complete() const {
    return std::cmp_equal(matched_, std::count_if(texts_.begin(), texts_.end(), [](auto* text) {
                            return !text->letters.isEmpty();
                          }));
  }

 private:
  bool had(QChar letter) const {
    return used_.contains(letter) ||
           std::any_of(texts_.begin(), texts_.end(),
                       [letter](const Candidate* text) { return text->letter == letter; });
  }

  // Gives `text` a letter, moving the texts that have its letters to others of theirs.
  bool augment(Candidate& text, QString& visited) {
    for (const QChar letter : text.letters) {
      if (used_.contains(letter) || visited.contains(letter)) {
        continue;
      }
      visited += letter;
      auto found = std::find_if(texts_.begin(), texts_.end(),
                                [letter](auto* other) { return other->letter == letter; });
      if (found == texts_.end() || augment(**found, visited)) {
        text.letter = letter;
        return true;
      }
    }
    return false;
  }

  std::span<Candidate* const> texts_;
  const QString& used_;
  std::size_t matched_ = 0;
};

// How many choices of a shared text's letter are tried before the assignment settles
// for a largest matching of the shared texts and then of each group.
constexpr int kSearchSteps = 2000;

class MnemonicAssignment {
 public:
  MnemonicAssignment(std::span<const MnemonicText> shared,
                     std::span<const std::vector<MnemonicText>> groups)
      : sharedTexts_(shared), groupTexts_(groups) {
    QString sharedKept;
    shared_ = Read(shared, sharedKept);
    QString allKept = sharedKept;
    for (const std::vector<MnemonicText>& group : groups) {
      QString groupKept;
      groups_.push_back(Read(group, groupKept));
      RemoveLetters(groups_.back(), sharedKept + groupKept);
      allKept += groupKept;
    }
    RemoveLetters(shared_, allKept);
  }

  // Chooses the letters and marks them.
  void apply() {
    QString used;
    if (!search(0, used)) {
      // No assignment found: as many shared texts as can be, then each group's.
      Match(shared_, {});
      used.clear();
      for (const Candidate& text : shared_) {
        if (!text.letter.isNull()) {
          used += text.letter;
        }
      }
    }
    Mark(sharedTexts_, shared_);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      Match(groups_[g], used);
      Mark(groupTexts_[g], groups_[g]);
    }
  }

 private:
  static std::vector<Candidate*> Pointers(std::vector<Candidate>& texts) {
    std::vector<Candidate*> pointers;
    for (Candidate& text : texts) {
      pointers.push_back(&text);
    }
    return pointers;
  }

  static bool Match(std::vector<Candidate>& texts, const QString& used) {
    const std::vector<Candidate*> pointers = Pointers(texts);
    return Matching(pointers, used).complete();
  }

  static void Mark(std::span<const MnemonicText> entries, const std::vector<Candidate>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!texts[i].letter.isNull()) {
        QString text = texts[i].text;
        text.insert(LetterAt(text, texts[i].letter), u'&');
        entries[i].setText(text);
      }
    }
  }

  // Whether the shared texts from `from` on and every group can still all get letters
  // besides `used`; the shared texts before `from` keep theirs.
  bool possible(std::size_t from, const QString& used) {
    std::vector<Candidate*> rest;
    for (std::size_t i = from; i < shared_.size(); ++i) {
      rest.push_back(&shared_[i]);
    }
    if (groups_.empty()) {
      return Matching(rest, used).complete();
    }
    for (std::vector<Candidate>& group : groups_) {
      std::vector<Candidate*> texts = rest;
      const std::vector<Candidate*> own = Pointers(group);
      texts.insert(texts.end(), own.begin(), own.end());
      if (!Matching(texts, used).complete()) {
        return false;
      }
    }
    return true;
  }

  // Gives the shared texts from `from` on their letters, the best first where the rest
  // can still get theirs.
  bool search(std::size_t from, QString& used) {
    if (--steps_ < 0 || !possible(from, used)) {
      return false;
    }
    if (from == shared_.size()) {
      return true;
    }
    Candidate& text = shared_[from];
    if (text.letters.isEmpty()) {
      text.letter = QChar();
      return search(from + 1, used);
    }
    for (const QChar letter : text.letters) {
      if (used.contains(letter)) {
        continue;
      }
      used += letter;
      if (search(from + 1, used)) {
        text.letter = letter;
        return true;
      }
      used.chop(1);
    }
    return false;
  }

  std::span<const MnemonicText> sharedTexts_;
  std::span<const std::vector<MnemonicText>> groupTexts_;
  std::vector<Candidate> shared_;
  std::vector<std::vector<Candidate>> groups_;
  int steps_ = kSearchSteps;
};

}  // namespace

QString FormatWithName(const QString& format, const QString& name) {
  QString text = format;
  const qsizetype at = text.indexOf(QStringLiteral("%@"));
  // A format without the marker is returned as it is. In "Quit %@" the marker is at 5, and its 2
  // characters give way to the name.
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
    // Matched by its exact title, so a second run finds this menu only if the localized title is
    // "Window" too.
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

void AssignMnemonics(std::span<const MnemonicText> shared,
                     std::span<const std::vector<MnemonicText>> groups) {
  MnemonicAssignment assignment(shared, groups);
  assignment.apply();
}

QString WithoutMnemonic(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skipping the marker keeps the character after it, so "&&" yields one "&"; a lone "&" at the
    // end stays.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace lx4170
