// SPDX-License-Identifier: MIT

#include "platform/json_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <vector>

namespace lx4170 {
namespace {

using Json = nlohmann::ordered_json;

// One pass over the structure of a text, lenient about everything else (the parser
// judges that): finds NUL bytes, nesting deeper than the limit, and keys that appear
// twice in one object. Stops at the first of each that it finds.
class Scan {
 public:
  explicit Scan(std::string_view text) : text_(text) { Run(); }

  // NUL bytes and the depth: found before the parser sees the text.
  std::optional<JsonProblem> danger;
  std::optional<JsonProblem> duplicate;

 private:
  struct Level {
    bool object = false;
    bool expectKey = false;
    std::map<std::string, std::size_t> keys;  // key, line
  };

  JsonProblem At(std::size_t offset, std::string what) const {
    std::size_t line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        start = i + 1;
      }
    }
    return JsonProblem{line, offset - start + 1, std::move(what), std::nullopt};
  }

  void Run() {
    std::vector<Level> levels;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '\0') {
        danger = At(i, "a NUL byte");
        return;
      }
      if (c == '{' || c == '[') {
        levels.push_back({c == '{', c == '{', {}});
        if (levels.size() > kMaxJsonDepth) {
          danger = At(i, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
          return;
        }
      } else if (c == '}' || c == ']') {
        if (!levels.empty()) {
          levels.pop_back();
        }
      } else if (c == ',' && !levels.empty()) {
        levels.back().expectKey = levels.back().object;
      } else if (c == '"') {
        std::size_t end = i + 1;
        while (end < text_.size() && text_[end] != '"' && text_[end] != '\0') {
          end += text_[end] == '\\' ? 2 : 1;
        }
        if (end >= text_.size()) {
          return;  // an unended string: the parser says so
        }
        if (text_[end] != '"') {
          i = end - 1;  // the NUL inside it
          continue;
        }
        if (!levels.empty() && levels.back().expectKey && !duplicate) {
          Key(levels.back(), i, text_.substr(i, end - i + 1));
        }
        if (!levels.empty()) {
          levels.back().expectKey = false;
        }
        i = end;
      }
    }
  }

  void Key(Level& level, std::size_t offset, std::string_view literal) {
    const Json key = Json::parse(literal, nullptr, false);
    if (!key.is_string()) {
      return;  // the parser says what is wrong with it
    }
    const std::string& name = key.get_ref<const std::string&>();
    const JsonProblem here = At(offset, "");
    const auto [first, added] = level.keys.emplace(name, here.line);
    if (!added) {
      duplicate = At(offset, "the key \"" + name + "\" appears twice (first on line " +
                                 std::to_string(first->second) + ")");
      duplicate->duplicateKey = name;
    }
  }

  std::string_view text_;
};

// The parser's message without its tag and without the text it last read, which may be
// long and is shown with escapes of its own: "syntax error while parsing value - invalid
// literal; expected end of input".
JsonProblem SyntaxProblem(const Json::parse_error& error) {
  std::string message = error.what();
  JsonProblem problem;
  const std::size_t at = message.find(" at line ");
  unsigned long line = 0;
  unsigned long column = 0;
  if (at != message.npos &&
      std::sscanf(message.c_str() + at, " at line %lu, column %lu", &line, &column) == 2) {
    problem.line = line;
    problem.column = column;
  }
  const std::size_t colon = message.find(": ", at == message.npos ? 0 : at);
  std::string what = colon == message.npos ? message : message.substr(colon + 2);
  if (const std::size_t read = what.find("; last read: '"); read != what.npos) {
    const std::size_t expected = what.rfind("'; expected ");
    what = what.substr(0, read) +
           (expected != what.npos && expected > read ? what.substr(expected + 1) : "");
  }
  problem.what = std::move(what);
  return problem;
}

// Where a number too large for a double is: the parser's events say where it failed.
JsonProblem NumberProblem(std::string_view text) {
  struct Events : nlohmann::json_sax<Json> {
    std::size_t position = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t at, const std::string&,
                     const nlohmann::detail::exception&) override {
      position = at;
      return false;
    }
  } events;
  Json::sax_parse(text, &events);
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < events.position && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return JsonProblem{line, events.position - start, "a number too large", std::nullopt};
}

}  // namespace

std::string JsonProblem::Text() const {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

JsonDocument ParseJsonDocument(std::string_view text) {
  const Scan scan(text);
  if (scan.danger) {
    return {Json(), scan.danger};
  }
  JsonDocument document;
  try {
    document.value = Json::parse(text);
  } catch (const Json::parse_error& error) {
    document.problem = SyntaxProblem(error);
    return document;
  } catch (const Json::exception&) {
    document.value = Json();
    document.problem = NumberProblem(text);
    return document;
  }
  if (scan.duplicate) {
    return {Json(), scan.duplicate};
  }
  return document;
}

JsonRead ReadJsonFile(int fd, std::string& text) {
  char buffer[4096];
  while (text.size() <= kMaxJsonFileSize) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return JsonRead::kFailed;
    }
    if (n == 0) {
      return JsonRead::kWhole;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return JsonRead::kTooLarge;
}

}  // namespace lx4170
