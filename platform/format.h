// SPDX-License-Identifier: MIT

#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace lx4170 {

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// `text` with %1 to %9 replaced by `args` in one pass (a placeholder without an argument
// by nothing), so that an argument's own "%2" stays as it is.
std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& args);

// `text` with nothing in it that a terminal would act on: C0 controls and DEL become
// \xHH, C1 controls (U+0080 to U+009F) \u00HH, bytes that are not UTF-8 \xHH, and a
// backslash \\, so that the escapes cannot be confused with the text. Text from a device
// or a state file goes through it before it is printed or logged.
std::string EscapeControls(std::string_view text);

// EscapeControls of at most the first `max_bytes` bytes of `text` (cut where a character
// begins), followed by "…" when something was left out: a value quoted in a message.
std::string EscapedExcerpt(std::string_view text, std::size_t max_bytes = 64);

}  // namespace lx4170
