// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include "platform/tick.h"

namespace lx4170 {
namespace {

using std::chrono::steady_clock;

TEST(TickCount, SixtyTicksPerSecond) {
  const steady_clock::time_point zero{};
  EXPECT_EQ(TicksAt(zero), 0u);
  EXPECT_EQ(TicksAt(zero + std::chrono::milliseconds(16)), 0u);
  EXPECT_EQ(TicksAt(zero + std::chrono::milliseconds(17)), 1u);
  EXPECT_EQ(TicksAt(zero + std::chrono::seconds(1)), 60u);
  // A day of uptime neither overflows nor loses ticks.
  EXPECT_EQ(TicksAt(zero + std::chrono::hours(24)), 24u * 3600u * 60u);
}

TEST(TickCount, TickStartIsTheFirstInstantOfItsTick) {
  for (std::uint64_t tick : {1ull, 59ull, 60ull, 61ull, 123456789ull, (1ull << 32) + 7}) {
    const auto start = TickStart(tick);
    EXPECT_EQ(TicksAt(start), tick);
    EXPECT_EQ(TicksAt(start - std::chrono::nanoseconds(1)), tick - 1);
  }
}

TEST(TickCount, WrapsAtThirtyTwoBits) {
  // The counter is the low 32 bits of the full tick number.
  const std::uint64_t full = (1ull << 32) + 5;
  EXPECT_EQ(static_cast<std::uint32_t>(TicksAt(TickStart(full))), 5u);
}

TEST(Pause, WaitsForTheNextTickChange) {
  const std::uint64_t before = TicksAt(steady_clock::now());
  const auto started = steady_clock::now();
  Pause(200);
  const std::uint64_t after = TicksAt(steady_clock::now());
  EXPECT_GT(after, before);
  // One tick at most, whatever the argument (generous bound for a loaded machine).
  EXPECT_LT(steady_clock::now() - started, std::chrono::seconds(1));
}

TEST(Pause, HookReplacesTheWait) {
  RecordingPauseHook hook;
  {
    ScopedPauseHook scope(hook);
    Pause(100);
    Pause(200);
  }
  EXPECT_EQ(hook.pauses, (std::vector<int>{100, 200}));
}

}  // namespace
}  // namespace lx4170
