// SPDX-License-Identifier: MIT

#include "usb/libusb/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/fd.h"
#include "usb/descriptors.h"

namespace lx4170::libusb_backend {
namespace {

// Turns bus and port numbers into a sysfs name, and that name with an attribute into the text the
// kernel shows for it. It also rebuilds a raw device descriptor, sizes IN transfers and lists a
// driver's nodes. The functions share no state, and an attribute that cannot be opened or read
// comes back as no value.
constexpr std::size_t kMaxAttributeBytes = 4096;  // a sysfs attribute is one page

}  // namespace

std::array<std::uint8_t, 18> DeviceDescriptorBytes(const libusb_device_descriptor& d) {
  return usb_descriptor::Device({d.bcdUSB, d.bDeviceClass, d.bDeviceSubClass, d.bDeviceProtocol,
                                 d.bMaxPacketSize0, d.idVendor, d.idProduct, d.bcdDevice,
                                 d.iManufacturer, d.iProduct, d.iSerialNumber,
                                 d.bNumConfigurations});
}

std::size_t BounceLength(std::size_t room, std::uint16_t maxPacketSize) {
  // Bits 11 and 12 of wMaxPacketSize count extra transactions per microframe.
  const std::size_t packet = std::max<std::size_t>(maxPacketSize & 0x7FF, 1);
  // Rounds up to whole packets: room 100 with packet size 64 gives 163 / 64 * 64 = 128. A packet
  // size of 0 was raised to 1 above, which keeps the division defined and returns the room
  // unchanged.
  return (room + packet - 1) / packet * packet;
}

std::string SysfsName(std::uint8_t bus, std::span<const std::uint8_t> ports) {
  if (ports.empty()) {
    return "usb" + std::to_string(bus);
  }
  std::string name = std::to_string(bus) + "-";
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (i > 0) {
      name += '.';
    }
    name += std::to_string(ports[i]);
  }
  return name;
}

std::optional<std::string> ReadSysfsAttribute(const std::string& sysfsName,
                                              std::string_view attribute) {
  const std::string path = "/sys/bus/usb/devices/" + sysfsName + "/" + std::string(attribute);
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    return std::nullopt;
  }
  // The kernel gives a sysfs attribute whole in the first read.
  std::string text(kMaxAttributeBytes, '\0');
  ssize_t n = 0;
  do {
    n = ::read(fd.get(), text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(n));
  // An attribute holding just a line end becomes an empty text, which differs from no value:
  // SysfsActiveConfig reads it as "not configured".
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

std::vector<std::filesystem::path> LpNodes(const std::filesystem::path& interfaceDir) {
  std::vector<std::filesystem::path> nodes;
  std::error_code error;
  // With the error code passed in, a missing usbmisc folder gives an end iterator, so the loop
  // does not run and the list stays empty.
  for (const auto& entry : std::filesystem::directory_iterator(interfaceDir / "usbmisc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("lp")) {
      nodes.push_back(std::filesystem::path("/dev/usb") / name);
    }
  }
  return nodes;
}

}  // namespace lx4170::libusb_backend
