// SPDX-License-Identifier: MIT

#include "usb/identity.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/format.h"
#include "platform/optional_text.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "usb/descriptors.h"

namespace lx4170 {
namespace {

namespace desc = usb_descriptor;

// wValue of GET_DESCRIPTOR: the descriptor type in the high byte, the index in the low.
constexpr std::uint16_t kDeviceDescriptor = desc::kDevice << 8;
constexpr std::uint16_t kStringDescriptor = desc::kString << 8;
constexpr std::size_t kDeviceDescriptorSize = 18;
constexpr std::size_t kStringBufferSize = 256;
constexpr std::size_t kDeviceIdBufferSize = 256;
// Byte positions of the string indices in the device descriptor.
constexpr std::size_t kReleaseIndex = 12;  // bcdDevice, little-endian
constexpr std::size_t kManufacturerIndex = 14;
constexpr std::size_t kProductIndex = 15;
constexpr std::size_t kSerialIndex = 16;
// Compared texts hold at most 255 bytes of Mac Roman.
constexpr std::size_t kMaxCompareText = 255;

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The bytes a control request delivered, never more than its buffer holds.
std::span<const std::uint8_t> Received(const DeviceRequest& request) {
  return std::span<const std::uint8_t>(request.data)
      .first(std::min<std::size_t>(request.wLenDone, request.data.size()));
}

// Traces a label line, then the bytes 16 to a line in hex and as characters.
void dump(const char* label, std::span<const std::uint8_t> bytes) {
  if (!TraceListens()) {
    return;
  }
  const int first = bytes.empty() ? 0 : static_cast<std::int8_t>(bytes[0]);
  Tracef("%s pointer %x len %d\n", label, static_cast<unsigned>(first),
         static_cast<int>(bytes.size()));
  for (std::size_t offset = 0; offset < bytes.size(); offset += 16) {
    const auto row = bytes.subspan(offset, std::min<std::size_t>(16, bytes.size() - offset));
    std::string line = "\t";
    for (std::size_t i = 0; i < 16; ++i) {
      line += i < row.size() ? Format("%02X", row[i]) : std::string("  ");
    }
    line += '\t';
    // Bytes 14 to 7E print as themselves, but the control characters among them
    // escaped, so that a device's text cannot act on the terminal.
    for (const std::uint8_t byte : row) {
      const char c = static_cast<char>(byte);
      line += byte < 0x14 || byte > 0x7E ? std::string(1, '.')
              : byte < 0x20              ? EscapeControls(std::string_view(&c, 1))
                                         : std::string(1, c);
    }
    Tracef("%s\n", line.c_str());
  }
}

// Keeps the first failed request's status.
void NoteFailure(FoundIdentity& found, HostStatus status) {
  if (status != kHostSuccess && !found.failed) {
    found.failed = status;
  }
}

// A string descriptor's value; index 0 means the device has no such string. A
// descriptor received whose code units are not valid UTF-16 is a value all the same.
FoundValue usb_create_string(UsbInterface& intf, std::uint8_t index, FoundIdentity& found) {
  if (index == 0) {
    return {};
  }
  std::array<std::uint8_t, kStringBufferSize> buffer{};
  DeviceRequest request{.bmRequestType = desc::kDeviceToHost,
                        .bRequest = desc::kGetDescriptor,
                        .wValue = static_cast<std::uint16_t>(kStringDescriptor + index),
                        .wIndex = 0,
                        .wLength = kStringBufferSize,
                        .data = buffer};
  const HostStatus status = intf.ControlRequest(0, request);
  Trace("usb_create_string GetDescriptor1\n");
  NoteFailure(found, status);
  if (status != kHostSuccess || request.wLenDone == 0) {
    return {};
  }
  Trace("usb_create_string makeCFString\n");
  std::optional<std::string> text = StringDescriptorText(Received(request));
  return text ? FoundValue::Text(std::move(*text)) : FoundValue::Unconvertible();
}

// A value as the NUL-terminated 8-bit Mac Roman text it is compared in: it ends at its
// first NUL. `fits` is false when a present value does not convert or needs more than
// 255 bytes.
struct CompareText {
  std::string bytes;
  bool fits = true;
};

CompareText ToCompareText(bool present, const std::optional<std::string_view>& text) {
  if (!present) {
    return {};
  }
  std::optional<std::string> converted = text ? Utf8ToMacRoman(*text) : std::nullopt;
  if (!converted || converted->size() > kMaxCompareText) {
    return {.bytes = {}, .fits = false};
  }
  converted->resize(std::min(converted->find('\0'), converted->size()));
  return {.bytes = std::move(*converted), .fits = true};
}

CompareText ToCompareText(const FoundValue& found) {
  return ToCompareText(found.present, View(found.text));
}

bool Satisfies(const CompareText& wanted, const CompareText& found) {
  if (wanted.fits && wanted.bytes.empty()) {
    return true;
  }
  return wanted.fits && found.fits && wanted.bytes == found.bytes;
}

// 0 when `found` satisfies `wanted`. A wanted value that is absent or empty (also one
// that begins with a NUL) is satisfied by anything; otherwise both must fit as Mac Roman
// text and be equal byte for byte up to their first NUL, so a value that does not fit
// never matches.
int cfcomparecstring(std::optional<std::string_view> wanted, const FoundValue& found) {
  const CompareText source = ToCompareText(wanted.has_value(), wanted);
  const CompareText target = ToCompareText(found);
  const auto bytes = [](const std::string& text) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                         text.size());
  };
  dump("compare source", bytes(source.bytes));
  dump("compare target", bytes(target.bytes));
  return Satisfies(source, target) ? 0 : 1;
}

