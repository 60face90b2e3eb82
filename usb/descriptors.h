// SPDX-License-Identifier: MIT

#pragma once

// USB descriptors and the standard requests of the default pipe, as bytes on the wire:
// what the virtual printer, the libusb backend and the emulated devices of the tests and
// benchmarks answer.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "usb/host.h"

namespace lx4170::usb_descriptor {

// Descriptor types.
inline constexpr std::uint8_t kDevice = 1;
inline constexpr std::uint8_t kConfiguration = 2;
inline constexpr std::uint8_t kString = 3;
inline constexpr std::uint8_t kInterface = 4;
inline constexpr std::uint8_t kEndpoint = 5;

// bmRequestType of the requests the printer answers: standard to the device or to an
// interface, and class to an interface, each device to host; and class to an interface,
// host to device.
inline constexpr std::uint8_t kDeviceToHost = 0x80;
inline constexpr std::uint8_t kInterfaceToHost = 0x81;
inline constexpr std::uint8_t kClassInterfaceToHost = 0xA1;
inline constexpr std::uint8_t kClassHostToInterface = 0x21;
// The fields of bmRequestType: the type (standard, class, vendor) and the recipient.
inline constexpr std::uint8_t kRequestTypeMask = 0x60;
inline constexpr std::uint8_t kRecipientMask = 0x1F;
// bRequest.
inline constexpr std::uint8_t kGetDescriptor = 6;
inline constexpr std::uint8_t kGetConfiguration = 8;
inline constexpr std::uint8_t kGetInterface = 10;
inline constexpr std::uint8_t kSetInterface = 11;
inline constexpr std::uint8_t kGetDeviceId = 0;  // printer class
// Printer class: the printer flushes its buffers (wValue 0, wIndex the interface number,
// no data).
inline constexpr std::uint8_t kSoftReset = 2;

// The printer class: interface class, subclass and the protocols of its alternate
// settings.
inline constexpr std::uint8_t kPrinterClass = 7;
inline constexpr std::uint8_t kPrinterSubClass = 1;
inline constexpr std::uint8_t kProtocolUnidirectional = 1;
inline constexpr std::uint8_t kProtocolBidirectional = 2;
// IPP over USB: the interface belongs to an IPP-over-USB daemon, never to the printer's
// own command set.
inline constexpr std::uint8_t kProtocolIppOverUsb = 4;

// The string indices the devices give their identity, and string descriptor 0, which
// names the one language they have (US English).
inline constexpr std::uint8_t kManufacturerIndex = 1;
inline constexpr std::uint8_t kProductIndex = 2;
inline constexpr std::uint8_t kSerialIndex = 3;
inline constexpr std::array<std::uint8_t, 4> kLanguages{4, kString, 0x09, 0x04};

struct DeviceFields {
  std::uint16_t bcdUSB = 0x0200;
  std::uint8_t deviceClass = 0;
  std::uint8_t deviceSubClass = 0;
  std::uint8_t deviceProtocol = 0;
  std::uint8_t maxPacketSize0 = 64;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::uint16_t bcdDevice = 0x0100;
  std::uint8_t manufacturer = 0;  // string indices, 0 for none
  std::uint8_t productName = 0;
  std::uint8_t serial = 0;
  std::uint8_t configurations = 1;
};

// The 18 bytes of a device descriptor.
std::array<std::uint8_t, 18> Device(const DeviceFields& fields);

struct Endpoint {
  std::uint8_t address = 0;                 // number, with 0x80 for IN
  std::uint8_t attributes = kTransferBulk;  // the transfer type, kTransfer...
  std::uint16_t maxPacketSize = 0;
  std::uint8_t interval = 0;
};

// The 7 bytes of an endpoint descriptor.
std::array<std::uint8_t, 7> EndpointDescriptor(const Endpoint& endpoint);

// One alternate setting of one interface, with its endpoints.
struct Setting {
  std::uint8_t number = 0;
  std::uint8_t alternate = 0;
  std::uint8_t interfaceClass = 0;
  std::uint8_t subClass = 0;
  std::uint8_t protocol = 0;
  std::vector<Endpoint> endpoints;
};

struct ConfigurationFields {
  std::uint8_t value = 1;
  std::uint8_t attributes = 0xC0;  // self-powered
  std::uint8_t maxPower = 50;      // in 2 mA units
};

// A configuration descriptor followed by its interface and endpoint descriptors, in the
// order given; wTotalLength and bNumInterfaces (distinct interface numbers) filled in.
std::vector<std::uint8_t> Configuration(const ConfigurationFields& fields,
                                        std::span<const Setting> settings);

// A string descriptor (length, type, UTF-16LE code units) holding `utf8`, cut to the
// 126 code units a descriptor can carry without splitting a surrogate pair. None when
// the text is not UTF-8.
std::optional<std::vector<std::uint8_t>> String(std::string_view utf8);

}  // namespace lx4170::usb_descriptor
