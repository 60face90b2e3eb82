// SPDX-License-Identifier: MIT

// The USB descriptors as bytes on the wire.

#include "usb/descriptors.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lx4170::usb_descriptor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The expected bytes are the whole length, type 3, then each UTF-16 unit with its low byte first.
// "Va" takes 2 + 2 * 2 = 6 bytes. U+1F5A8 lies above U+FFFF, so it becomes the pair D83D DDA8 and
// counts as two units.
TEST(StringDescriptor, EncodesUtf16LeWithLengthAndType) {
  EXPECT_EQ(String(""), (Bytes{2, 3}));
  EXPECT_EQ(String("Va"), (Bytes{6, 3, 'V', 0, 'a', 0}));
  EXPECT_EQ(String("\xC3\x84"), (Bytes{4, 3, 0xC4, 0}));  // U+00C4
  EXPECT_EQ(String("\xF0\x9F\x96\xA8"),                   // U+1F5A8
            (Bytes{6, 3, 0x3D, 0xD8, 0xA8, 0xDD}));
}

// The length byte counts its own two-byte header too, and whole units keep it even, so 254 is the
// highest usable value: (254 - 2) / 2 = 126 units.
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
    // A fatal check, since the next lines dereference the optional.
    ASSERT_TRUE(descriptor) << c.text.size();
    EXPECT_EQ(descriptor->size(), 2 + 2 * c.units) << c.text.size();
    EXPECT_EQ((*descriptor)[0], descriptor->size()) << c.text.size();
  }
}

// FF begins no UTF-8 sequence, and C3 needs a second byte. The valid "ab" before it is not
// returned on its own.
TEST(StringDescriptor, TextThatIsNotUtf8GivesNone) {
  EXPECT_FALSE(String("\xFF\xFE"));
  EXPECT_FALSE(String("ab\xC3"));
}

TEST(Descriptors, DeviceAndConfigurationAreTheWireLayout) {
  DeviceFields device;
  // Two-byte fields go low byte first: 0x1209 is sent as 09 12.
  device.vendor = 0x1209;
  device.product = 0xA1B2;
  device.bcdDevice = 0x0103;
  device.manufacturer = kManufacturerIndex;
  device.productName = kProductIndex;
  const std::array<std::uint8_t, 18> head{18,   1,    0x00, 0x02, 0,    0, 0, 64, 0x09,
                                          0x12, 0xB2, 0xA1, 0x03, 0x01, 1, 2, 0,  1};
  EXPECT_EQ(Device(device), head);

  // Two settings of interface 0 and one of interface 1: two interfaces.
  const Setting settings[] = {
      {0, 0, 7, 1, 1, {{0x01, kTransferBulk, 512, 0}}},
      {0, 1, 7, 1, 2, {{0x01, kTransferBulk, 512, 0}, {0x82, kTransferBulk, 512, 0}}},
      {1, 0, 3, 0, 0, {{0x83, kTransferInterrupt, 8, 10}}}};
  // The total length is 9 + (9 + 7) + (9 + 7 + 7) + (9 + 7) = 64, and the packet size 512 is sent
  // as 00 02.
  const Bytes expected{9, 2, 64,   0, 2,    1,    0, 0xA0, 50,  // configuration
                       9, 4, 0,    0, 1,    7,    1, 1,    0,   // interface 0, setting 0
                       7, 5, 0x01, 2, 0x00, 0x02, 0,            // bulk OUT 1
                       9, 4, 0,    1, 2,    7,    1, 2,    0,   // interface 0, setting 1
                       7, 5, 0x01, 2, 0x00, 0x02, 0,            // bulk OUT 1
                       7, 5, 0x82, 2, 0x00, 0x02, 0,            // bulk IN 2
                       9, 4, 1,    0, 1,    3,    0, 0,    0,   // interface 1
                       7, 5, 0x83, 3, 8,    0,    10};          // interrupt IN 3
  EXPECT_EQ(Configuration({1, 0xA0, 50}, settings), expected);
}

}  // namespace
}  // namespace lx4170::usb_descriptor
