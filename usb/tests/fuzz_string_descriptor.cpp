// SPDX-License-Identifier: MIT

// Feeds arbitrary bytes, as received for a string descriptor, to its parser.

#include <cstddef>
#include <cstdint>
#include <span>

#include "usb/identity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> received(data, size);
  const auto text = lx4170::StringDescriptorText(received);
  // A code unit gives at most three bytes of UTF-8 (a pair of them four).
  if (text && size >= 2 && text->size() > (size - 2) / 2 * 3) {
    __builtin_trap();
  }
  return 0;
}
