// The USB descriptors as bytes on the wire.

#include "usb/descriptors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lx4170::usb_descriptor {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(StringDescriptor, EncodesUtf16LeWithLengthAndType) {
  EXPECT_EQ(String(""), (Bytes{2, 3}));
  EXPECT_EQ(String("Va"), (Bytes{6, 3, 'V', 0, 'a', 0}));
  EXPECT_EQ(String("\xC3\x84"), (Bytes{4, 3, 0xC4, 0}));  // U+00C4
  EXPECT_EQ(String("\xF0\x9F\x96\xA8"),                   // U+1F5A8
            (Bytes{6, 3, 0x3D, 0xD8, 0xA8, 0xDD}));
}

TEST(StringDescriptor, LongTextIsCutToWhatTheLengthByteCanCount) {
  struct Case {
    std::string text;
    std::size_t units;
  };
  const std::string emoji = "\xF0\x9F\x96\xA8";  // two code units
  const Case cases[] = {
      {std::string(126, 'a'), 126},
      {std::string(300, 'a'), 126},
      {std::string(124, 'a') + emoji, 126},        // the pair fits exactly
      {std::string(125, 'a') + emoji + "b", 125},  // never half a pair
  };
  for (const Case& c : cases) {
    const auto descriptor = String(c.text);
    ASSERT_TRUE(descriptor) << c.text.size();
    EXPECT_EQ(descriptor->size(), 2 + 2 * c.units) << c.text.size();
    EXPECT_EQ((*descriptor)[0], descriptor->size()) << c.text.size();
  }
}

TEST(StringDescriptor, TextThatIsNotUtf8GivesNone) {
  EXPECT_FALSE(String("\xFF\xFE"));
  EXPECT_FALSE(String("ab\xC3"));
}

}  // namespace
}  // namespace lx4170::usb_descriptor
