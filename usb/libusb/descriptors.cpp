#include "usb/libusb/descriptors.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/text.h"

namespace lx4170::libusb_backend {
namespace {

constexpr std::size_t kMaxCodeUnits = (255 - 2) / 2;  // the length byte caps a descriptor
constexpr std::size_t kMaxAttributeBytes = 4096;      // a sysfs attribute is one page

void PutLe16(std::uint8_t* out, std::uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value & 0xFF);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::array<std::uint8_t, 18> DeviceDescriptorBytes(const libusb_device_descriptor& d) {
  std::array<std::uint8_t, 18> bytes{};
  bytes[0] = 18;
  bytes[1] = LIBUSB_DT_DEVICE;
  PutLe16(&bytes[2], d.bcdUSB);
  bytes[4] = d.bDeviceClass;
  bytes[5] = d.bDeviceSubClass;
  bytes[6] = d.bDeviceProtocol;
  bytes[7] = d.bMaxPacketSize0;
  PutLe16(&bytes[8], d.idVendor);
  PutLe16(&bytes[10], d.idProduct);
  PutLe16(&bytes[12], d.bcdDevice);
  bytes[14] = d.iManufacturer;
  bytes[15] = d.iProduct;
  bytes[16] = d.iSerialNumber;
  bytes[17] = d.bNumConfigurations;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> StringDescriptorFromText(std::string_view utf8) {
  const std::optional<std::string> utf16 = Utf8ToUtf16Le(utf8);
  if (!utf16) {
    return std::nullopt;
  }
  std::size_t units = std::min(utf16->size() / 2, kMaxCodeUnits);
  if (units < utf16->size() / 2) {
    // Cut before a high surrogate whose low half would not fit.
    const auto last =
        static_cast<std::uint16_t>(static_cast<std::uint8_t>((*utf16)[2 * units - 2]) |
                                   static_cast<std::uint8_t>((*utf16)[2 * units - 1]) << 8);
    if (last >= 0xD800 && last <= 0xDBFF) {
      --units;
    }
  }
  std::vector<std::uint8_t> descriptor;
  descriptor.reserve(2 + 2 * units);
  descriptor.push_back(static_cast<std::uint8_t>(2 + 2 * units));
  descriptor.push_back(LIBUSB_DT_STRING);
  descriptor.insert(descriptor.end(), utf16->begin(),
                    utf16->begin() + static_cast<std::ptrdiff_t>(2 * units));
  return descriptor;
}

std::size_t BounceLength(std::size_t room, std::uint16_t maxPacketSize) {
  // Bits 11 and 12 of wMaxPacketSize count extra transactions per microframe.
  const std::size_t packet = std::max<std::size_t>(maxPacketSize & 0x7FF, 1);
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
  std::ifstream file("/sys/bus/usb/devices/" + sysfsName + "/" + std::string(attribute),
                     std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::string text(kMaxAttributeBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) {
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

}  // namespace lx4170::libusb_backend
