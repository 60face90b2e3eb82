#include "platform/log.h"

#include <syslog.h>

#include <atomic>
#include <string>

#include "platform/format.h"

namespace lx4170 {
namespace {

class SyslogSink : public LogSink {
 public:
  SyslogSink() { openlog("lx4170-settings", LOG_PID, LOG_USER); }
  ~SyslogSink() override { closelog(); }
  void Write(std::string_view line) override {
    // The lines trace what the program does, step by step: debug, not news.
    const std::string text(line);
    syslog(LOG_DEBUG, "%s", text.c_str());
  }
};

std::atomic<LogSink*> current_sink{nullptr};

LogSink& CurrentSink() {
  if (LogSink* sink = current_sink.load()) {
    return *sink;
  }
  static SyslogSink syslog_sink;
  return syslog_sink;
}

}  // namespace

void Log(std::string_view line) {
  CurrentSink().Write(line);
}

void Logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = VFormat(format, args);
  va_end(args);
  Log(line);
}

ScopedLogSink::ScopedLogSink(LogSink& sink) : previous_(current_sink.exchange(&sink)) {}

ScopedLogSink::~ScopedLogSink() {
  current_sink.store(previous_);
}

}  // namespace lx4170
