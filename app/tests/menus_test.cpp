// SPDX-License-Identifier: MIT

// Retitling of the standard menu items over a menu bar that also holds items only other
// desktops have, and items deeper than two levels.

#include "app/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lx4170 {
namespace {

// Every key gives "<key>", except for the ones the test sets.
class KeyStrings final : public StringsTable {
 public:
  // Unset keys come back in angle brackets, so an expected title such as "<WindowMenuTitle>" also
  // shows which key was looked up.
  std::string localizedString(std::string_view key) const override {
    // The map compares std::string keys and has no lookup by string_view, hence the copy.
    const auto found = texts.find(std::string(key));
    return found != texts.end() ? found->second : "<" + std::string(key) + ">";
  }
  // The first text is the name that fills %@ in the other three, which hold the placeholder in the
  // middle, at the end and at the start: "About %@ now" becomes "About Labeller now".
  std::map<std::string, std::string> texts{{"MainWindowTitle", "Labeller"},
                                           {"AboutMenuTitle", "About %@ now"},
                                           {"hideMenuTitle", "Hide %@"},
                                           {"terminateMenuTitle", "%@ quit"}};
};

// The object name carries the action that retitling goes by; without one it stays empty. The menu
// owns the item, so the pointer is good for as long as the menu is.
QAction* AddItem(QMenu& menu, const QString& title, const QString& action = {}) {
  QAction* item = menu.addAction(title);
  item->setObjectName(action);
  return item;
}

TEST(RetitleMainMenuTest, RetitlesByActionAndByTitleTwoLevelsDeep) {
  QMenuBar bar;
  QMenu* app = bar.addMenu(QStringLiteral("Labeller"));
  QAction* about = AddItem(*app, "About", "openAboutPanel:");
  app->addSeparator();
  QMenu* services = app->addMenu(QStringLiteral("Services"));
  // Same action as the item in the menu above, but one level deeper, so this one has to keep its
  // text.
  QAction* deepHide = AddItem(*services, "deep hide", "hide:");
  // The trailing space makes this a different title from "Services": titles have to match exactly,
  // as "window" below checks for letter case.
  QMenu* servicesSpace = app->addMenu(QStringLiteral("Services "));
  QAction* hide = AddItem(*app, "Hide", "hide:");
  QAction* hideOthers = AddItem(*app, "Hide Others", "hideOtherApplications:");
  QAction* showAll = AddItem(*app, "Show All", "unhideAllApplications:");
  QAction* quit = AddItem(*app, "Quit", "terminate:");
  QMenu* edit = bar.addMenu(QStringLiteral("Edit"));
  // Actions count in each top-level menu, so "hide:" is retitled here as well, while the title
  // "Edit" itself stays.
  QAction* editHide = AddItem(*edit, "Hide here too", "hide:");
  QAction* unknown = AddItem(*edit, "Copy", "copy:");
  QMenu* window = bar.addMenu(QStringLiteral("Window"));
  QAction* minimize = AddItem(*window, "Minimize", "performMiniaturize:");
  QAction* zoom = AddItem(*window, "Zoom", "performZoom:");
  QAction* front = AddItem(*window, "Bring All to Front", "arrangeInFront:");
  QMenu* lowerWindow = bar.addMenu(QStringLiteral("window"));
  // An item on the bar itself has no menu to go into. Its action is a known one, yet its text must
  // stay, since actions are matched only one level down.
  QAction* plain = bar.addAction(QStringLiteral("No submenu"));
  plain->setObjectName(QStringLiteral("terminate:"));

  RetitleMainMenu(bar, KeyStrings());

  EXPECT_EQ(about->text(), "About Labeller now");
  EXPECT_EQ(services->title(), "<ServicesMenuTitle>");
  EXPECT_EQ(deepHide->text(), "deep hide");
  EXPECT_EQ(servicesSpace->title(), "Services ");
  EXPECT_EQ(hide->text(), "Hide Labeller");
  EXPECT_EQ(hideOthers->text(), "<hideOtherApplicationsMenuTitle>");
  EXPECT_EQ(showAll->text(), "<unhideAllApplicationsMenuTitle>");
  EXPECT_EQ(quit->text(), "Labeller quit");
  EXPECT_EQ(edit->title(), "Edit");
  EXPECT_EQ(editHide->text(), "Hide Labeller");
  EXPECT_EQ(unknown->text(), "Copy");
  EXPECT_EQ(window->title(), "<WindowMenuTitle>");
  EXPECT_EQ(minimize->text(), "<performMiniaturizeMenuTitle>");
  EXPECT_EQ(zoom->text(), "<performZoomMenuTitle>");
  EXPECT_EQ(front->text(), "<arrangeInFrontMenuTitle>");
  EXPECT_EQ(lowerWindow->title(), "window");
  EXPECT_EQ(plain->text(), "No submenu");
}

// UTF-8 texts, so that a failure shows them.
using Texts = std::vector<std::string>;

// Runs the assignment over texts held here and gives them back as they are then.
struct Assigned {
  // The entries made here refer to the strings inside `shared` and `groups`, so the texts are
  // moved into the fields first and neither vector may change size while the entries are in use.
  Assigned(Texts sharedTexts, std::vector<Texts> groupTexts)
      : shared(std::move(sharedTexts)), groups(std::move(groupTexts)) {
    // Takes the texts by reference: with a copy, the getters and setters would refer to strings
    // that are gone when the lambda returns.
    auto entries = [](Texts& texts) {
      std::vector<MnemonicText> list;
      for (std::string& text : texts) {
        list.push_back({[&text] { return QString::fromStdString(text); },
                        [&text](const QString& t) { text = t.toStdString(); }});
      }
      return list;
    };
    std::vector<std::vector<MnemonicText>> groupEntries;
    for (Texts& group : groups) {
      groupEntries.push_back(entries(group));
    }
    // Results come back through the setters, which write into the fields, so both can be compared
    // as soon as the constructor is done.
    AssignMnemonics(entries(shared), groupEntries);
  }
  Texts shared;
  std::vector<Texts> groups;
};

TEST(AssignMnemonicsTest, GivesEachTextALetterOfItsOwnWhereOneIsLeft) {
  struct Case {
    const char* what;
    Texts shared;
    std::vector<Texts> groups;
    Texts sharedAfter;
    std::vector<Texts> groupsAfter;
  };
  // Expected texts follow from which letters are left. "Reset" takes r, so "Rest" moves on to e.
  // The third "Apply" finds a and p taken, skips its second p as the same letter, and gets l.
  // "Exit" must leave e and x to the two groups and ends at i. In "Save && quit" the doubled
  // ampersand is literal text, so s is still given out and "Stop" gets t.
  const Case cases[] = {
      {"a word's first letter where free",
       {"Print test", "Reset", "Rest"},
       {},
       {"&Print test", "&Reset", "R&est"},
       {}},
      {"a mnemonic a text has is kept and its letter given to no other",
       {"&Help", "Hold"},
       {},
       {"&Help", "H&old"},
       {}},
      {"an earlier text gives up a letter a later one needs", {"Ab", "A"}, {}, {"A&b", "&A"}, {}},
      {"three like texts", {"Apply", "Apply", "Apply"}, {}, {"&Apply", "A&pply", "App&ly"}, {}},
      {"a shared text leaves each group the letters it needs",
       {"Exit"},
       {{"E"}, {"x"}},
       {"Ex&it"},
       {{"&E"}, {"&x"}}},
      {"a group's kept letter is not a shared text's",
       {"Save"},
       {{"&Some", "Sum"}},
       {"S&ave"},
       {{"&Some", "S&um"}}},
      {"groups may use the same letters", {}, {{"Apply"}, {"Apply"}}, {}, {{"&Apply"}, {"&Apply"}}},
      {"a text that can get none stays plain, the others still get theirs",
       {"A", "A", "B", "..."},
       {},
       {"&A", "A", "&B", "..."},
       {}},
      {"a doubled ampersand is no mnemonic",
       {"Save && quit", "Stop"},
       {},
       {"&Save && quit", "S&top"},
       {}},
      {"letters beyond ASCII, in either case",
       {"Ärger", "äh", "Über"},
       {},
       {"&Ärger", "ä&h", "&Über"},
       {}},
  };
  for (const Case& c : cases) {
    // The constructor takes its texts by value, so the table keeps the inputs unchanged.
    const Assigned assigned(c.shared, c.groups);
    EXPECT_EQ(assigned.shared, c.sharedAfter) << c.what;
    EXPECT_EQ(assigned.groups, c.groupsAfter) << c.what;
  }
}

// Checks that each text has a mnemonic whose letter neither `letters` nor an earlier
// text has, and adds the letters to `letters`.
void ExpectUnique(const Texts& texts, QString& letters) {
  for (const std::string& text : texts) {
    const QString marked = QString::fromStdString(text);
    // Finds the first ampersand, which would also be half of a doubled one; the texts given to
    // this check contain none of their own.
    const qsizetype at = marked.indexOf(u'&');
    // Without a mnemonic the index is -1 and the next lines would read the wrong character. The
    // assertion leaves only this function, so the remaining texts go unchecked but the caller goes
    // on.
    ASSERT_GE(at, 0) << text;
    // Lower case makes "Á" and "á" count as one letter, as they do for the assignment.
    const QChar letter = marked[at + 1].toLower();
    EXPECT_FALSE(letters.contains(letter)) << text;
    letters += letter;
  }
}

// A tab with three like buttons whose letters the window's shared texts would take if
// they chose first: they must leave the buttons three.
TEST(AssignMnemonicsTest, ThreeLikeButtonsOnATabBesideTheWindowsTexts) {
  const Texts shared{"Archivo", "Ventana", "Ayuda",      "Impresora:", "Leer los ajustes actuales",
                     "Salir",   "Básico",  "Calibración"};
  // Together with the eight shared texts these ten need 18 different letters. The three "Aplicar"
  // can only draw on a, p, l, i, c and r, and the three "Ajustes:" on a, j, u, s, t and e, so
  // shared texts taking their first letters could use up what the buttons need.
  const Texts calibration{
      "Ajustes:",        "Aplicar",  "Imprimir prueba", "Ajustes:",        "Aplicar",
      "Imprimir prueba", "Ajustes:", "Aplicar",         "Imprimir prueba", "Restablecer"};
  const Texts basic{"Ajustes:", "Aplicar", "Ajustes:", "Aplicar", "Restablecer"};
  const Assigned assigned(shared, {calibration, basic});
  for (const Texts& group : assigned.groups) {
    // Starts empty for each group: a letter may serve on both tabs, but within one tab it must
    // differ from those of the shared texts too, which are therefore added again each time.
    QString letters;
    ExpectUnique(assigned.shared, letters);
    ExpectUnique(group, letters);
  }
}

TEST(FormatWithNameTest, FillsTheFirstPlaceholderOnly) {
  EXPECT_EQ(FormatWithName("About %@", "App"), "About App");
  EXPECT_EQ(FormatWithName("%@ beenden", "App"), "App beenden");
  // Only the first placeholder is replaced; the second stays in the text as it is.
  EXPECT_EQ(FormatWithName("%@ and %@", "App"), "App and %@");
  // With nowhere to put it, the name is dropped rather than appended.
  EXPECT_EQ(FormatWithName("No placeholder", "App"), "No placeholder");
  EXPECT_EQ(FormatWithName("", "App"), "");
}

}  // namespace
}  // namespace lx4170
