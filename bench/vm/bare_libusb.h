// SPDX-License-Identifier: MIT

#pragma once

// The baseline of the benchmark in the VM: one setting read made with libusb alone, the
// same USB transfers as the settings service makes for it over LibusbHost, and nothing
// else: no pause, no host layer, no transport, no service.

#include <libusb.h>

#include <array>
#include <cstdint>
#include <span>

namespace lx4170::bench {

struct UsbId {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
};

// Finds the device `id` in a fresh device list, opens it, asks for its three strings
// and its IEEE 1284 device ID, claims interface 0 (detaching a kernel driver), drops
// what is queued on the IN pipe, writes the two opening commands and `command`, reads
// the 32-byte reply, drops what came right behind it (as the service checks that nothing
// did), releases the interface and closes the device. 0 when the whole
// reply arrived, else a libusb error (or LIBUSB_ERROR_NOT_FOUND).
int BareLibusbRead(libusb_context* context, UsbId id, std::span<const std::uint8_t> command,
                   std::array<std::uint8_t, 32>& reply);

// The same read through usblp's node of interface 0, as the service makes it where usblp
// is bound: the device and its identity as above (strings and device ID through usbfs,
// nothing claimed), then the node /dev/usb/lpN opened, what is queued read away, the two
// opening commands and `command` written (each waited for), the reply read with poll and
// read, what came behind it read away, the node closed. 0 when the whole reply arrived, else a
// libusb error.
int BareNodeRead(libusb_context* context, UsbId id, std::span<const std::uint8_t> command,
                 std::array<std::uint8_t, 32>& reply);

}  // namespace lx4170::bench
