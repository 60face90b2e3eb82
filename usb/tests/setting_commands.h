// SPDX-License-Identifier: MIT

#pragma once

// The get, set and test-print commands of the five settings as the printer speaks them,
// written out once for the tests of every layer that sends or answers them. They are the
// tests' own expectation: nothing here reads the settings table the programs use, so a
// wrong byte there fails the tests.

#include <array>
#include <cstdint>
#include <vector>

namespace lx4170::test_commands {

// In a command pattern, kValue stands for the value byte.
inline constexpr int kValue = -1;

struct SettingCommands {
  const char* name;  // the setting, for the tests' messages
  std::vector<int> get;
  std::vector<int> set;
  std::vector<int> testPrint;  // empty: the setting has no test print
};

// In the order of the settings' modes: power, command mode, length, full cut, half cut.
inline const std::array<SettingCommands, 5> kSettingCommands{{
    {.name = "power",
     .get = {0x1B, 0x69, 0x55, 0x70, 0x01},  // ESC i U p 01
     .set = {0x1B, 0x69, 0x55, 0x70, 0x00, kValue},
     .testPrint = {}},
    {.name = "command mode",
     .get = {0x1B, 0x69, 0x55, 0x61, 0x01},  // ESC i U a 01
     .set = {0x1B, 0x69, 0x55, 0x61, 0x00, kValue},
     .testPrint = {}},
    {.name = "length",
     .get = {0x55, 0x0B, 0x04, 0x0D},  // U 0B 04 0D
     .set = {0x55, 0x0B, 0x03, 0x0D, kValue},
     .testPrint = {0x54, 0x0C, kValue, 0x00}},  // T 0C v 00
    {.name = "full cut",
     .get = {0x55, 0x0B, 0x04, 0x0E},
     .set = {0x55, 0x0B, 0x03, 0x0E, kValue},
     .testPrint = {0x54, 0x0D, kValue, kValue, 0x00}},  // T 0D v v 00
    {.name = "half cut",
     .get = {0x55, 0x0B, 0x04, 0x0F},
     .set = {0x55, 0x0B, 0x03, 0x0F, kValue},
     .testPrint = {0x54, 0x0E, kValue, kValue, 0x00}},
}};

// `pattern` with `value` in place of each kValue.
inline std::vector<std::uint8_t> Expand(const std::vector<int>& pattern, std::int8_t value = 0) {
  std::vector<std::uint8_t> bytes;
  for (const int b : pattern) {
    bytes.push_back(b == kValue ? static_cast<std::uint8_t>(value) : static_cast<std::uint8_t>(b));
  }
  return bytes;
}

}  // namespace lx4170::test_commands
