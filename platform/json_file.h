// SPDX-License-Identifier: MIT

#pragma once

// The one rule for the JSON files this system reads (state files, settings profiles):
// at most kMaxJsonFileSize bytes, nested at most kMaxJsonDepth levels, each key once in
// its object, nothing after the value but blanks, and no NUL byte anywhere.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lx4170 {

inline constexpr std::size_t kMaxJsonFileSize = 1024 * 1024;
inline constexpr std::size_t kMaxJsonDepth = 64;

// What is wrong with a JSON text, and where (line and column from 1, in bytes).
struct JsonProblem {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string what;  // e.g. "the key \"power\" appears twice (first on line 2)"
  // The key that appears twice, as written (not escaped).
  std::optional<std::string> duplicateKey;
  // "line 3, column 5: WHAT"
  std::string Text() const;
};

struct JsonDocument {
  nlohmann::ordered_json value;
  std::optional<JsonProblem> problem;  // when set, `value` is null
};

// Parses `text` by the rule above; `text` is not longer than kMaxJsonFileSize.
JsonDocument ParseJsonDocument(std::string_view text);

// Reads `fd` to its end into `text`, but no more than kMaxJsonFileSize + 1 bytes.
enum class JsonRead { kWhole, kTooLarge, kFailed };  // kFailed: errno says why
JsonRead ReadJsonFile(int fd, std::string& text);

}  // namespace lx4170
