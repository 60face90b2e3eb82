// SPDX-License-Identifier: MIT

#pragma once

#include <atomic>

namespace lx4170 {

// Makes `sink` the current sink of its kind (a log sink, a trace sink, a pause hook)
// while this object lives, and gives the previous one back after. Current() is the
// innermost sink installed, or nullptr where the kind's default applies.
template <typename Sink>
class ScopedSink {
 public:
  explicit ScopedSink(Sink& sink) : previous_(Slot().exchange(&sink)) {}
  ~ScopedSink() { Slot().store(previous_); }
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

  static Sink* Current() { return Slot().load(); }

 private:
  static std::atomic<Sink*>& Slot() {
    static std::atomic<Sink*> slot{nullptr};
    return slot;
  }

  Sink* previous_;
};

}  // namespace lx4170
