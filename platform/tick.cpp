// SPDX-License-Identifier: MIT

#include "platform/tick.h"

#include <thread>

namespace lx4170 {
namespace {

// Maps steady_clock time to numbers of 1/60 s ticks and back, and sleeps on that mapping until the
// next tick begins. A pause goes to the current hook if there is one and otherwise falls through
// to that sleep; the stop query asks the current signal in the same way.
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kTicksPerSecond = 60;

}  // namespace

std::uint64_t TicksAt(std::chrono::steady_clock::time_point time) {
  const auto nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  const auto seconds = static_cast<std::uint64_t>(nanos / kNanosPerSecond);
  const auto rest = static_cast<std::uint64_t>(nanos % kNanosPerSecond);
  // Whole seconds and the remainder are scaled apart: multiplying all nanoseconds by 60 would
  // overflow 64 unsigned bits after about 9.7 years.
  return seconds * kTicksPerSecond + rest * kTicksPerSecond / kNanosPerSecond;
}

// Tick 1 starts at 16666667 ns: times 60 that is 1000000020, so TicksAt gives 1, while 16666666
// would still give 0.
std::chrono::steady_clock::time_point TickStart(std::uint64_t tick) {
  const std::uint64_t seconds = tick / kTicksPerSecond;
  const std::uint64_t part = tick % kTicksPerSecond;
  // Round up so that TicksAt(TickStart(t)) == t.
  const std::uint64_t rest = (part * kNanosPerSecond + kTicksPerSecond - 1) / kTicksPerSecond;
  const auto nanos = static_cast<std::int64_t>(seconds * kNanosPerSecond + rest);
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos));
}

std::uint32_t TickCount() {
  return static_cast<std::uint32_t>(TicksAt(std::chrono::steady_clock::now()));
}

void WaitForTickChange() {
  const std::uint64_t start = TicksAt(std::chrono::steady_clock::now());
  while (TicksAt(std::chrono::steady_clock::now()) == start) {
    std::this_thread::sleep_until(TickStart(start + 1));
  }
}

void Pause(int n) {
  if (PauseHook* hook = ScopedPauseHook::Current()) {
    hook->Pause(n);
    return;
  }
  WaitForTickChange();
}

bool StopRequested() {
  const StopSignal* signal = ScopedStopSignal::Current();
  return signal != nullptr && signal->StopRequested();
}

}  // namespace lx4170
