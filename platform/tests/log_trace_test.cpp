// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/tests/child.h"
#include "platform/trace.h"

namespace lx4170 {
namespace {

// Checks where log and trace text ends up, when tracing is on, and how text is formatted and
// escaped. The sink tests install a recording sink for a scope and compare what it collected;
// nested scopes must end innermost first, because each puts back the sink it found. The system log
// test installs none, so Log falls through to syslog, and runs in a forked child whose private
// mounts let it replace /dev. The tracing switch comes from an environment variable, which its
// test saves and restores.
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
  // Only the line logged after the inner scope ended; the two inner lines did not reach the outer
  // sink as well.
  EXPECT_EQ(outer.lines, std::vector<std::string>{"after"});
}

// The real syslog(3) path: a child with a /dev of its own listens on /dev/log.
TEST(LogSink, TheSystemLogGetsTheLinesAtDebugPriority) {
  // The body reports through its returned string, since a gtest failure recorded in the forked
  // child would not reach this process.
  const ChildOutcome outcome = RunWithPrivateMounts([]() -> std::string {
    // Covers the machine's /dev only for this child; "SKIP" marks a refusal that the parent turns
    // into a skipped test.
    if (::mount("tmpfs", "/dev", "tmpfs", 0, "size=64k") != 0) {
      return std::string("SKIP no /dev of its own: ") + std::strerror(errno);
    }
    const int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    // Bound before Log runs, because syslog looks for the socket when it sends; the datagram then
    // waits in the queue, so one thread can log and read.
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      return std::string("cannot listen on /dev/log: ") + std::strerror(errno);
    }
    Log("CUsbCom:GetSettings");
    pollfd ready{listener, POLLIN, 0};
    // Waits five seconds at most, so a lost line fails the test and does not hang it.
    if (::poll(&ready, 1, 5000) != 1) {
      return "no line reached /dev/log";
    }
    char buffer[512] = {};
    const ssize_t n = ::recv(listener, buffer, sizeof buffer - 1, 0);
    // A failed recv gives an empty line, which the check below reports.
    const std::string line(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    // <15>: facility LOG_USER (8) plus priority LOG_DEBUG (7).
    if (!line.starts_with("<15>") || line.find("lx4170-settings[") == std::string::npos ||
        !line.ends_with("CUsbCom:GetSettings")) {
      return "unexpected line: " + line;
    }
    return "";
  });
  if (!outcome.ran || outcome.text.starts_with("SKIP")) {
    GTEST_SKIP() << outcome.text;
  }
  EXPECT_EQ(outcome.text, "");
}

TEST(TraceSink, JoinsFragmentsAsWritten) {
  RecordingTraceSink sink;
  ScopedTraceSink scope(sink);
  Trace("SendCommand");
  // 0x9C as a signed char is -100; widened to int it is sign-extended, hence FFFFFF9C and not 9C.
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
    // Keeps whatever arrives, so the empty text below shows that Tracef passed nothing on.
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

TEST(TraceWanted, OnWithTheFlagOrTheVariable) {
  struct Case {
    const char* variable;  // null: not set
    bool verbose;
    bool wanted;
    // False when the variable's text is no accepted word; the flag alone then decides.
    bool understood;
  };
  const Case cases[] = {
      {.variable = nullptr, .verbose = false, .wanted = false, .understood = true},
      {.variable = nullptr, .verbose = true, .wanted = true, .understood = true},
      {.variable = "", .verbose = false, .wanted = false, .understood = true},
      {.variable = "0", .verbose = false, .wanted = false, .understood = true},
      {.variable = "0", .verbose = true, .wanted = true, .understood = true},
      {.variable = "no", .verbose = false, .wanted = false, .understood = true},
      {.variable = "FALSE", .verbose = false, .wanted = false, .understood = true},
      {.variable = "off", .verbose = false, .wanted = false, .understood = true},
      {.variable = "1", .verbose = false, .wanted = true, .understood = true},
      {.variable = "yes", .verbose = false, .wanted = true, .understood = true},
      {.variable = "True", .verbose = false, .wanted = true, .understood = true},
      {.variable = "on", .verbose = false, .wanted = true, .understood = true},
      {.variable = "2", .verbose = false, .wanted = false, .understood = false},
      {.variable = " yes", .verbose = false, .wanted = false, .understood = false},
      {.variable = "nope", .verbose = true, .wanted = true, .understood = false},
  };
  const char* saved = std::getenv(kTraceVariable);
  // A copy, because setenv and unsetenv below may invalidate the pointer from getenv.
  const std::optional<std::string> before =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const Case& c : cases) {
    if (c.variable == nullptr) {
      unsetenv(kTraceVariable);
    } else {
      setenv(kTraceVariable, c.variable, 1);
    }
    const char* shown = c.variable ? c.variable : "(unset)";
    EXPECT_EQ(TraceWanted(c.verbose), c.wanted) << shown << " verbose " << c.verbose;
    // The rejected text comes back exactly as set, leading blank included.
    EXPECT_EQ(TraceVariableNotUnderstood(),
              c.understood ? std::nullopt : std::optional<std::string>(c.variable))
        << shown;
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
  // A size of zero takes VFormat's early return.
  EXPECT_EQ(Format("%s", ""), "");
}

TEST(EscapeControls, WritesWhatATerminalWouldActOnAsEscapes) {
  const struct {
    // A std::string and not a char pointer, so that the "a\0b" case keeps its NUL and its three
    // bytes.
    std::string text;
    std::string escaped;
  } cases[] = {
      {"Varnesk LX-4170QDW", "Varnesk LX-4170QDW"},
      {"", ""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA8"},
      {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"line\nnext\tcol\r", "line\\x0Anext\\x09col\\x0D"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7F", "\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\u009B31m"},            // C1 CSI in UTF-8
      {"\xC2\xA0", "\xC2\xA0"},  // U+00A0 is printable
      {"\x9B"
       "31m \xFF",
       "\\x9B31m \\xFF"},                   // bytes that are not UTF-8
      {"\xC3", "\\xC3"},                    // a cut sequence
      {"\xE2\x82", "\\xE2\\x82"},           // a cut three-byte sequence
      {"\xC0\xAF", "\\xC0\\xAF"},           // an overlong slash
      {"\xC0\x80", "\\xC0\\x80"},           // an overlong NUL
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"C:\\dir", "C:\\\\dir"},
  };
  for (const auto& c : cases) {
    // Puts the input into a failure's message, as the loop has one EXPECT for all cases.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapeControls(c.text), c.escaped);
  }
}

}  // namespace
}  // namespace lx4170
