#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/trace.h"

namespace lx4170 {
namespace {

TEST(LogSink, RecordsLinesAndRestoresPreviousSink) {
  RecordingLogSink outer;
  ScopedLogSink outer_scope(outer);
  {
    RecordingLogSink inner;
    ScopedLogSink inner_scope(inner);
    Log("CUsbCom:GetSettings");
    Logf("settings[%d]:%X", 30, 7);
    EXPECT_EQ(inner.lines, (std::vector<std::string>{"CUsbCom:GetSettings", "settings[30]:7"}));
  }
  Log("after");
  EXPECT_EQ(outer.lines, std::vector<std::string>{"after"});
}

TEST(TraceSink, JoinsFragmentsAsWritten) {
  RecordingTraceSink sink;
  ScopedTraceSink scope(sink);
  Trace("SendCommand");
  Tracef("[%X]", static_cast<unsigned>(static_cast<int>(static_cast<signed char>(0x9C))));
  Trace("\n");
  Tracef("open IOMasterPort = 0x%X = %d\n", static_cast<unsigned>(-4), -4);
  EXPECT_EQ(sink.text, "SendCommand[FFFFFF9C]\nopen IOMasterPort = 0xFFFFFFFC = -4\n");
}

TEST(TraceWanted, OnWithTheFlagOrTheVariable) {
  struct Case {
    const char* variable;  // null: not set
    bool verbose;
    bool wanted;
  };
  const Case cases[] = {
      {nullptr, false, false}, {nullptr, true, true}, {"", false, false},   {"0", false, false},
      {"0", true, true},       {"1", false, true},    {"yes", false, true},
  };
  const char* saved = std::getenv(kTraceVariable);
  const std::optional<std::string> before =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const Case& c : cases) {
    if (c.variable == nullptr) {
      unsetenv(kTraceVariable);
    } else {
      setenv(kTraceVariable, c.variable, 1);
    }
    EXPECT_EQ(TraceWanted(c.verbose), c.wanted)
        << (c.variable ? c.variable : "(unset)") << " verbose " << c.verbose;
  }
  if (before) {
    setenv(kTraceVariable, before->c_str(), 1);
  } else {
    unsetenv(kTraceVariable);
  }
}

TEST(Format, LongTextIsNotCut) {
  const std::string long_text(1000, 'x');
  EXPECT_EQ(Format("%s!", long_text.c_str()), long_text + "!");
  EXPECT_EQ(Format("%s", ""), "");
}

}  // namespace
}  // namespace lx4170
