// SPDX-License-Identifier: MIT

// A sysfs string attribute of any content becomes a well-formed string descriptor or
// none; the descriptor never claims more bytes than it holds.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "usb/descriptors.h"
#include "usb/libusb/descriptors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto descriptor = lx4170::usb_descriptor::String(text);
  if (descriptor) {
    if (descriptor->size() < 2 || descriptor->size() > 255 || descriptor->size() % 2 != 0 ||
        (*descriptor)[0] != descriptor->size() || (*descriptor)[1] != LIBUSB_DT_STRING) {
      std::abort();
    }
  }
  return 0;
}
