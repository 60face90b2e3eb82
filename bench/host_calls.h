// SPDX-License-Identifier: MIT

#pragma once

// The baseline of the read benchmark: one setting read made straight on the host
// layer, with the same calls and the same pause as the settings service makes for it,
// and nothing around them (no transport object, no service, no trace, no log, no
// controls). The benchmark checks that both make the same calls before it times them.

#include <array>
#include <cstdint>
#include <span>

#include "usb/host.h"

namespace lx4170::bench {

// Finds the printer of the model, opens it, writes the opening commands and `command`, reads the
// 32-byte reply and closes it. True when the whole reply arrived.
bool ReadWithHostCalls(UsbHost& host, std::span<const std::uint8_t> command,
                       std::array<std::uint8_t, 32>& reply);

}  // namespace lx4170::bench
