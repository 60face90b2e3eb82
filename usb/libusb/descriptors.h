// SPDX-License-Identifier: MIT

#pragma once

// Device data that the libusb backend makes or cuts itself, apart from libusb.

#include <libusb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lx4170::libusb_backend {

// The 18 bytes of a standard device descriptor, from libusb's parsed copy.
std::array<std::uint8_t, 18> DeviceDescriptorBytes(const libusb_device_descriptor& descriptor);

// The bytes a bulk or interrupt IN transfer asks for to give `room` bytes: whole
// packets, so that a packet longer than the room is never an overflow.
std::size_t BounceLength(std::size_t room, std::uint16_t maxPacketSize);

// The device's name below /sys/bus/usb/devices: "1-4.2" for bus 1, ports 4 and 2;
// "usb1" for the root hub of bus 1.
std::string SysfsName(std::uint8_t bus, std::span<const std::uint8_t> ports);

// An attribute text as the kernel shows it, without its line end; none when the
// attribute cannot be read.
std::optional<std::string> ReadSysfsAttribute(const std::string& sysfsName,
                                              std::string_view attribute);

// The nodes that usblp made for the interface whose sysfs folder is `interfaceDir`
// (its usbmisc/lpN entries): /dev/usb/lpN. None while no usblp is bound.
std::vector<std::filesystem::path> LpNodes(const std::filesystem::path& interfaceDir);

}  // namespace lx4170::libusb_backend
