// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace lx4170 {

// What a printer may still send that answers no command of the next exchange: reply
// bytes that reads gave up on (`owed`, counted exactly), and whether bytes nobody
// counted may still come (`unsure`: after a SOFT_RESET the printer took, which does not
// stop every printer sending what it held, or after stray bytes were found).
struct ReplyDebt {
  std::uint32_t owed = 0;
  bool unsure = false;
  bool operator==(const ReplyDebt&) const = default;
};

// A device as the record knows it: its port, its serial number and its bus address,
// which the kernel gives anew at each connect.
struct RecordedDevice {
  std::string location;
  std::string serial;
  std::uint32_t device = 0;
};

// The debts of this user's printers, kept between processes: one small file per port
// in a folder of this user's alone (0700), read and written under a lock (flock). A
// file made for another device at that port (a re-plug) counts as no debt. Neither a
// symbolic link nor a file or folder of another user is ever used.
class ReplyRecord {
 public:
  // `folder` none: nothing is kept between processes.
  explicit ReplyRecord(std::optional<std::filesystem::path> folder = DefaultFolder())
      : folder_(std::move(folder)) {}

  // $XDG_RUNTIME_DIR/lx4170-settings; none without XDG_RUNTIME_DIR.
  static std::optional<std::filesystem::path> DefaultFolder();

  // The device's debt; none when the record cannot be used.
  std::optional<ReplyDebt> Load(const RecordedDevice& device) const;
  // False when it could not be written.
  bool Store(const RecordedDevice& device, ReplyDebt debt) const;

  const std::optional<std::filesystem::path>& folder() const { return folder_; }

 private:
  std::optional<std::filesystem::path> folder_;
};

}  // namespace lx4170
