// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usb/model.h"

namespace lx4170 {

// What a virtual LX-4170QDW is: its identity, the five stored wire values, its status
// and the faults it is told to show. Every member has the printer's default.
struct VirtualIdentity {
  std::string manufacturer{model::kManufacturer};
  std::string product{model::kProduct};
  std::string serial = "000000000001";
  bool operator==(const VirtualIdentity&) const = default;
};

struct VirtualSettings {
  std::int8_t power = 0;
  std::int8_t command_mode = 0;
  std::int8_t length = 0;
  std::int8_t full_cut = 0;
  std::int8_t half_cut = 0;
  bool operator==(const VirtualSettings&) const = default;
};

// Where each setting is stored, in the order of the settings table (mode − 1).
inline constexpr std::array<std::int8_t VirtualSettings::*, 5> kVirtualSettingFields{
    &VirtualSettings::power, &VirtualSettings::command_mode, &VirtualSettings::length,
    &VirtualSettings::full_cut, &VirtualSettings::half_cut};

struct VirtualStatus {
  bool cover_open = false;
  bool no_tape = false;
  bool operator==(const VirtualStatus&) const = default;
};

enum class ReplyFault {
  kNormal,  // "normal": answers at once
  kNone,    // "none": never answers
  kLate,    // "late": answers after late_ms
  kShort,   // "short": answers 16 of the 32 bytes
};

// What the printer does with the printer class's SOFT_RESET request.
enum class SoftResetFault {
  kFlush,   // "flush": takes it and drops every reply it holds or has queued
  kRefuse,  // "refuse": stalls it and keeps its replies
  // "send-held": takes it and drops the command bytes not yet parsed, but still sends
  // the replies it holds or has queued, as some firmware does
  kSendHeld,
};

struct VirtualFaults {
  bool connected = true;
  ReplyFault reply = ReplyFault::kNormal;
  int late_ms = 0;
  bool reply_once = false;  // `reply` hits the printer's first reply only, later ones are normal
  bool ignore_set = false;  // set commands are answered with the old value
  SoftResetFault soft_reset = SoftResetFault::kFlush;
  // A reply left from another program's request (a status request in a print job): the
  // printer sends it just ahead of its first reply in a run, after the exchange that
  // asks began by dropping what was queued.
  bool left_reply = false;
  bool operator==(const VirtualFaults&) const = default;
};

// The layout of the printer interface as a real printer has it: one alternate setting
// per entry, by protocol, 1 (unidirectional: bulk OUT) or 2 (bidirectional: bulk OUT and
// IN). None: the virtual printer's own layout, settings 0 (protocol 1) and 1 (protocol
// 2), each with both pipes.
struct VirtualUsb {
  std::optional<std::vector<std::uint8_t>> alternate_settings;
  bool operator==(const VirtualUsb&) const = default;
};
inline constexpr std::size_t kMaxAlternateSettings = 8;

struct PrinterState {
  VirtualIdentity identity;
  VirtualSettings settings;
  VirtualStatus status;
  VirtualFaults faults;
  VirtualUsb usb;
  bool operator==(const PrinterState&) const = default;
};

// The outcome of reading a state: the state, or an error text that names the file
// (where there is one) and the problem.
struct StateResult {
  std::optional<PrinterState> state;
  std::string error;
};

// JSON form of the state file. Every key is optional and a missing one takes its value
// from `defaults`; an unknown key or a value of the wrong type or range is an error
// naming it. The text is read by the rule of ParseJsonDocument.
std::string StateToJson(const PrinterState& state);
StateResult StateFromJson(std::string_view json, PrinterState defaults = {});

// The state a state file's printer has where the file does not say otherwise: the
// printer's defaults, but a serial number of twelve digits of its own, derived from the
// file's resolved path, so that printers made from several new files are told apart
// and each keeps its number. Written into the file when it is created.
PrinterState StateFileDefaults(const std::filesystem::path& resolved);

}  // namespace lx4170
