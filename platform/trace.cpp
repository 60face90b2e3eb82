// SPDX-License-Identifier: MIT

#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/format.h"

namespace lx4170 {
namespace {

// Passes trace fragments to the current sink, or to standard error when no sink is installed. The
// sink is looked up anew at each call, so a change takes effect with the next fragment, and a
// formatted text is built only for a sink that listens.
class StderrSink : public TraceSink {
 public:
  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

TraceSink& CurrentSink() {
  if (TraceSink* sink = ScopedTraceSink::Current()) {
    return *sink;
  }
  // Static because the caller gets a reference that must outlive this call.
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

bool TraceWanted(bool verboseFlag) {
  const char* value = std::getenv(kTraceVariable);
  return verboseFlag ||
         (value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0");
}

}  // namespace lx4170
