#include <gtest/gtest.h>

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

// A sink that does not listen is given nothing, and an inner sink's end gives the
// outer one back.
TEST(TraceSink, TextGoesOnlyToASinkThatListens) {
  class DeafSink final : public TraceSink {
   public:
    void Write(std::string_view fragment) override { text.append(fragment); }
    bool Listens() const override { return false; }
    std::string text;
  };
  RecordingTraceSink outer;
  ScopedTraceSink outer_scope(outer);
  {
    DeafSink deaf;
    ScopedTraceSink deaf_scope(deaf);
    EXPECT_FALSE(TraceListens());
    Tracef("ReceiveStart %d\n", 32);
    EXPECT_EQ(deaf.text, "");
  }
  EXPECT_TRUE(TraceListens());
  Tracef("ReceiveStart %d\n", 32);
  EXPECT_EQ(outer.text, "ReceiveStart 32\n");
}

TEST(Format, LongTextIsNotCut) {
  const std::string long_text(1000, 'x');
  EXPECT_EQ(Format("%s!", long_text.c_str()), long_text + "!");
  EXPECT_EQ(Format("%s", ""), "");
}

}  // namespace
}  // namespace lx4170
