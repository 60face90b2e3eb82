// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scoped_sink.h"

namespace lx4170 {

// Destination of the system's log lines. The default sink is syslog(3) with the
// ident "lx4170-settings", facility LOG_USER, priority LOG_DEBUG; tests install a
// RecordingLogSink.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(std::string_view line) = 0;
};

// Writes one log line to the current sink.
void Log(std::string_view line);
void Logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Makes a sink the current log sink while it lives.
using ScopedLogSink = ScopedSink<LogSink>;

class RecordingLogSink : public LogSink {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace lx4170
