// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/scoped_sink.h"

namespace lx4170 {

// 1/60 s ticks of std::chrono::steady_clock as an unsigned 32-bit number that wraps.
std::uint32_t TickCount();

// The full (unwrapped) tick number at `time`, and the first instant of tick `tick`.
std::uint64_t TicksAt(std::chrono::steady_clock::time_point time);
std::chrono::steady_clock::time_point TickStart(std::uint64_t tick);

// Sleeps the calling thread until the tick counter next changes (no spinning).
void WaitForTickChange();

// The transport's pause. By default it waits for the next tick change, whatever n is.
// A hook replaces the wait: the window keeps painting during it, tests record it.
class PauseHook {
 public:
  virtual ~PauseHook() = default;
  virtual void Pause(int n) = 0;
};

void Pause(int n);

// Makes a hook the current pause hook while it lives.
using ScopedPauseHook = ScopedSink<PauseHook>;

// Asks the exchange running on this thread to end early: the transport's next read cycle
// fails, and it opens and writes nothing more. A window installs one while it runs a
// command that its user may cancel or close.
class StopSignal {
 public:
  virtual ~StopSignal() = default;
  virtual bool StopRequested() const = 0;
};

using ScopedStopSignal = ScopedSink<StopSignal>;

// Whether the current stop signal asks for a stop; false without one.
bool StopRequested();

// Records each pause's argument and returns at once.
class RecordingPauseHook : public PauseHook {
 public:
  void Pause(int n) override { pauses.push_back(n); }
  std::vector<int> pauses;
};

}  // namespace lx4170
