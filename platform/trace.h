// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/scoped_sink.h"

namespace lx4170 {

// Destination of the transport's step-by-step trace. Trace texts are fragments:
// a text without a line end runs on into the next one. The default sink is
// standard error.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Write(std::string_view text) = 0;
  // Whether the sink keeps what it is given; a sink that drops it saves the formatting.
  virtual bool Listens() const { return true; }
};

// Whether the current sink keeps the trace: callers that build a trace text from parts
// build it only then.
bool TraceListens();
void Trace(std::string_view text);
// Formats the text only when the current sink listens.
void Tracef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Makes a sink the current trace sink while it lives.
using ScopedTraceSink = ScopedSink<TraceSink>;

class RecordingTraceSink : public TraceSink {
 public:
  void Write(std::string_view fragment) override { text.append(fragment); }
  std::string text;
};

// The environment variable that asks both programs for the trace.
inline constexpr const char* kTraceVariable = "LX4170_TRACE";

// What a value of LX4170_TRACE asks for: "1", "yes", "true" and "on" (in any letter
// case) turn the trace on; no value, "", "0", "no", "false" and "off" leave it off; any
// other value is not understood and leaves it off too.
enum class TraceSetting { kOff, kOn, kNotUnderstood };
TraceSetting TraceSettingOf(const char* value);

// Whether the trace is to be written: asked for on the command line (`verboseFlag`,
// --verbose) or by LX4170_TRACE.
bool TraceWanted(bool verboseFlag);

// The value of LX4170_TRACE when it is not understood, for the one line that says so.
std::optional<std::string> TraceVariableNotUnderstood();

// Drops the trace (the command-line tool without --verbose).
class NullTraceSink : public TraceSink {
 public:
  void Write(std::string_view) override {}
  bool Listens() const override { return false; }
};

}  // namespace lx4170