// A value from the device ID, for one the string descriptors did not give.
void FillFromId(FoundValue& value, std::string_view id, std::string_view key,
                std::string_view otherKey = {}) {
  if (value.present) {
    return;
  }
  std::optional<std::string> text = create_1284_substring(id, key);
  if (!text && !otherKey.empty()) {
    text = create_1284_substring(id, otherKey);
  }
  if (text) {
    value = FoundValue::Text(std::move(*text));
  }
}

// Fills in the values the string descriptors did not give from the device ID. Returns the
// status of the request or call that ended the step early, or 0.
HostStatus FillIdentity(UsbInterface& intf, FoundIdentity& found) {
  std::array<std::uint8_t, kDeviceDescriptorSize> descriptor{};
  DeviceRequest request{.bmRequestType = desc::kDeviceToHost,
                        .bRequest = desc::kGetDescriptor,
                        .wValue = kDeviceDescriptor,
                        .wIndex = 0,
                        .wLength = kDeviceDescriptorSize,
                        .data = descriptor};
  HostStatus status = intf.ControlRequest(0, request);
  const auto received = Received(request);
  dump("\tDevice Descriptor:", received);
  if (status != kHostSuccess) {
    Tracef("GetDeviceDescriptor failed err = 0x%X = %d\n", Hex(status), status);
    return status;
  }
  const auto index = [&](std::size_t at) -> std::uint8_t {
    return at < received.size() ? received[at] : 0;
  };
  if (received.size() >= kReleaseIndex + 2) {
    found.release =
        static_cast<std::uint16_t>(received[kReleaseIndex + 1] << 8 | received[kReleaseIndex]);
  }
  found.product = usb_create_string(intf, index(kProductIndex), found);
  found.manufacturer = usb_create_string(intf, index(kManufacturerIndex), found);
  found.serial = usb_create_string(intf, index(kSerialIndex), found);

  std::uint8_t configuration = 1;
  std::uint8_t number = 0;
  std::uint8_t alternate = 0;
  std::uint8_t protocol = 0;
  status = intf.GetConfigurationValue(configuration);
  if (status == kHostSuccess) {
    status = intf.GetInterfaceNumber(number);
  }
  if (status == kHostSuccess) {
    status = intf.GetAlternateSetting(alternate);
  }
  if (status == kHostSuccess) {
    status = intf.GetInterfaceProtocol(protocol);
  }
  Tracef("usbsend %d: config %d, interface %d, altInterface %d, protocol %d\n", status,
         configuration, number, alternate, protocol);
  if (status != kHostSuccess) {
    return status;
  }

  std::array<std::uint8_t, kDeviceIdBufferSize> buffer{};
  DeviceRequest idRequest{.bmRequestType = desc::kClassInterfaceToHost,
                          .bRequest = desc::kGetDeviceId,
                          .wValue = static_cast<std::uint16_t>(configuration - 1),
                          .wIndex = static_cast<std::uint16_t>(number * 256 + alternate),
                          .wLength = kDeviceIdBufferSize,
                          .data = buffer};
  status = intf.ControlRequest(0, idRequest);
  if (status != kHostSuccess || idRequest.wLenDone == 0) {
    return status;
  }
  std::optional<std::string> id;
  const std::uint16_t length = DeviceIdLength(Received(idRequest));
  if (length <= kDeviceIdBufferSize) {
    id = DeviceIdString(Received(idRequest));
  } else {
    // A long ID is fetched again into a buffer of the size its prefix announces.
    std::vector<std::uint8_t> large(length);
    idRequest.wLength = length;
    idRequest.data = large;
    idRequest.wLenDone = 0;
    status = intf.ControlRequest(0, idRequest);
    if (status != kHostSuccess || idRequest.wLenDone == 0) {
      return status;
    }
    Trace("usb_create_1284_device_id makeCFString\n");
    id = DeviceIdString(Received(idRequest));
  }
  if (!id) {
    return kHostSuccess;
  }
  found.deviceId = id;
  FillFromId(found.manufacturer, *id, "MFG:", "MANUFACTURER:");
  FillFromId(found.product, *id, "MDL:", "MODEL:");
  FillFromId(found.serial, *id, "SERN:");
  return kHostSuccess;
}

}  // namespace

