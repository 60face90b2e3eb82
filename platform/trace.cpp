#include "platform/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/format.h"

namespace lx4170 {
namespace {

class StderrSink : public TraceSink {
 public:
  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

std::atomic<TraceSink*> current_sink{nullptr};

TraceSink& CurrentSink() {
  if (TraceSink* sink = current_sink.load()) {
    return *sink;
  }
  static StderrSink stderr_sink;
  return stderr_sink;
}

}  // namespace

void Trace(std::string_view text) {
  CurrentSink().Write(text);
}

void Tracef(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  Trace(text);
}

bool TraceWanted(bool verboseFlag) {
  const char* value = std::getenv(kTraceVariable);
  return verboseFlag ||
         (value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0");
}

ScopedTraceSink::ScopedTraceSink(TraceSink& sink) : previous_(current_sink.exchange(&sink)) {}

ScopedTraceSink::~ScopedTraceSink() {
  current_sink.store(previous_);
}

}  // namespace lx4170
