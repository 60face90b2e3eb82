// SPDX-License-Identifier: MIT

// The transport's pause in the window: the event loop gets its turn, so that timers run
// and windows are drawn while an exchange keeps the user-interface thread busy.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/qt_ports.h"
#include "platform/tick.h"

namespace lx4170 {
namespace {

class EventCounter final : public QObject {
 public:
  explicit EventCounter(QObject& target, QEvent::Type type) : type_(type) {
    target.installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) {
      ++count;
    }
    return false;
  }

 private:
  QEvent::Type type_;
};

TEST(QtPauseHookTest, APauseRunsDueTimersAndPendingPaintsThenWaitsForTheNextTick) {
  QtPauseHook hook;
  ScopedPauseHook scoped(hook);
  QWidget window;
  window.resize(100, 60);
  window.show();
  QCoreApplication::processEvents();
  EventCounter paints(window, QEvent::Paint);
  bool timerRan = false;
  QTimer::singleShot(0, &window, [&timerRan] { timerRan = true; });
  window.update();

  const std::uint64_t before = TicksAt(std::chrono::steady_clock::now());
  Pause(200);
  EXPECT_GT(TicksAt(std::chrono::steady_clock::now()), before);
  EXPECT_TRUE(timerRan);
  EXPECT_GE(paints.count, 1);
}

}  // namespace
}  // namespace lx4170
