// SPDX-License-Identifier: MIT

#include "platform/log.h"

#include <syslog.h>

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

LogSink& CurrentSink() {
  if (LogSink* sink = ScopedLogSink::Current()) {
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

}  // namespace lx4170
