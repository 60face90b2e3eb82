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

namespace lx4170 {
namespace {

// Every key gives "<key>", except for the ones the test sets.
class KeyStrings final : public StringsTable {
 public:
  std::string localizedString(std::string_view key) const override {
    const auto found = texts.find(std::string(key));
    return found != texts.end() ? found->second : "<" + std::string(key) + ">";
  }
  std::map<std::string, std::string> texts{{"MainWindowTitle", "Labeller"},
                                           {"AboutMenuTitle", "About %@ now"},
                                           {"hideMenuTitle", "Hide %@"},
                                           {"terminateMenuTitle", "%@ quit"}};
};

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
  QAction* deepHide = AddItem(*services, "deep hide", "hide:");
  QMenu* servicesSpace = app->addMenu(QStringLiteral("Services "));
  QAction* hide = AddItem(*app, "Hide", "hide:");
  QAction* hideOthers = AddItem(*app, "Hide Others", "hideOtherApplications:");
  QAction* showAll = AddItem(*app, "Show All", "unhideAllApplications:");
  QAction* quit = AddItem(*app, "Quit", "terminate:");
  QMenu* edit = bar.addMenu(QStringLiteral("Edit"));
  QAction* editHide = AddItem(*edit, "Hide here too", "hide:");
  QAction* unknown = AddItem(*edit, "Copy", "copy:");
  QMenu* window = bar.addMenu(QStringLiteral("Window"));
  QAction* minimize = AddItem(*window, "Minimize", "performMiniaturize:");
  QAction* zoom = AddItem(*window, "Zoom", "performZoom:");
  QAction* front = AddItem(*window, "Bring All to Front", "arrangeInFront:");
  QMenu* lowerWindow = bar.addMenu(QStringLiteral("window"));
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

TEST(AssignMnemonicsTest, ALetterATextHasAlreadyIsNotGivenToAnother) {
  std::vector<QString> texts{"&Help", "Hold"};
  std::vector<MnemonicText> entries;
  for (QString& text : texts) {
    entries.push_back({[&text] { return text; }, [&text](const QString& t) { text = t; }});
  }
  QString taken;
  AssignMnemonics(entries, taken);
  EXPECT_EQ(texts, (std::vector<QString>{"&Help", "H&old"}));
}

TEST(FormatWithNameTest, FillsTheFirstPlaceholderOnly) {
  EXPECT_EQ(FormatWithName("About %@", "App"), "About App");
  EXPECT_EQ(FormatWithName("%@ beenden", "App"), "App beenden");
  EXPECT_EQ(FormatWithName("%@ and %@", "App"), "App and %@");
  EXPECT_EQ(FormatWithName("No placeholder", "App"), "No placeholder");
  EXPECT_EQ(FormatWithName("", "App"), "");
}

}  // namespace
}  // namespace lx4170
