// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <vector>

#include "platform/text.h"

namespace lx4170 {
namespace {

// Checks the conversions between UTF-8, UTF-16LE and Mac Roman, and the lookup that names a
// missing converter. Bytes narrows a mixed list of characters and numbers to the raw bytes the
// UTF-16 tests feed in. A conversion gives the whole text or nullopt, and failures are followed by
// good input to show that no state stays behind.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values)
    out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

TEST(Utf16Le, ConvertsCodeUnitsIncludingSurrogatePairs) {
  EXPECT_EQ(Utf16LeToUtf8(Bytes({'V', 0, 'a', 0})), "Va");
  EXPECT_EQ(Utf16LeToUtf8(Bytes({0xE4, 0x00})), "\xC3\xA4");                      // ä
  // Low byte first, these are the units D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  EXPECT_EQ(Utf16LeToUtf8(Bytes({0x3D, 0xD8, 0x00, 0xDE})), "\xF0\x9F\x98\x80");  // U+1F600
  EXPECT_EQ(Utf16LeToUtf8({}), "");
}

// Each input starts with a good 'A', so returning what was converted before the error would be
// noticed.
TEST(Utf16Le, FailsWithoutPartialText) {
  EXPECT_EQ(Utf16LeToUtf8(Bytes({'A', 0, 0x00, 0xD8})), std::nullopt);  // lone high surrogate
  EXPECT_EQ(Utf16LeToUtf8(Bytes({'A', 0, 0x00, 0xDC, 'B', 0})), std::nullopt);  // lone low
  EXPECT_EQ(Utf16LeToUtf8(Bytes({'A', 0, 'B'})), std::nullopt);                 // odd byte count
}

TEST(Utf16Le, AFailedConversionLeavesNothingBehindForTheNext) {
  // The converters are kept open between calls: a failure must not leak into the next.
  EXPECT_EQ(Utf16LeToUtf8(Bytes({'A', 0, 0x3D, 0xD8})), std::nullopt);  // cut surrogate pair
  // A high surrogate still held from the call before would spoil this 'B'.
  EXPECT_EQ(Utf16LeToUtf8(Bytes({'B', 0})), "B");
  EXPECT_EQ(Utf8ToMacRoman("\xE4\xB8\xAD"), std::nullopt);
  EXPECT_EQ(Utf8ToMacRoman("ok"), "ok");
}

TEST(Utf16Le, RoundTripsLongText) {
  const std::string text(5000, 'x');
  const auto utf16 = Utf8ToUtf16Le(text);
  ASSERT_TRUE(utf16);
  // Two bytes for each of the 5000 letters, so no byte order mark is added.
  ASSERT_EQ(utf16->size(), 10000u);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(utf16->data()),
                                            utf16->size());
  EXPECT_EQ(Utf16LeToUtf8(bytes), text);
}

TEST(MacRoman, ConvertsBothWays) {
  EXPECT_EQ(Utf8ToMacRoman("Varnesk"), "Varnesk");
  EXPECT_EQ(Utf8ToMacRoman("\xC3\xA4"), "\x8A");  // ä
  EXPECT_EQ(MacRomanToUtf8("\x8A"), "\xC3\xA4");
  EXPECT_EQ(MacRomanToUtf8("MFG:Varnesk;"), "MFG:Varnesk;");
}

TEST(MacRoman, UnconvertibleInputFails) {
  // The first character alone would convert; the second makes the whole call fail.
  EXPECT_EQ(Utf8ToMacRoman("\xE2\x82\xAC\xE4\xB8\xAD"), std::nullopt);  // € is there, 中 is not
  EXPECT_EQ(Utf8ToMacRoman("ok\xFF"), std::nullopt);                    // not UTF-8
}

}  // namespace
}  // namespace lx4170

namespace lx4170 {
namespace {

TEST(Converters, TheFirstThatDoesNotOpenIsNamed) {
  EXPECT_EQ(MissingTextConverter(), "") << "this machine has glibc's converters";
  const std::string_view present[] = {"UTF-16LE", "MACINTOSH"};
  EXPECT_EQ(FirstMissingConverter(present), "");
  // Two names are missing, so the result also shows that the list is tried in order.
  const std::string_view absent[] = {"UTF-16LE", "NO-SUCH-CHARSET", "ALSO-NONE"};
  EXPECT_EQ(FirstMissingConverter(absent), "NO-SUCH-CHARSET");
}

}  // namespace
}  // namespace lx4170
