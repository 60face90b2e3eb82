// SPDX-License-Identifier: MIT

// The progress panel and the printer-type filter of the selection dialog, offscreen.

#include "dialogs/progress.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/printer_select.h"
#include "dialogs/tests/qt_test_support.h"
#include "platform/log.h"
#include "usb/model.h"

namespace lx4170 {
namespace {

using ::testing::ElementsAre;
using ::testing::Eq;
using testing::Strings;
using testing::Text;

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  // Qt drops an event filter when its object is destroyed, so a counter on a test's stack may go
  // before the widget it watches.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    // False lets the event travel on to the widget; true would swallow the very painting being
    // counted.
    return false;
  }
};

// The panel is shared by the whole process, so what one test leaves in it (bar value, texts,
// owner) is still there for the next; TearDown only hides it. The member is fetched before the
// test body runs, so its log line never reaches a sink that the body installs.
class ProgressTest : public ::testing::Test {
 protected:
  void TearDown() override { panel->closePanel(); }
  std::shared_ptr<Kriv_Progress> panel = Kriv_Progress::sharedKriv_Progress(Strings());
};

// Three fetches but two lines: the fixture made the first one before the sink was in place.
TEST_F(ProgressTest, SharedPanelIsMadeOnceAndEveryCallLogs) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  const auto first = Kriv_Progress::sharedKriv_Progress(Strings());
  const auto second = Kriv_Progress::sharedKriv_Progress(Strings());
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, panel);
  EXPECT_THAT(log.lines, ElementsAre("Kriv_Progress:sharedKriv_Progress",
                                     "Kriv_Progress:sharedKriv_Progress"));
}

TEST_F(ProgressTest, OpenShowsBothTextsCentredWithTheBarAtTen) {
  // Moved away from 10 first, so that the 10 read below can only come from openPanel.
  panel->setProgressBarValue(80);
  panel->openPanel("FullcutProgress", "ProgressBar");
  ASSERT_TRUE(panel->progressWindow->isVisible());
  EXPECT_EQ(panel->progressMessage->text().toStdString(), Text("FullcutProgress"));
  EXPECT_EQ(panel->progressWindow->windowTitle().toStdString(), Text("ProgressBar"));
  EXPECT_EQ(panel->progressBar->value(), 10);
  const QPoint screenCentre = panel->progressWindow->screen()->availableGeometry().center();
  const QPoint panelCentre = panel->progressWindow->frameGeometry().center();
  // manhattanLength adds the horizontal and vertical offsets, so 2 allows one pixel each way, as
  // when an even size has no exact middle pixel.
  EXPECT_LE((screenCentre - panelCentre).manhattanLength(), 2);
}

TEST_F(ProgressTest, AbsentKeysGiveEmptyTexts) {
  // Real texts go in first; otherwise labels that were empty all along would pass too.
  panel->openPanel("ResetProgress", "ProgressBar");
  panel->openPanel(std::nullopt, std::nullopt);
  EXPECT_TRUE(panel->progressMessage->text().isEmpty());
  EXPECT_TRUE(panel->progressWindow->windowTitle().isEmpty());
}

TEST_F(ProgressTest, EveryValueIsDrawnAtOnceEvenWhenItDoesNotChange) {
  panel->openPanel("PowerOnProgress", "ProgressBar");
  PaintCounter counter(*panel->progressBar);
  panel->setProgressBarValue(20);
  EXPECT_EQ(panel->progressBar->value(), 20);
  const int afterFirst = counter.paints;
  EXPECT_GE(afterFirst, 1);
  // QProgressBar ignores a value it already has, so a second 20 is painted only if the panel asks
  // for the drawing itself. No event loop runs between these calls, so the paint has to happen
  // inside setProgressBarValue.
  panel->setProgressBarValue(20);
  EXPECT_GT(counter.paints, afterFirst);
  panel->setProgressBarValue(50);
  EXPECT_EQ(panel->progressBar->value(), 50);
}

