// SPDX-License-Identifier: MIT

#include "platform/text.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace lx4170 {
namespace {

// One converter per direction and thread, kept open: opening one loads glibc's
// converter module, which costs far more than a conversion of a few bytes.
class Converter {
 public:
  // A failed iconv_open does not throw; it leaves iconv_t(-1) in cd_, so valid() has to be asked
  // before get() is used.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) {
      iconv_close(cd_);
    }
  }
  // A copy would make two destructors close the same descriptor.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

std::optional<std::string> Convert(const Converter& converter, std::string_view input) {
  if (!converter.valid()) {
    return std::nullopt;
  }
  iconv_t raw = converter.get();
  iconv(raw, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  std::string output;
  std::string in(input);  // iconv wants a mutable input pointer
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  // Limits one round, not the result: each round's bytes are appended to output and the buffer is
  // used again.
  char buffer[256];
  while (true) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    // Empty input passes a null pointer, which iconv takes as a reset; the result is then an empty
    // string, not nullopt.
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
    // E2BIG only means that the buffer is full. iconv has moved in_ptr and in_left on, so the next
    // round continues there: 300 ASCII characters to UTF-16LE come out as 256, 256 and 88 bytes.
    if (errno != E2BIG) {
      return std::nullopt;  // EILSEQ or EINVAL: input that does not convert
    }
  }
}

bool Opens(const char* to, const char* from) {
  const Converter converter(to, from);
  return converter.valid();
}

}  // namespace

std::string_view FirstMissingConverter(std::span<const std::string_view> charsets) {
  for (const std::string_view charset : charsets) {
    const std::string name(charset);
    // Both directions are tried because the functions below use each charset as source and as
    // target.
    if (!Opens("UTF-8", name.c_str()) || !Opens(name.c_str(), "UTF-8")) {
      // The view points at the caller's characters, not at the local name, so it stays valid after
      // the return.
      return charset;
    }
  }
  return {};
}

std::string_view MissingTextConverter() {
  static constexpr std::array<std::string_view, 2> kCharsets{"UTF-16LE", "MACINTOSH"};
  static const std::string_view missing = FirstMissingConverter(kCharsets);
  return missing;
}

std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  // A descriptor carries conversion state, so threads must not share one. A failed open is kept as
  // well: later calls on this thread return nullopt without trying again.
  static thread_local const Converter converter("UTF-8", "UTF-16LE");
  return Convert(converter,
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8) {
  static thread_local const Converter converter("UTF-16LE", "UTF-8");
  return Convert(converter, utf8);
}

std::optional<std::string> MacRomanToUtf8(std::string_view mac_roman) {
  static thread_local const Converter converter("UTF-8", "MACINTOSH");
  return Convert(converter, mac_roman);
}

std::optional<std::string> Utf8ToMacRoman(std::string_view utf8) {
  static thread_local const Converter converter("MACINTOSH", "UTF-8");
  return Convert(converter, utf8);
}

}  // namespace lx4170
