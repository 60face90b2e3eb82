#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace lx4170 {
namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

std::optional<std::string> Convert(const char* to, const char* from, std::string_view input) {
  iconv_t raw = iconv_open(to, from);
  if (raw == reinterpret_cast<iconv_t>(-1)) {
    return std::nullopt;
  }
  const IconvHandle cd(raw);
  std::string output;
  std::string in(input);  // iconv wants a mutable input pointer
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char buffer[256];
  while (true) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t rc =
        iconv(raw, in_left > 0 ? &in_ptr : nullptr, &in_left, &out_ptr, &out_left);
    output.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    if (rc != static_cast<std::size_t>(-1)) {
      if (in_left == 0) {
        // Flush any shift state; a stateless charset writes nothing here.
        out_ptr = buffer;
        out_left = sizeof buffer;
        if (iconv(raw, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
          return std::nullopt;
        }
        output.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
        return output;
      }
      continue;
    }
    if (errno != E2BIG) {
      return std::nullopt;  // EILSEQ or EINVAL: input that does not convert
    }
  }
}

}  // namespace

std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  return Convert("UTF-8", "UTF-16LE",
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8) {
  return Convert("UTF-16LE", "UTF-8", utf8);
}

std::optional<std::string> MacRomanToUtf8(std::string_view mac_roman) {
  return Convert("UTF-8", "MACINTOSH", mac_roman);
}

std::optional<std::string> Utf8ToMacRoman(std::string_view utf8) {
  return Convert("MACINTOSH", "UTF-8", utf8);
}

}  // namespace lx4170
