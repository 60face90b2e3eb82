// SPDX-License-Identifier: MIT

#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/format.h"

namespace lx4170 {
namespace {

// Sends trace text to the sink a ScopedTraceSink has installed, or to standard error when there is
// none, and separately works out whether a trace was asked for. The sink is looked up afresh on
// each call, so a newly installed one takes effect at once. TraceWanted only gives an answer: no
// function here installs a sink because of it.
class StderrSink : public TraceSink {
 public:
  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

TraceSink& CurrentSink() {
  if (TraceSink* sink = ScopedTraceSink::Current()) {
    return *sink;
  }
  static StderrSink stderr_sink;
  return stderr_sink;
}

}  // namespace

bool TraceListens() {
  return CurrentSink().Listens();
}

void Trace(std::string_view text) {
  CurrentSink().Write(text);
}

void Tracef(const char* format, ...) {
  TraceSink& sink = CurrentSink();
  if (!sink.Listens()) {
    return;
  }
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  sink.Write(text);
}

TraceSetting TraceSettingOf(const char* value) {
  if (value == nullptr) {
    return TraceSetting::kOff;
  }
  std::string folded(value);
  // Only ASCII capitals are folded, whatever the locale, so "YES" matches "yes". Blanks are not
  // trimmed: "on " ends up as kNotUnderstood.
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  for (const std::string_view on : {"1", "yes", "true", "on"}) {
    if (folded == on) {
      return TraceSetting::kOn;
    }
  }
  for (const std::string_view off : {"", "0", "no", "false", "off"}) {
    if (folded == off) {
      return TraceSetting::kOff;
    }
  }
  return TraceSetting::kNotUnderstood;
}

bool TraceWanted(bool verboseFlag) {
  return verboseFlag || TraceSettingOf(std::getenv(kTraceVariable)) == TraceSetting::kOn;
}

std::optional<std::string> TraceVariableNotUnderstood() {
  const char* value = std::getenv(kTraceVariable);
  if (TraceSettingOf(value) != TraceSetting::kNotUnderstood) {
    return std::nullopt;
  }
  // A null value cannot get here, since TraceSettingOf maps null to kOff.
  return std::string(value);
}

}  // namespace lx4170
