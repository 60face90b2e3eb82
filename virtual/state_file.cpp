// SPDX-License-Identifier: MIT

#include "virtual/state_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

#include "platform/accounts.h"
#include "platform/fd.h"
#include "platform/file_lock.h"
#include "platform/format.h"
#include "platform/text.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kLockWait = kStateFileLockWait;
constexpr int kAttempts = 100;  // opens of a file that other processes keep replacing

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n == 0) {
        errno = EIO;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string_view KindOf(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a directory";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "a special file";
}

// Whether the permission bits let this user write the file. Root is held to them too:
// a file that nobody may write was made so on purpose.
bool ModeAllowsWriting(const struct stat& st) {
  const uid_t uid = ::geteuid();
  if (uid == 0) {
    return (st.st_mode & 0222) != 0;
  }
  if (st.st_uid == uid) {
    return (st.st_mode & S_IWUSR) != 0;
  }
  bool member = st.st_gid == ::getegid();
  std::array<gid_t, 256> groups{};
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < count && !member; ++i) {
    member = groups[static_cast<std::size_t>(i)] == st.st_gid;
  }
  return (st.st_mode & (member ? S_IWGRP : S_IWOTH)) != 0;
}

// Syncs the folder, so that a rename or a name added to it survives a crash. A file
// system that cannot sync folders says EINVAL; that is no failure.
bool SyncFolder(const fs::path& folder) {
  const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && (::fsync(fd.get()) == 0 || errno == EINVAL);
}

// What went wrong with one state file. Texts name the file as the user gave it.
class Problems {
 public:
  explicit Problems(const fs::path& path) : path_(path) {}

  std::string operator()(std::string_view what) const {
    return EscapeControls(path_.string() + ": " + std::string(what));
  }
  std::string operator()(std::string_view what, int error) const {
    return (*this)(std::string(what) + ": " + std::strerror(error));
  }

 private:
  const fs::path& path_;
};

constexpr std::string_view kCannotRead = "cannot read the state file";
constexpr std::string_view kCannotWrite = "cannot write the state file";

// The state file at `resolved`, opened without following a link and without blocking,
// and checked to be a regular file of a state file's size. `fd` stays invalid when the
// file does not exist (and is no dangling link); otherwise the result is an error or "".
std::string OpenChecked(const fs::path& resolved, const Problems& problem, Fd& fd,
                        struct stat& st) {
  fd = Fd(::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(resolved.c_str(), &link) != 0) {
      return "";
    }
    if (error == ELOOP || error == ENOENT) {
      return problem(std::string(kCannotRead) +
                     ": it is a symbolic link that does not lead to a state file");
    }
    return problem(kCannotRead, error);
  }
  if (::fstat(fd.get(), &st) != 0) {
    return problem(kCannotRead, errno);
  }
  if (!S_ISREG(st.st_mode)) {
    return problem(std::string(kCannotRead) + ": it is " + std::string(KindOf(st.st_mode)) +
                   ", not a regular file");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxStateFileSize) {
    return problem(std::string(kCannotRead) + ": it is larger than 1 MiB (" +
                   std::to_string(st.st_size) + " bytes)");
  }
  return "";
}

// The whole file, at most one byte more than a state file may have.
std::string ReadChecked(int fd, const Problems& problem, std::string& text) {
  switch (ReadJsonFile(fd, text)) {
    case JsonRead::kWhole:
      return "";
    case JsonRead::kTooLarge:
      return problem(std::string(kCannotRead) + ": it is larger than 1 MiB");
    case JsonRead::kFailed:
      break;
  }
  return problem(kCannotRead, errno);
}

StateResult Parse(std::string_view text, const Problems& problem, const fs::path& resolved) {
  StateResult result = StateFromJson(text, StateFileDefaults(resolved));
  if (!result.state) {
    result.error = problem(result.error);
  }
  return result;
}

constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryDigits = 16;

// A new temporary name beside `resolved`: NAME.tmp-16 random hex digits.
fs::path TemporaryName(const fs::path& resolved) {
  std::random_device random;
  const std::uint64_t number = (std::uint64_t{random()} << 32) ^ random();
  fs::path temporary = resolved;
  temporary +=
      std::string(kTemporaryInfix) + Format("%016llx", static_cast<unsigned long long>(number));
  return temporary;
}

