// SPDX-License-Identifier: MIT

#pragma once

// Internal to the transport: the parsers of the data a printer sends about itself, and
// the identity and matching steps of the open that use them. The parsers take only the
// bytes actually received and never look past them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "usb/host.h"
#include "usb/usb.h"

namespace lx4170 {

// The text of a USB string descriptor: the UTF-16LE code units after the two header
// bytes, as many whole code units as the length byte announces and the received bytes
// hold. A length byte of 0 or 1 gives an empty text. No value when nothing was received
// or the code units are not valid UTF-16.
std::optional<std::string> StringDescriptorText(std::span<const std::uint8_t> received);

// The length prefix of an IEEE 1284 device ID: the first two bytes, most significant
// first, counting themselves; 0 when fewer than two bytes were received.
std::uint16_t DeviceIdLength(std::span<const std::uint8_t> received);

// The ID text: the bytes after the prefix, no more than the prefix announces and no
// more than were received (empty for a prefix below 2).
std::span<const std::uint8_t> DeviceIdText(std::span<const std::uint8_t> received);

// The ID text decoded from Mac Roman to UTF-8.
std::optional<std::string> DeviceIdString(std::span<const std::uint8_t> received);

// The value of `key` in a device ID: found regardless of case (ASCII letters), blanks
// right after the key skipped, ending before the next ";" or at the end of the ID. It may
// be empty. No value when either argument is absent, the key is empty or not found.
std::optional<std::string> create_1284_substring(std::optional<std::string_view> id,
                                                 std::optional<std::string_view> key);

// One value a candidate gave: absent, or present with its text. A present value
// without text (a string descriptor whose code units are not valid UTF-16) does not
// convert for the compare and so matches no wanted value.
struct FoundValue {
  bool present = false;
  std::optional<std::string> text;

  static FoundValue Text(std::string value) { return {.present = true, .text = std::move(value)}; }
  static FoundValue Unconvertible() { return {.present = true, .text = std::nullopt}; }
  bool operator==(const FoundValue&) const = default;
};

// Who a candidate says it is.
struct FoundIdentity {
  FoundValue manufacturer;
  FoundValue product;
  FoundValue serial;
  // What else the identity's requests brought: the device's release number (bcdDevice
  // of its device descriptor) and its device ID text, when they were read.
  std::optional<std::uint16_t> release;
  std::optional<std::string> deviceId;
  // The status of the first identity request that failed (a stall, a time-out), if one
  // did: a busy printer may refuse one for a moment.
  std::optional<HostStatus> failed;
};

// Reads the identity of a printer-class candidate from its string descriptors and, for
// the values those do not give, from its device ID. A failed request leaves values absent.
FoundIdentity ReadIdentity(UsbInterface& intf);

// Whether the kernel's strings of a candidate already fail the compare with the
// context's targets: a string present that does not satisfy its non-empty target. The
// identity the candidate's own requests give would fail the same way, since the kernel
// read the same string descriptors. A string absent decides nothing. Writes no trace.
bool RuledOutByKernelStrings(const USBIOContext& context, const KernelStrings& strings);

// Whether a failed identity request may have kept the candidate from matching: a
// request failed and a non-empty target has no value to compare with. Writes no trace.
bool IdentityIncomplete(const USBIOContext& context, const FoundIdentity& found);

// Compares a found identity with the context's targets; a target that is absent or empty
// matches anything. Stops at the first mismatch.
bool MatchesTargets(const USBIOContext& context, const FoundIdentity& found);

}  // namespace lx4170
