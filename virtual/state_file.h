// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/json_file.h"
#include "virtual/printer_state.h"

namespace lx4170 {

// How long a state file's lock (and its wire log's) is waited for at most.
inline constexpr std::chrono::seconds kStateFileLockWait{10};
// What went wrong when that wait ran out, in words.
std::string LockHeldTooLong();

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
  // unusable file is an error and is left untouched. A read does not look at the
  // rest of the folder: its cost is the same however many files lie beside it.
  StateResult Load() const;

  // Reads the state and changes nothing: a missing file is no state and no error, no
  // temporary file is removed and no lock is taken (a shell's completion looks with it).
  StateResult Peek() const;

  // Loads the state, applies `change` and, when it returns true, saves the result,
  // all under an exclusive advisory lock (flock) on the file, so that the changes of
  // several processes on one state file follow each other and none is lost. The
  // result is the state stored afterwards. The save refuses a file whose mode forbids
  // this user to write it, writes a temporary file beside it (created exclusively,
  // with the file's mode), renames it over the file only if the path still names the
  // file that was loaded, and syncs the folder. The temporary file keeps the file's
  // owner and group; where this user may not give it the owner (another member of a
  // group that shares the file) it keeps the group and the mode, and the save is
  // refused if the owner could then no longer read the file. The temporary file is
  // written without a name where the file system allows (O_TMPFILE), so that a writer
  // that dies leaves nothing; each writer holds its temporary file locked, and a save
  // removes the unlocked ones, left by writers that died.
  StateResult Update(const std::function<bool(PrinterState&)>& change) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path resolved_;
};

// Reads the state file at `path` (see StateFile::Load).
StateResult LoadStateFile(const std::filesystem::path& path);

// Replaces the whole state of the file at `path` (see StateFile::Update). Returns an
// empty string on success, otherwise an error text naming the file.
std::string SaveStateFile(const std::filesystem::path& path, const PrinterState& state);

// The wire log beside a state file: STATEFILE.wire.
std::filesystem::path WireLogPath(const std::filesystem::path& state_file);

}  // namespace lx4170