// A temporary file beside `resolved`, created exclusively (NAME.tmp-16 hex digits) and
// locked (flock) by its writer until it has been renamed or removed: a temporary file
// that nobody holds locked was left by a writer that died.
Fd CreateTemporary(const fs::path& resolved, mode_t mode, fs::path& temporary) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = TemporaryName(resolved);
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid() && errno != EEXIST) {
      return fd;
    }
    // Another process may take it for a dead writer's before the lock is held: then it
    // holds the lock, or has removed the name.
    struct stat mine {};
    struct stat named {};
    if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &mine) == 0 &&
        ::lstat(temporary.c_str(), &named) == 0 && SameFile(mine, named)) {
      return fd;
    }
  }
  errno = EEXIST;
  return Fd(-1);
}

// The path through which an unnamed file of this process can be given a name.
std::string ProcFdPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A file without a name in the folder of `resolved` (O_TMPFILE), locked like a named
// temporary file: a writer that dies before it is named leaves nothing behind. Invalid
// where the file system cannot make one, or where it could not be named (no /proc).
Fd CreateUnnamed(const fs::path& resolved, mode_t mode) {
  Fd fd(::open(resolved.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (fd.valid() && (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 ||
                     ::access(ProcFdPath(fd.get()).c_str(), F_OK) != 0)) {
    return Fd(-1);
  }
  return fd;
}

// Gives the unnamed file `fd` the name `name`, which must not exist.
bool NameUnnamed(int fd, const fs::path& name) {
  return ::linkat(AT_FDCWD, ProcFdPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Names the unnamed file `fd` with a new temporary name beside `resolved`, for the
// moment until it is renamed over the file.
bool NameTemporary(int fd, const fs::path& resolved, fs::path& temporary) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = TemporaryName(resolved);
    if (NameUnnamed(fd, temporary)) {
      return true;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  temporary.clear();
  return false;
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporaryDigits) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the temporary files beside `resolved` that no writer holds locked: those of
// writers that died. The lock, not a process ID, tells, so that a writer in another PID
// namespace is never taken for a dead one.
void RemoveStaleTemporaries(const fs::path& resolved) {
  const std::string prefix = resolved.filename().string() + std::string(kTemporaryInfix);
  std::error_code ec;
  for (fs::directory_iterator it(resolved.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& path = it->path();
    if (!IsTemporaryName(path.filename().string(), prefix)) {
      continue;
    }
    const Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {};
    struct stat named {};
    if (fd.valid() && ::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
        ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        SameFile(held, named)) {
      ::unlink(path.c_str());
    }
  }
}

// Whether user `uid` may read a file of owner `owner`, group `group` and `mode`.
bool MayRead(uid_t uid, uid_t owner, gid_t group, mode_t mode) {
  if (uid == 0 || uid == owner) {
    return uid == 0 || (mode & S_IRUSR) != 0;
  }
  return (mode & (UserInGroup(uid, group) ? S_IRGRP : S_IROTH)) != 0;
}

// Writes `text` to a file at `resolved` that does not exist yet, unless one appeared
// there meanwhile: then the result is "" and `exists` true. The file is written
// unnamed and then given its name, where the file system can; otherwise through a
// named temporary file.
std::string CreateAbsent(const fs::path& resolved, std::string_view text, const Problems& problem,
                         bool& exists) {
  exists = false;
  fs::path temporary;
  Fd fd = CreateUnnamed(resolved, 0666);
  if (!fd.valid()) {
    fd = CreateTemporary(resolved, 0666, temporary);
  }
  if (!fd.valid()) {
    return problem(kCannotWrite, errno);
  }
  if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0) {
    const int error = errno;
    if (!temporary.empty()) {
      ::unlink(temporary.c_str());
    }
    return problem(kCannotWrite, error);
  }
  // A name that never replaces: a file made meanwhile by another process wins.
  int linked = 0;
  if (temporary.empty()) {
    linked = NameUnnamed(fd.get(), resolved) ? 0 : -1;
  } else {
    linked = ::link(temporary.c_str(), resolved.c_str());
    if (linked != 0 && (errno == EPERM || errno == EOPNOTSUPP)) {
      linked =
          ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, resolved.c_str(), RENAME_NOREPLACE);
    }
  }
  const int error = errno;
  if (!temporary.empty()) {
    ::unlink(temporary.c_str());
  }
  fd.Close();
  if (linked != 0) {
    exists = error == EEXIST;
    return exists ? "" : problem(kCannotWrite, error);
  }
  return SyncFolder(resolved.parent_path()) ? "" : problem(kCannotWrite, errno);
}

// Gives the temporary file `fd` the owner and group of the file `loaded`. Where this
// user may not (another member of a group that shares the file), it keeps the group
// and the mode, as a set-group-ID folder would; a save that would leave the owner
// unable to read the file is refused.
std::string KeepOwner(int fd, const struct stat& loaded, const Problems& problem) {
  if ((loaded.st_uid == ::geteuid() && loaded.st_gid == ::getegid()) ||
      ::fchown(fd, loaded.st_uid, loaded.st_gid) == 0) {
    return "";
  }
  [[maybe_unused]] const int group_kept = ::fchown(fd, static_cast<uid_t>(-1), loaded.st_gid);
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    return problem(kCannotWrite, errno);
  }
  const mode_t mode = loaded.st_mode & 07777;
  if (MayRead(loaded.st_uid, loaded.st_uid, loaded.st_gid, mode) &&
      !MayRead(loaded.st_uid, now.st_uid, now.st_gid, mode)) {
    return problem(std::string(kCannotWrite) + ": a save by " + UserName(now.st_uid) +
                   " would make the file theirs (" + UserName(now.st_uid) + ":" +
                   GroupName(now.st_gid) + ", mode " + Format("%04o", static_cast<unsigned>(mode)) +
                   ") and " + UserName(loaded.st_uid) +
                   ", who owns it, could no longer read it; let " + UserName(loaded.st_uid) +
                   " make the change, or let " + UserName(loaded.st_uid) +
                   " read it through its group (" + GroupName(loaded.st_gid) + ", with chmod g+r)");
  }
  return "";
}

// Replaces the file at `resolved`, described by `loaded`, with `text`: through a
// temporary file with its mode and owner, renamed over it only if the path still
// names that file. The temporary file is written unnamed where the file system can,
// and has a name only for the moment before the rename.
std::string Replace(const fs::path& resolved, const struct stat& loaded, std::string_view text,
                    const Problems& problem) {
  if (!ModeAllowsWriting(loaded)) {
    return problem(std::string(kCannotWrite) + ": its mode (" +
                   Format("%04o", static_cast<unsigned>(loaded.st_mode & 07777)) +
                   ") forbids writing it");
  }
  RemoveStaleTemporaries(resolved);
  fs::path temporary;
  const auto remove_temporary = [&temporary] {
    if (!temporary.empty()) {
      ::unlink(temporary.c_str());
    }
  };
  Fd fd = CreateUnnamed(resolved, 0600);
  const bool unnamed = fd.valid();
  if (!unnamed) {
    fd = CreateTemporary(resolved, 0600, temporary);
  }
  if (!fd.valid()) {
    return problem(kCannotWrite, errno);
  }
  if (std::string refused = KeepOwner(fd.get(), loaded, problem); !refused.empty()) {
    remove_temporary();
    return refused;
  }
  struct stat named {};
  bool ok = ::fchmod(fd.get(), loaded.st_mode & 07777) == 0 && WriteAll(fd.get(), text) &&
            ::fsync(fd.get()) == 0;
  int error = errno;
  if (ok && (::lstat(resolved.c_str(), &named) != 0 || !SameFile(named, loaded))) {
    remove_temporary();
    return problem(std::string(kCannotWrite) +
                   ": it was replaced by another file while in use; that file is left alone");
  }
  ok = ok && (!unnamed || NameTemporary(fd.get(), resolved, temporary));
  // Renamed while still locked, so that nobody takes it for a dead writer's.
  ok = ok && ::rename(temporary.c_str(), resolved.c_str()) == 0;
  error = ok ? error : errno;
  if (!ok) {
    remove_temporary();
    return problem(kCannotWrite, error);
  }
  fd.Close();
  return SyncFolder(resolved.parent_path()) ? "" : problem(kCannotWrite, errno);
}

// Load, change and save of the file at `resolved` under its lock. `need_state`: the
// file must hold a state (else it is replaced whatever it holds).
StateResult Transact(const fs::path& resolved, const Problems& problem, bool need_state,
                     const std::function<bool(PrinterState&)>& change) {
  // One wait for all attempts: a writer whose file was replaced while it waited tries
  // again with the new one, and several busy writers must not starve it out early.
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  do {
    Fd fd(-1);
    struct stat st {};
    if (std::string error = OpenChecked(resolved, problem, fd, st); !error.empty()) {
      return {std::nullopt, std::move(error)};
    }
    if (!fd.valid()) {
      PrinterState state = StateFileDefaults(resolved);
      change(state);
      bool exists = false;
      if (std::string error = CreateAbsent(resolved, StateToJson(state), problem, exists);
          !error.empty()) {
        return {std::nullopt, std::move(error)};
      }
      if (!exists) {
        return {state, ""};
      }
      continue;  // made meanwhile by another process: change that one
    }
    if (!LockExclusive(fd.get(), deadline)) {
      return {std::nullopt, errno == EWOULDBLOCK
                                ? problem(std::string(kCannotWrite) + ": " + LockHeldTooLong())
                                : problem(kCannotWrite, errno)};
    }
    // The file the lock's previous holder saved is another: start again with that one.
    struct stat named {};
    if (::lstat(resolved.c_str(), &named) != 0 || !SameFile(named, st)) {
      continue;
    }
    std::string text;
    if (std::string error = ReadChecked(fd.get(), problem, text); !error.empty()) {
      return {std::nullopt, std::move(error)};
    }
    StateResult loaded = Parse(text, problem, resolved);
    if (!loaded.state && need_state) {
      return loaded;
    }
    PrinterState state = loaded.state.value_or(StateFileDefaults(resolved));
    if (!change(state)) {
      return {state, ""};
    }
    if (std::string error = Replace(resolved, st, StateToJson(state), problem); !error.empty()) {
      return {std::nullopt, std::move(error)};
    }
    return {state, ""};
  } while (std::chrono::steady_clock::now() < deadline);
  return {std::nullopt, problem(std::string(kCannotWrite) + ": it keeps being replaced")};
}

// The file `path` names, resolved: links followed, the path made absolute.
fs::path Resolve(const fs::path& path) {
  std::error_code ec;
  if (fs::path canonical = fs::canonical(path, ec); !ec) {
    return canonical;
  }
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) {
    return path;
  }
  // A missing file, or a link that leads nowhere (which stays itself and is refused).
  if (fs::path canonical = fs::canonical(absolute.parent_path(), ec); !ec) {
    return canonical / absolute.filename();
  }
  return absolute;
}

}  // namespace

