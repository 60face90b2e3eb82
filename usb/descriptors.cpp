// SPDX-License-Identifier: MIT

#include "usb/descriptors.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/text.h"

namespace lx4170::usb_descriptor {
namespace {

// Lays out USB descriptors as the bytes that go on the wire, with 16-bit fields split low byte
// first by Low and High. Configuration builds on EndpointDescriptor for its endpoints, while
// Device and String stand alone. Nothing is kept between calls, so they can be made in any order.
constexpr std::size_t kMaxCodeUnits = (255 - 2) / 2;  // the length byte caps a descriptor

std::uint8_t Low(std::uint16_t value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t High(std::uint16_t value) {
  return static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

// Field order is the wire layout, so it must not change; vendor 0x1209 goes out as 09 12.
std::array<std::uint8_t, 18> Device(const DeviceFields& f) {
  return {18,
          kDevice,
          Low(f.bcdUSB),
          High(f.bcdUSB),
          f.deviceClass,
          f.deviceSubClass,
          f.deviceProtocol,
          f.maxPacketSize0,
          Low(f.vendor),
          High(f.vendor),
          Low(f.product),
          High(f.product),
          Low(f.bcdDevice),
          High(f.bcdDevice),
          f.manufacturer,
          f.productName,
          f.serial,
          f.configurations};
}

std::array<std::uint8_t, 7> EndpointDescriptor(const Endpoint& e) {
  return {
      7,         kEndpoint, e.address, e.attributes, Low(e.maxPacketSize), High(e.maxPacketSize),
      e.interval};
}

std::vector<std::uint8_t> Configuration(const ConfigurationFields& fields,
                                        std::span<const Setting> settings) {
  // A set, because alternate settings share an interface number: settings 0 and 1 of interface 0
  // count as one interface.
  std::set<std::uint8_t> interfaces;
  for (const Setting& setting : settings) {
    interfaces.insert(setting.number);
  }
  // Bytes 2 and 3 hold zeros until the total length is known.
  std::vector<std::uint8_t> out{9,
                                kConfiguration,
                                0,
                                0,
                                static_cast<std::uint8_t>(interfaces.size()),
                                fields.value,
                                0,
                                fields.attributes,
                                fields.maxPower};
  // Endpoints must directly follow their own setting, since a host assigns them to the interface
  // descriptor before them.
  for (const Setting& s : settings) {
    out.insert(out.end(),
               {9, kInterface, s.number, s.alternate, static_cast<std::uint8_t>(s.endpoints.size()),
                s.interfaceClass, s.subClass, s.protocol, 0});
    for (const Endpoint& e : s.endpoints) {
      const std::array<std::uint8_t, 7> endpoint = EndpointDescriptor(e);
      out.insert(out.end(), endpoint.begin(), endpoint.end());
    }
  }
  // Counts the header too: settings with one and two endpoints give 9 + (9 + 7) + (9 + 14) = 48,
  // stored as 30 00.
  const auto total = static_cast<std::uint16_t>(out.size());
  out[2] = Low(total);
  out[3] = High(total);
  return out;
}

std::optional<std::vector<std::uint8_t>> String(std::string_view utf8) {
  const std::optional<std::string> utf16 = Utf8ToUtf16Le(utf8);
  if (!utf16) {
    return std::nullopt;
  }
  std::size_t units = std::min(utf16->size() / 2, kMaxCodeUnits);
  // Only text over 126 units gets here, so the index below is 251, the high byte of the last unit
  // kept.
  if (units < utf16->size() / 2) {
    // Cut before a high surrogate whose low half would not fit.
    const auto high = static_cast<std::uint8_t>((*utf16)[2 * units - 1]);
    if (high >= 0xD8 && high <= 0xDB) {
      --units;
    }
  }
  // At most 2 + 2 * 126 = 254, which fits the length byte; empty text gives just the two header
  // bytes.
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(2 + 2 * units), kString};
  out.insert(out.end(), utf16->begin(), utf16->begin() + static_cast<std::ptrdiff_t>(2 * units));
  return out;
}

}  // namespace lx4170::usb_descriptor
