// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"

namespace lx4170 {

// Receives a line for each bulk transfer: "out 1B 40" for the bytes of one OUT
// transfer ("out" alone for a zero-length write), "in 00 … 07 00" for one reply sent.
class WireLog {
 public:
  virtual ~WireLog() = default;
  virtual void Line(std::string_view line) = 0;
};

// Appends lines to a file (STATEFILE.wire), each line written at once so that other
// tools can read it at any time. The file is opened at the first line and kept open
// for the object's life (one command's); each line is written whole under an advisory
// lock, so that the lines of several processes do not mix, and into the file that has
// the name then (another process may have rotated it). The file is never opened
// through a symbolic link, and only a regular file with no other name (hard link) is
// written; past kMaxWireLogSize it is renamed to PATH.1 (replacing an older one) and
// the file begun again. A line that cannot be written whole is not written. The lock is
// waited for at most kStateFileLockWait over the object's life (one command's): then
// no more lines are written. A failure to append is logged once and kept in error().
class FileWireLog : public WireLog {
 public:
  static constexpr std::uintmax_t kMaxWireLogSize = 16 * 1024 * 1024;

  explicit FileWireLog(std::filesystem::path path, std::uintmax_t max_size = kMaxWireLogSize)
      : path_(std::move(path)), max_size_(max_size) {}
  void Line(std::string_view line) override;

  // The first failure to append, naming the file, escaped; empty when none.
  const std::string& error() const { return error_; }

 private:
  // An empty string when the line was appended, otherwise what went wrong.
  std::string Append(std::string_view text);
  std::string Open();
  // Appends under the lock, or sets `reopen` when the file open is no longer the one
  // named and must be opened again first.
  std::string AppendLocked(std::string_view text, bool& reopen);

  std::filesystem::path path_;
  Fd file_{-1};
  std::uintmax_t max_size_;
  std::string error_;
  std::chrono::steady_clock::duration lock_waited_{};
  bool gave_up_ = false;
};

// Keeps the lines in memory (tests).
class RecordingWireLog : public WireLog {
 public:
  void Line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace lx4170
