// SPDX-License-Identifier: MIT

#include "usb/libusb/descriptors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lx4170::libusb_backend {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A bulk IN transfer whose buffer ends inside a packet can overflow when the device sends a full
// one, so the room is rounded up to a multiple of the packet size: 100 bytes at 64 per packet take
// two packets, 128. No room stays 0, not one packet.
TEST(BounceLength, AsksForWholePackets) {
  struct Case {
    std::size_t room;
    std::uint16_t maxPacket;
    std::size_t length;
  };
  const Case cases[] = {
      {.room = 32, .maxPacket = 512, .length = 512},
      {.room = 512, .maxPacket = 512, .length = 512},
      {.room = 513, .maxPacket = 512, .length = 1024},
      {.room = 0, .maxPacket = 512, .length = 0},
      {.room = 32, .maxPacket = 64, .length = 64},
      {.room = 100, .maxPacket = 64, .length = 128},
      {.room = 32, .maxPacket = 0, .length = 32},              // a broken descriptor: byte units
      {.room = 32, .maxPacket = 0x1000 | 512, .length = 512},  // high-bandwidth bits are not size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BounceLength(c.room, c.maxPacket), c.length) << c.room << " " << c.maxPacket;
  }
}

// An empty port path stands for the root hub, which sysfs names "usb" plus the bus number. The
// port 11 shows that numbers are written in decimal, with dots only between ports.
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
  // Words go low byte first whatever the host's byte order: 0x1209 becomes 0x09, 0x12. The three
  // zeros before 64 are class, subclass and protocol, which the value-initialization of d left at
  // 0.
  const std::array<std::uint8_t, 18> expected{18,   1,    0x00, 0x02, 0,    0, 0, 64, 0x09,
                                              0x12, 0xB2, 0xA1, 0x03, 0x01, 1, 2, 3,  1};
  EXPECT_EQ(DeviceDescriptorBytes(d), expected);
}

}  // namespace
}  // namespace lx4170::libusb_backend
