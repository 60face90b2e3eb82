// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstdint>

namespace lx4170 {

// The commands the transport itself sends: the two opening commands after every
// successful open, and the status request.
inline constexpr std::array<std::uint8_t, 2> kOpeningCommand1{0x1B, 0x40};  // ESC @
inline constexpr std::array<std::uint8_t, 4> kOpeningCommand2{0x1B, 0x69, 0x61,
                                                              0x01};            // ESC i a 01
inline constexpr std::array<std::uint8_t, 3> kStatusRequest{0x1B, 0x69, 0x53};  // ESC i S

// Every reply of the printer is this long.
inline constexpr std::size_t kPrinterReplySize = 32;

}  // namespace lx4170
