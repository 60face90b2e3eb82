// SPDX-License-Identifier: MIT

#pragma once

// The printer's command set: the setting modes, the commands that read, write and
// test-print a setting, the titles of its choice list, and how a selected entry becomes
// the value byte on the wire and a value read back becomes the text shown, all made from
// the rows of the settings table (settings/setting_table.h).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "usb/transport_commands.h"

namespace lx4170 {

// What an operation concerns. 1 to 5 are the settings stored in the printer; 6 and 7
// are the group resets, which have no command of their own.
enum SettingMode : std::int32_t {
  ModePower = 1,
  ModeCommand = 2,
  ModeLength = 3,
  ModeFullcut = 4,
  ModeHalfcut = 5,
  ModeBasicReset = 6,
  ModeCalibrationReset = 7,
};

// Strings-table key of the one localized choice title (third entry of the command list).
inline constexpr std::string_view kRasterKey = "Raster";

// Commands the transport sends by itself; the bytes live with the transport.
inline constexpr std::span<const std::uint8_t> kStatusRequestCommand{kStatusRequest};
inline constexpr std::array<std::span<const std::uint8_t>, 2> kOpeningCommands{
    std::span<const std::uint8_t>{kOpeningCommand1},
    std::span<const std::uint8_t>{kOpeningCommand2}};

// The get command of a setting; none for the group resets and unknown modes.
std::optional<std::vector<std::uint8_t>> GetCommand(SettingMode mode);
// The set command of a setting, carrying `value` as its value byte.
std::optional<std::vector<std::uint8_t>> SetCommand(SettingMode mode, std::int8_t value);
// The test-print command with `value`; only length, full cut and half cut have one.
std::optional<std::vector<std::uint8_t>> TestPrintCommand(SettingMode mode, std::int8_t value);

// Members of a group reset in the order they are written; empty for other modes.
std::span<const SettingMode> ResetMembers(SettingMode mode);

// Titles of the setting's choice list, in list order; `raster_text` is the localized
// text of kRasterKey. Empty for modes without a choice list.
std::vector<std::string> ChoiceTitles(SettingMode mode, std::string_view raster_text);

// The value byte for the entry selected in the setting's choice list: `title` counts for
// power and command mode (an unknown or empty title gives 0), `index` for length and cuts.
// With `is_startup` every setting gets 0, whatever is selected. No value for modes
// without a choice list, or for an index outside the list (-1: nothing selected).
std::optional<std::int8_t> EncodeEntry(SettingMode mode, bool is_startup, int index,
                                       std::string_view title, std::string_view raster_text);

// The text shown for a value read from the printer. No text for a command-mode value
// other than 0, 1 and 3, nor for modes without a value.
std::optional<std::string> DecodeValue(SettingMode mode, std::int8_t value,
                                       std::string_view raster_text);

// The printer's 32-byte answer to a get command or to the status request.
struct PrinterReply {
  static constexpr std::size_t kValueByte = 30;
  static constexpr std::size_t kMediaByte = 8;  // bit 0 set: no tape
  static constexpr std::size_t kCoverByte = 9;  // bit 4 set: cover open
  static constexpr std::size_t kTapeByte = 10;  // 0: no tape

  std::array<std::uint8_t, kPrinterReplySize> bytes{};

  // The setting's current value, in a reply to a get command.
  std::int8_t Value() const { return static_cast<std::int8_t>(bytes[kValueByte]); }
  // Status bits, in a reply to the status request.
  bool CoverOpen() const { return (bytes[kCoverByte] & 0x10) != 0; }
  bool NoTape() const { return (bytes[kMediaByte] & 0x01) != 0 || bytes[kTapeByte] == 0; }
};
static_assert(sizeof(PrinterReply) == kPrinterReplySize);

}  // namespace lx4170
