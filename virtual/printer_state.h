// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_file.h"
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
};

struct VirtualFaults {
  bool connected = true;
  ReplyFault reply = ReplyFault::kNormal;
  int late_ms = 0;
  bool reply_once = false;  // `reply` hits the printer's first reply only, later ones are normal
  bool ignore_set = false;  // set commands are answered with the old value
  SoftResetFault soft_reset = SoftResetFault::kFlush;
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

// How long a state file's lock (and its wire log's) is waited for at most.
inline constexpr std::chrono::seconds kStateFileLockWait{10};

// The largest file that is taken as a state file.
inline constexpr std::size_t kMaxStateFileSize = kMaxJsonFileSize;

// The state file of one virtual printer. Its path is resolved once, when the object
// is made: a symbolic link is followed then and never again, so that replacing the
// link later cannot redirect a save. Only a regular file of at most kMaxStateFileSize
// bytes is a state file; anything else is refused at once, without blocking. Error
// texts name the file and the problem, with control characters escaped.
class StateFile {
 public:
  explicit StateFile(std::filesystem::path path);

  // The path as given, and the file it was resolved to.
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& resolved() const { return resolved_; }

  // Reads the state; a missing file is created with the defaults. A malformed or
  // unusable file is an error and is left untouched. The first load removes the
  // temporary files of writers that died (see Update).
  StateResult Load() const;

  // Loads the state, applies `change` and, when it returns true, saves the result,
  // all under an exclusive advisory lock (flock) on the file, so that the changes of
  // several processes on one state file follow each other and none is lost. The
  // result is the state stored afterwards. The save refuses a file whose mode forbids
  // this user to write it, writes a temporary file beside it (created exclusively,
  // with the file's mode), renames it over the file only if the path still names the
  // file that was loaded, and syncs the folder. The temporary file keeps the file's
  // owner and group; where this user may not give it the owner (another member of a
  // group that shares the file) it keeps the group and the mode, and the save is
  // refused if the owner could then no longer read the file. Each writer holds its
  // temporary file locked; unlocked ones, left by writers that died, are removed.
  StateResult Update(const std::function<bool(PrinterState&)>& change) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path resolved_;
  mutable bool temporaries_checked_ = false;
};

// The state a state file's printer has where the file does not say otherwise: the
// printer's defaults, but a serial number of twelve digits of its own, derived from the
// file's resolved path, so that printers made from several new files are told apart
// and each keeps its number. Written into the file when it is created.
PrinterState StateFileDefaults(const std::filesystem::path& resolved);

// Reads the state file at `path` (see StateFile::Load).
StateResult LoadStateFile(const std::filesystem::path& path);

// Replaces the whole state of the file at `path` (see StateFile::Update). Returns an
// empty string on success, otherwise an error text naming the file.
std::string SaveStateFile(const std::filesystem::path& path, const PrinterState& state);

// The wire log beside a state file: STATEFILE.wire.
std::filesystem::path WireLogPath(const std::filesystem::path& state_file);

}  // namespace lx4170
