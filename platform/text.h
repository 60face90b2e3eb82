// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lx4170 {

// Text conversions through iconv. Each returns no value, never partial text, when
// the input does not convert.

// iconv's names of the charsets converted from and to UTF-8.
inline constexpr char kUtf16LeCharset[] = "UTF-16LE";
inline constexpr char kMacRomanCharset[] = "MACINTOSH";

// UTF-16 code units in little-endian byte order; an odd trailing byte fails.
std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

// UTF-8 text to UTF-16 code units in little-endian byte order.
std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8);

// Mac Roman (kMacRomanCharset), the 8-bit text of IEEE 1284 device IDs.
std::optional<std::string> MacRomanToUtf8(std::string_view mac_roman);
std::optional<std::string> Utf8ToMacRoman(std::string_view utf8);

// The charset of the first conversion above whose iconv converter cannot be opened
// (kUtf16LeCharset or kMacRomanCharset: a trimmed system may lack glibc's converter
// modules), checked once per process; empty when every converter opens.
std::string_view MissingTextConverter();

// The first of `charsets` that iconv cannot convert to and from UTF-8; empty when none.
std::string_view FirstMissingConverter(std::span<const std::string_view> charsets);

}  // namespace lx4170
