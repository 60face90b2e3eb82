#include "usb/libusb/descriptors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lx4170::libusb_backend {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(StringDescriptorFromText, EncodesUtf16LeWithLengthAndType) {
  EXPECT_EQ(StringDescriptorFromText(""), (Bytes{2, 3}));
  EXPECT_EQ(StringDescriptorFromText("Va"), (Bytes{6, 3, 'V', 0, 'a', 0}));
  EXPECT_EQ(StringDescriptorFromText("\xC3\x84"), (Bytes{4, 3, 0xC4, 0}));  // U+00C4
  EXPECT_EQ(StringDescriptorFromText("\xF0\x9F\x96\xA8"),                   // U+1F5A8
            (Bytes{6, 3, 0x3D, 0xD8, 0xA8, 0xDD}));
}

TEST(StringDescriptorFromText, LongTextIsCutToWhatTheLengthByteCanCount) {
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
    const auto descriptor = StringDescriptorFromText(c.text);
    ASSERT_TRUE(descriptor) << c.text.size();
    EXPECT_EQ(descriptor->size(), 2 + 2 * c.units) << c.text.size();
    EXPECT_EQ((*descriptor)[0], descriptor->size()) << c.text.size();
  }
}

TEST(StringDescriptorFromText, TextThatIsNotUtf8GivesNone) {
  EXPECT_FALSE(StringDescriptorFromText("\xFF\xFE"));
  EXPECT_FALSE(StringDescriptorFromText("ab\xC3"));
}

TEST(BounceLength, AsksForWholePackets) {
  struct Case {
    std::size_t room;
    std::uint16_t maxPacket;
    std::size_t length;
  };
  const Case cases[] = {
      {32, 512, 512},          {512, 512, 512}, {513, 512, 1024}, {0, 512, 0}, {32, 64, 64},
      {100, 64, 128},          {32, 0, 32},  // a broken descriptor: byte units
      {32, 0x1000 | 512, 512},               // high-bandwidth bits are not size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BounceLength(c.room, c.maxPacket), c.length) << c.room << " " << c.maxPacket;
  }
}

TEST(SysfsName, IsBusThenPortPath) {
  EXPECT_EQ(SysfsName(1, {}), "usb1");
  const std::uint8_t one[] = {1};
  EXPECT_EQ(SysfsName(1, one), "1-1");
  const std::uint8_t hub[] = {4, 2, 11};
  EXPECT_EQ(SysfsName(3, hub), "3-4.2.11");
}

TEST(DeviceDescriptorBytes, IsTheWireLayout) {
  libusb_device_descriptor d{};
  d.bLength = 18;
  d.bDescriptorType = LIBUSB_DT_DEVICE;
  d.bcdUSB = 0x0200;
  d.bMaxPacketSize0 = 64;
  d.idVendor = 0x1209;
  d.idProduct = 0xA1B2;
  d.bcdDevice = 0x0103;
  d.iManufacturer = 1;
  d.iProduct = 2;
  d.iSerialNumber = 3;
  d.bNumConfigurations = 1;
  const std::array<std::uint8_t, 18> expected{18,   1,    0x00, 0x02, 0,    0, 0, 64, 0x09,
                                              0x12, 0xB2, 0xA1, 0x03, 0x01, 1, 2, 3,  1};
  EXPECT_EQ(DeviceDescriptorBytes(d), expected);
}

}  // namespace
}  // namespace lx4170::libusb_backend
