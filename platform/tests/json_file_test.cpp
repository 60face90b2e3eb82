// SPDX-License-Identifier: MIT

// The rule for the JSON files the system reads: what is refused, and where it is.

#include "platform/json_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fd.h"

namespace lx4170 {
namespace {

// Runs texts that break or keep the JSON rule through ParseJsonDocument, then pipes full of blanks
// through ReadJsonFile. Each row of the refusal table pairs a text with the expected place,
// message start and repeated key, and one loop checks them all. Nested supplies both parser tests
// with depths just past the limit and right at it.
struct RefusedCase {
  std::string name;
  std::string text;
  std::size_t line;
  // For a repeated key this is its opening quote, hence 14 in the first row; for the number too
  // large it is the last digit.
  std::size_t column;
  std::string what;  // the problem starts with this
  std::optional<std::string> duplicateKey;
};

// Nested(2) is "[[]]": the innermost list is empty, so the text is exactly `depth` levels deep.
std::string Nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonDocument, WhatBreaksTheRuleIsRefusedNamingLineAndColumn) {
  // In the 100,000-level row ten bytes come before the first bracket and the object itself is
  // level 1, so the 64th bracket opens level 65, at column 10 + 64 = 74. The NUL row passes its
  // length, 15 + 1 + 16 = 32, because a string made from the bare literal would end at the NUL.
  const std::vector<RefusedCase> cases = {
      {.name = "key twice",
       .text = R"({"power": 1, "power": 0})",
       .line = 1,
       .column = 14,
       .what = "the key \"power\" appears twice (first on line 1)",
       .duplicateKey = "power"},
      {.name = "key twice, one escaped",
       .text = "{\"a\": 1,\n \"\\u0061\": 2}",
       .line = 2,
       .column = 2,
       .what = "the key \"a\" appears twice (first on line 1)",
       .duplicateKey = "a"},
      {.name = "key twice in a nested object",
       .text = "{\"settings\": {\"power\": 1},\n\"x\": {\"y\": {\"z\": 1, \"z\": 2}}}",
       .line = 2,
       .column = 21,
       .what = "the key \"z\" appears twice (first on line 2)",
       .duplicateKey = "z"},
      {.name = "object twice",
       .text = "{\"settings\": {\"power\": 1},\n \"settings\": {\"length\": 2}}",
       .line = 2,
       .column = 2,
       .what = "the key \"settings\" appears twice (first on line 1)",
       .duplicateKey = "settings"},
      {.name = "key twice in an object in a list",
       .text = R"([{"a": 1}, {"b": 1, "b": 2}])",
       .line = 1,
       .column = 21,
       .what = "the key \"b\" appears twice",
       .duplicateKey = "b"},
      {.name = "one level too deep",
       .text = Nested(kMaxJsonDepth + 1),
       .line = 1,
       .column = kMaxJsonDepth + 1,
       .what = "nested deeper than 64 levels",
       .duplicateKey = std::nullopt},
      {.name = "100,000 levels deep",
       .text = "{\"power\": " + Nested(100'000) + "}",
       .line = 1,
       .column = 10 + kMaxJsonDepth,
       .what = "nested deeper than 64 levels",
       .duplicateKey = std::nullopt},
      {.name = "NUL and a second object",
       .text = std::string("{\"power\": \"ON\"}\0{\"power\": \"OFF\"}", 32),
       .line = 1,
       .column = 16,
       .what = "a NUL byte",
       .duplicateKey = std::nullopt},
      {.name = "a second object",
       .text = "{\"power\": \"ON\"}\n{\"power\": \"OFF\"}",
       .line = 2,
       .column = 1,
       .what = "syntax error while parsing value - unexpected '{'; expected end of input",
       .duplicateKey = std::nullopt},
      {.name = "a number too large",
       .text = "{\"power\": [1,\n 2E444]}",
       .line = 2,
       .column = 6,
       .what = "a number too large",
       .duplicateKey = std::nullopt},
      {.name = "cut short",
       .text = "{\n  \"power\": \"ON\",\n",
       .line = 3,
       .column = 1,
       .what = "syntax error while parsing object key",
       .duplicateKey = std::nullopt},
      // The parser's message without the text it last read, so without escapes of its own.
      {.name = "lone surrogate",
       .text = R"({"power": "\ud800"})",
       .line = 1,
       .column = 18,
       .what =
           "syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
           "followed by U+DC00..U+DFFF",
       .duplicateKey = std::nullopt},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const JsonDocument document = ParseJsonDocument(c.text);
    ASSERT_TRUE(document.problem);
    EXPECT_EQ(document.problem->line, c.line) << document.problem->Text();
    EXPECT_EQ(document.problem->column, c.column) << document.problem->Text();
    EXPECT_EQ(document.problem->what.rfind(c.what, 0), 0u) << document.problem->what;
    EXPECT_EQ(document.problem->what.find("last read"), std::string::npos);
    EXPECT_EQ(document.problem->duplicateKey, c.duplicateKey);
    EXPECT_TRUE(document.value.is_null());
  }
}

// A key may come back in a sibling or inner object, brackets inside a string add no depth, and the
// escaped key is "b", which differs from both others. In the last text the object plus 63 lists
// make exactly 64 levels, with blanks after the value.
TEST(JsonDocument, TakesWhatKeepsTheRule) {
  for (const std::string& text :
       {std::string(R"({"a": {"k": 1}, "b": {"k": 1}, "c": [{"k": 1}, {"k": 2}]})"),
        std::string(R"({"a\"b": 1, "a": "{[\"", "\u0062": [1, {"a": 2}]})"),
        "{\"x\": " + Nested(kMaxJsonDepth - 1) + "}\n\t "}) {
    SCOPED_TRACE(text);
    const JsonDocument document = ParseJsonDocument(text);
    // The streamed text is evaluated on failure alone, so the empty optional is not dereferenced
    // when the check passes.
    EXPECT_FALSE(document.problem) << document.problem->Text();
    EXPECT_TRUE(document.value.is_object());
  }
}

TEST(JsonFileRead, StopsOneByteBeyondTheLimit) {
  for (const std::size_t size : {kMaxJsonFileSize, kMaxJsonFileSize + 1, 4 * kMaxJsonFileSize}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    Fd read_end(ends[0]);
    std::string sent(size, ' ');
    // Written from a child, so that a reader that stops early does not block the writer.
    const pid_t writer = ::fork();
    if (writer == 0) {
      ::close(ends[0]);
      for (std::size_t done = 0; done < sent.size();) {
        const ssize_t n = ::write(ends[1], sent.data() + done, sent.size() - done);
        if (n <= 0) {
          ::_exit(0);
        }
        done += static_cast<std::size_t>(n);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    std::string text;
    // The reader meets the end of the pipe because the parent has closed its own write end; an
    // open copy would leave it waiting after the child exits.
    const JsonRead result = ReadJsonFile(read_end.get(), text);
    // Must come before the wait: with 4 MiB to send, the child may still be blocked in write, and
    // losing the last read end is what makes that write fail.
    read_end.Close();
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(result, size <= kMaxJsonFileSize ? JsonRead::kWhole : JsonRead::kTooLarge) << size;
    // Leaves room for one 4096-byte block past the limit, yet a reader that swallowed all 4 MiB
    // would fail here.
    EXPECT_LE(text.size(), kMaxJsonFileSize + 4096);
  }
}

}  // namespace
}  // namespace lx4170
