// SPDX-License-Identifier: MIT

#include "platform/format.h"

#include <cstdio>

namespace lx4170 {
namespace {

// The length of the UTF-8 sequence at the start of `text` and its code point; 0 when
// the bytes there are not UTF-8 (an overlong form, a surrogate, a cut sequence).
std::size_t Utf8Sequence(std::string_view text, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // `text` must not be empty here; EscapeControls calls this only while bytes remain.
  const unsigned char first = byte(0);
  std::size_t length = 0;
  // The smallest code point that needs this length; anything lower is an overlong form.
  char32_t minimum = 0;
  if (first < 0x80) {
    code = first;
    return 1;
  }
  if ((first & 0xE0) == 0xC0) {
    length = 2;
    code = first & 0x1F;
    minimum = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    code = first & 0x0F;
    minimum = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    code = first & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, which reads up to byte length - 1.
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // C0 AF decodes to 0x2F, below the two-byte minimum 0x80, so it is refused.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string VFormat(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up its va_list, so it gets a copy and `args` stays fresh for the
  // writing pass.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // Negative means a formatting error, zero an empty result; both give an empty string.
  if (size <= 0) {
    return {};
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  // The extra byte is the terminator, written over the string's own.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VFormat(format, args);
  va_end(args);
  return text;
}

std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      // %1 gives index 0, %9 index 8.
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      out += n < args.size() ? args[n] : std::string();
      ++i;
    } else {
      // %0 and a final % are copied as they stand.
      out += text[i];
    }
  }
  return out;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(text, code);
    if (length == 0) {
      // One byte is consumed, not a whole sequence, so decoding resumes at the next: E2 82 gives
      // \xE2\x82.
      out += Format("\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[0])));
      text.remove_prefix(1);
      continue;
    }
    if (code < 0x20 || code == 0x7F) {
      out += Format("\\x%02X", static_cast<unsigned>(code));
    } else if (code >= 0x80 && code <= 0x9F) {
      out += Format("\\u%04X", static_cast<unsigned>(code));
    } else if (code == '\\') {
      out += "\\\\";
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string EscapedExcerpt(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) {
    return EscapeControls(text);
  }
  std::size_t cut = max_bytes;
  // Since `text` is longer than max_bytes, text[cut] exists. With max_bytes 2, the bytes 61 C3 A9
  // step back to cut 1 and yield "a…".
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return EscapeControls(text.substr(0, cut)) + "\u2026";
}

}  // namespace lx4170
