// SPDX-License-Identifier: MIT

#include "platform/text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

namespace lx4170 {
namespace {

constexpr char kUtf8Charset[] = "UTF-8";

// An open iconv converter. Opening one loads glibc's converter module and allocates
// its tables (some 32 KiB), which costs far more than a conversion of a few bytes.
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

// The converters of one direction, kept open for reuse. A conversion takes one that
// is free, or opens one when all are in use, and gives it back: as many stay open as
// conversions ever ran at the same time, not one for each thread that ever converted.
class ConverterPool {
 public:
  ConverterPool(const char* to, const char* from) : to_(to), from_(from) {}

  std::optional<std::string> Convert(std::string_view input) {
    std::unique_ptr<Converter> converter;
    {
      const std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        converter = std::move(free_.back());
        free_.pop_back();
      }
    }
    if (!converter) {
      converter = std::make_unique<Converter>(to_, from_);
    }
    std::optional<std::string> output = lx4170::Convert(*converter, input);
    const std::lock_guard lock(mutex_);
    free_.push_back(std::move(converter));
    return output;
  }

 private:
  const char* to_;
  const char* from_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Converter>> free_;
};

bool Opens(const char* to, const char* from) {
  const Converter converter(to, from);
  return converter.valid();
}

}  // namespace

std::string_view FirstMissingConverter(std::span<const std::string_view> charsets) {
  for (const std::string_view charset : charsets) {
    const std::string name(charset);
    if (!Opens(kUtf8Charset, name.c_str()) || !Opens(name.c_str(), kUtf8Charset)) {
      return charset;
    }
  }
  return {};
}

std::string_view MissingTextConverter() {
  static constexpr std::array<std::string_view, 2> kCharsets{kUtf16LeCharset, kMacRomanCharset};
  static const std::string_view missing = FirstMissingConverter(kCharsets);
  return missing;
}

std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  static ConverterPool converters(kUtf8Charset, kUtf16LeCharset);
  return converters.Convert(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8) {
  static ConverterPool converters(kUtf16LeCharset, kUtf8Charset);
  return converters.Convert(utf8);
}

std::optional<std::string> MacRomanToUtf8(std::string_view mac_roman) {
  static ConverterPool converters(kUtf8Charset, kMacRomanCharset);
  return converters.Convert(mac_roman);
}

std::optional<std::string> Utf8ToMacRoman(std::string_view utf8) {
  static ConverterPool converters(kMacRomanCharset, kUtf8Charset);
  return converters.Convert(utf8);
}

}  // namespace lx4170
