// SPDX-License-Identifier: MIT

// Feeds arbitrary bytes, as received for an IEEE 1284 device ID, to the ID parser and
// looks up the identity keys in it. The first byte chooses a key of its own from the
// bytes that follow, so the key search meets arbitrary keys too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "usb/identity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  std::string key;
  if (!input.empty()) {
    const std::size_t length = std::min<std::size_t>(input[0] % 16, input.size() - 1);
    key.assign(reinterpret_cast<const char*>(input.data() + 1), length);
    input = input.subspan(1 + length);
  }
  const auto text = lx4170::DeviceIdText(input);
  if (text.size() + 2 > input.size() && !text.empty()) {
    __builtin_trap();  // the text never extends past the bytes received
  }
  const auto id = lx4170::DeviceIdString(input);
  if (!id) {
    return 0;
  }
  for (const std::string_view name : {"MFG:", "MANUFACTURER:", "MDL:", "MODEL:", "SERN:"}) {
    const auto value = lx4170::create_1284_substring(*id, name);
    if (value && id->find(*value) == std::string::npos) {
      __builtin_trap();
    }
  }
  const auto value = lx4170::create_1284_substring(*id, key);
  if (value && (value->find(';') != std::string::npos || id->find(*value) == std::string::npos)) {
    __builtin_trap();
  }
  return 0;
}
