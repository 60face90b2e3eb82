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

struct RefusedCase {
  std::string name;
  std::string text;
  std::size_t line;
  std::size_t column;
  std::string what;  // the problem starts with this
  std::optional<std::string> duplicateKey;
};

std::string Nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonDocument, WhatBreaksTheRuleIsRefusedNamingLineAndColumn) {
  const std::vector<RefusedCase> cases = {
      {"key twice", R"({"power": 1, "power": 0})", 1, 14,
       "the key \"power\" appears twice (first on line 1)", "power"},
      {"key twice, one escaped", "{\"a\": 1,\n \"\\u0061\": 2}", 2, 2,
       "the key \"a\" appears twice (first on line 1)", "a"},
      {"key twice in a nested object",
       "{\"settings\": {\"power\": 1},\n\"x\": {\"y\": {\"z\": 1, \"z\": 2}}}", 2, 21,
       "the key \"z\" appears twice (first on line 2)", "z"},
      {"object twice", "{\"settings\": {\"power\": 1},\n \"settings\": {\"length\": 2}}", 2, 2,
       "the key \"settings\" appears twice (first on line 1)", "settings"},
      {"key twice in an object in a list", R"([{"a": 1}, {"b": 1, "b": 2}])", 1, 21,
       "the key \"b\" appears twice", "b"},
      {"one level too deep", Nested(kMaxJsonDepth + 1), 1, kMaxJsonDepth + 1,
       "nested deeper than 64 levels", std::nullopt},
      {"100,000 levels deep", "{\"power\": " + Nested(100'000) + "}", 1, 10 + kMaxJsonDepth,
       "nested deeper than 64 levels", std::nullopt},
      {"NUL and a second object", std::string("{\"power\": \"ON\"}\0{\"power\": \"OFF\"}", 32), 1,
       16, "a NUL byte", std::nullopt},
      {"a second object", "{\"power\": \"ON\"}\n{\"power\": \"OFF\"}", 2, 1,
       "syntax error while parsing value - unexpected '{'; expected end of input", std::nullopt},
      {"a number too large", "{\"power\": [1,\n 2E444]}", 2, 6, "a number too large", std::nullopt},
      {"cut short", "{\n  \"power\": \"ON\",\n", 3, 1, "syntax error while parsing object key",
       std::nullopt},
      // The parser's message without the text it last read, so without escapes of its own.
      {"lone surrogate", R"({"power": "\ud800"})", 1, 18,
       "syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
       "followed by U+DC00..U+DFFF",
       std::nullopt},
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

TEST(JsonDocument, TakesWhatKeepsTheRule) {
  for (const std::string& text :
       {std::string(R"({"a": {"k": 1}, "b": {"k": 1}, "c": [{"k": 1}, {"k": 2}]})"),
        std::string(R"({"a\"b": 1, "a": "{[\"", "\u0062": [1, {"a": 2}]})"),
        "{\"x\": " + Nested(kMaxJsonDepth - 1) + "}\n\t "}) {
    SCOPED_TRACE(text);
    const JsonDocument document = ParseJsonDocument(text);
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
    const JsonRead result = ReadJsonFile(read_end.get(), text);
    read_end.Close();
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(result, size <= kMaxJsonFileSize ? JsonRead::kWhole : JsonRead::kTooLarge) << size;
    EXPECT_LE(text.size(), kMaxJsonFileSize + 4096);
  }
}

}  // namespace
}  // namespace lx4170
