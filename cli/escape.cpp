/*
 * Escapes text for a terminal in one pass from left to right. Printable settles ASCII bytes itself
 * and hands whatever starts at 0x80 or above to Utf8Sequence, whose result tells it how far to
 * advance. A length of 0 makes it escape a single byte and try again at the next, so a broken
 * sequence does not swallow the readable text behind it.
 */
#include "cli/escape.h"

#include <cstdint>

#include "platform/format.h"

namespace lx4170 {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` and its code
// point; 0 when it is not one.
std::size_t Utf8Sequence(std::string_view text, char32_t& code) {
  const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // Needs a non-empty text; the loop condition in Printable sees to that.
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t minimum = 0;
  // C0 and C1 could only begin overlong two-byte forms, so they are refused together with stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800, and yields 0.
  return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      out += Format("\\x%02X", byte);
      ++i;
      continue;
    }
    if (byte < 0x80) {
      out += text[i];
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(text.substr(i), code);
    if (length == 0) {
      out += Format("\\x%02X", byte);
      ++i;
    } else if (code <= 0x9F) {
      out += Format("\\u%04X", static_cast<unsigned>(code));
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace lx4170