StateFile::StateFile(fs::path path) : path_(std::move(path)), resolved_(Resolve(path_)) {}

StateResult StateFile::Load() const {
  const Problems problem(path_);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Fd fd(-1);
    struct stat st {};
    if (std::string error = OpenChecked(resolved_, problem, fd, st); !error.empty()) {
      return {std::nullopt, std::move(error)};
    }
    if (!fd.valid()) {
      const PrinterState defaults = StateFileDefaults(resolved_);
      bool exists = false;
      if (std::string error = CreateAbsent(resolved_, StateToJson(defaults), problem, exists);
          !error.empty()) {
        return {std::nullopt, std::move(error)};
      }
      if (!exists) {
        return {defaults, ""};
      }
      continue;  // made meanwhile by another process: read that one
    }
    // Saves replace the file whole, so what is read here is one save's state.
    std::string text;
    if (std::string error = ReadChecked(fd.get(), problem, text); !error.empty()) {
      return {std::nullopt, std::move(error)};
    }
    return Parse(text, problem, resolved_);
  }
  return {std::nullopt, problem(std::string(kCannotRead) + ": it keeps being replaced")};
}

StateResult StateFile::Peek() const {
  const Problems problem(path_);
  Fd fd(-1);
  struct stat st {};
  if (std::string error = OpenChecked(resolved_, problem, fd, st); !error.empty()) {
    return {std::nullopt, std::move(error)};
  }
  if (!fd.valid()) {
    return {std::nullopt, ""};
  }
  std::string text;
  if (std::string error = ReadChecked(fd.get(), problem, text); !error.empty()) {
    return {std::nullopt, std::move(error)};
  }
  return Parse(text, problem, resolved_);
}

StateResult StateFile::Update(const std::function<bool(PrinterState&)>& change) const {
  return Transact(resolved_, Problems(path_), true, change);
}

StateResult LoadStateFile(const fs::path& path) {
  return StateFile(path).Load();
}

std::string SaveStateFile(const fs::path& path, const PrinterState& state) {
  const StateFile file(path);
  return Transact(file.resolved(), Problems(path), false,
                  [&state](PrinterState& stored) {
                    stored = state;
                    return true;
                  })
      .error;
}

std::string LockHeldTooLong() {
  return "another program has held its lock for " + std::to_string(kStateFileLockWait.count()) +
         " seconds";
}

fs::path WireLogPath(const fs::path& state_file) {
  fs::path wire = state_file;
  wire += ".wire";
  return wire;
}

}  // namespace lx4170