TEST_F(ProgressTest, CloseOnlyHidesAndTheNextOpenShowsTheSameWindowAfresh) {
  QDialog* window = panel->progressWindow;
  panel->openPanel("LengthProgress", "ProgressBar");
  panel->setProgressBarValue(100);
  panel->closePanel();
  EXPECT_FALSE(window->isVisible());
  // Still 100 after closing: the return to 10 belongs to the next opening.
  EXPECT_EQ(panel->progressBar->value(), 100);
  panel->openPanel("TestPrintProgress", "ProgressBar");
  EXPECT_EQ(panel->progressWindow, window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(panel->progressMessage->text().toStdString(), Text("TestPrintProgress"));
  EXPECT_EQ(panel->progressBar->value(), 10);
}

TEST_F(ProgressTest, EscapeDoesNotCloseThePanelWhileACommandRuns) {
  panel->openPanel("ResetProgress", "ProgressBar");
  QTest::keyClick(panel->progressWindow, Qt::Key_Escape);
  EXPECT_TRUE(panel->progressWindow->isVisible());
}

TEST_F(ProgressTest, ThePanelBelongsToItsOwnerAndComesBackNormalAfterBeingMinimized) {
  QWidget owner;
  // Showing the owner creates its window handle. Without that, the transientParent comparison
  // below could match null with null and prove nothing.
  owner.show();
  panel->setOwner(&owner);
  panel->openPanel("LengthProgress", "ProgressBar");
  ASSERT_NE(panel->progressWindow->windowHandle(), nullptr);
  EXPECT_EQ(panel->progressWindow->windowHandle()->transientParent(), owner.windowHandle());
  EXPECT_FALSE(panel->progressWindow->windowFlags() & Qt::WindowMinimizeButtonHint);
  // Hiding a minimized window does not by itself clear its minimized state, so the next openPanel
  // has to bring it back to normal.
  panel->progressWindow->showMinimized();
  panel->closePanel();
  panel->openPanel("LengthProgress", "ProgressBar");
  EXPECT_FALSE(panel->progressWindow->windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(panel->progressWindow->isVisible());
  // The owner dies with this test while the panel lives on, so the tie is undone first.
  panel->setOwner(nullptr);
}

// openPanel puts the bar at 10 without a setProgressBarValue line of its own; the one expected
// comes from the explicit 40.
TEST_F(ProgressTest, OperationsLogTheirEntryLines) {
  RecordingLogSink log;
  ScopedLogSink scoped(log);
  panel->openPanel("ResetProgress", "ProgressBar");
  panel->setProgressBarValue(40);
  panel->closePanel();
  EXPECT_THAT(log.lines, ElementsAre("Kriv_Progress:openPanel", "Kriv_Progress:setProgressBarValue",
                                     "Kriv_Progress:closePanel"));
}

TEST(PrinterTypeTest, TheTypeMustBeginWithTheModelNameInAnyCase) {
  // Pins the name the rows below are written against. It has 18 characters: text after them is
  // accepted, while the 15 of "Varnesk LX-4170" are too few and a leading space shifts them all.
  EXPECT_EQ(model::ModelName(), "Varnesk LX-4170QDW");
  struct Case {
    const char* type;
    bool listed;
  };
  const Case cases[] = {
      {"Varnesk LX-4170QDW", true},
      {"varnesk lx-4170qdw", true},
      {"VARNESK LX-4170QDW", true},
      {"Varnesk LX-4170QDW, driver 1.2", true},
      {"Varnesk LX-4170", false},  // the model name without its last three characters
      {"Varnesk LX-4170QDX", false},
      {"Varnesk_LX-4170QDW", false},
      {" Varnesk LX-4170QDW", false},
      {"Orvald TP-20", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model::IsModelQueue(c.type), c.listed) << c.type;
  }
}

}  // namespace
}  // namespace lx4170