std::optional<std::string> StringDescriptorText(std::span<const std::uint8_t> received) {
  if (received.empty()) {
    return std::nullopt;
  }
  const std::size_t length = std::min<std::size_t>(received[0], received.size());
  const std::size_t units = length >= 2 ? (length - 2) / 2 : 0;
  return Utf16LeToUtf8(received.subspan(std::min<std::size_t>(2, length), units * 2));
}

std::uint16_t DeviceIdLength(std::span<const std::uint8_t> received) {
  if (received.size() < 2) {
    return 0;
  }
  return static_cast<std::uint16_t>(received[0] << 8 | received[1]);
}

std::span<const std::uint8_t> DeviceIdText(std::span<const std::uint8_t> received) {
  const std::size_t length = std::min<std::size_t>(DeviceIdLength(received), received.size());
  if (length < 2) {
    return {};
  }
  return received.subspan(2, length - 2);
}

std::optional<std::string> DeviceIdString(std::span<const std::uint8_t> received) {
  const auto text = DeviceIdText(received);
  return MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

std::optional<std::string> create_1284_substring(std::optional<std::string_view> id,
                                                 std::optional<std::string_view> key) {
  if (!id || !key || key->empty()) {
    return std::nullopt;
  }
  const auto at = std::search(id->begin(), id->end(), key->begin(), key->end(),
                              [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
  if (at == id->end()) {
    return std::nullopt;
  }
  std::size_t start = static_cast<std::size_t>(at - id->begin()) + key->size();
  while (start < id->size() && (*id)[start] == ' ') {
    ++start;
  }
  const std::size_t end = std::min(id->find(';', start), id->size());
  return std::string(id->substr(start, end - start));
}

FoundIdentity ReadIdentity(UsbInterface& intf) {
  FoundIdentity found;
  const HostStatus status = FillIdentity(intf, found);
  Tracef("usb_create_persistent_printer_address = 0X%X = %d\n", Hex(status), status);
  NoteFailure(found, status);
  return found;
}

bool IdentityIncomplete(const USBIOContext& context, const FoundIdentity& found) {
  if (!found.failed) {
    return false;
  }
  const std::pair<std::optional<std::string_view>, const FoundValue*> fields[] = {
      {context.manufacturer, &found.manufacturer},
      {context.product, &found.product},
      {context.serial, &found.serial}};
  return std::any_of(std::begin(fields), std::end(fields), [](const auto& field) {
    return field.first && !field.first->empty() && !field.second->present;
  });
}

bool RuledOutByKernelStrings(const USBIOContext& context, const KernelStrings& strings) {
  struct Field {
    std::optional<std::string_view> wanted;
    const std::optional<std::string>& found;
  };
  const Field fields[] = {{context.manufacturer, strings.manufacturer},
                          {context.product, strings.product}};
  for (const auto& [wanted, found] : fields) {
    if (found && !Satisfies(ToCompareText(wanted.has_value(), wanted),
                            ToCompareText(FoundValue::Text(*found)))) {
      return true;
    }
  }
  return false;
}

bool MatchesTargets(const USBIOContext& context, const FoundIdentity& found) {
  struct Field {
    const char* name;
    std::optional<std::string_view> wanted;
    const FoundValue& found;
  };
  const Field fields[] = {{"manufacturer", context.manufacturer, found.manufacturer},
                          {"product", context.product, found.product},
                          {"serial", context.serial, found.serial}};
  for (const Field& field : fields) {
    if (cfcomparecstring(field.wanted, field.found) != 0) {
      Tracef("%s FAILED", field.name);
      Trace("usb_same_printer\n");
      return false;
    }
    Tracef("%s MATCHED", field.name);
  }
  Trace("usb_same_printer\n");
  return true;
}

}  // namespace lx4170
