// SPDX-License-Identifier: MIT

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "virtual/printer_state.h"
#include "virtual/state_file.h"

namespace lx4170 {

// A state file whose parsed state is kept while the file stays the same, so that an
// exchange costs one stat instead of a read and a parse. The file counts as the same
// while one stat shows the same device, inode, size, modification and status-change
// times (nanoseconds) as when it was read. A file system keeps its times in steps
// (a kernel tick, 2 s on FAT), so two writes within one step can leave all of these
// equal, even the inode when one is reused; a file read while its latest time lies
// less than `settle` back is therefore read again at the next Load.
class CachedStateFile {
 public:
  static constexpr std::chrono::milliseconds kDefaultSettle{2000};

  explicit CachedStateFile(std::filesystem::path path,
                           std::chrono::milliseconds settle = kDefaultSettle);

  const StateFile& file() const { return file_; }

  // The state as StateFile::Load gives it; read only when the file has changed.
  StateResult Load();
  // StateFile::Update; the next Load reads the file that the save wrote.
  StateResult Update(const std::function<bool(PrinterState&)>& change);

  // How often the file was read.
  std::size_t reads() const { return reads_; }

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // ns since the epoch
    std::int64_t changed = 0;   // ns since the epoch
    bool operator==(const Stamp&) const = default;
  };
  // The stamp of a regular file at the resolved path; none for anything else.
  std::optional<Stamp> Current() const;

  StateFile file_;
  std::chrono::milliseconds settle_;
  std::optional<Stamp> stamp_;  // of the file `state_` was read from, when it had settled
  PrinterState state_;
  std::size_t reads_ = 0;
};

}  // namespace lx4170
