// SPDX-License-Identifier: MIT

#include "virtual/wire_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_lock.h"
#include "platform/format.h"
#include "platform/log.h"
#include "virtual/state_file.h"

namespace lx4170 {

void FileWireLog::Line(std::string_view line) {
  if (gave_up_) {
    return;
  }
  std::string text(line);
  text += '\n';
  if (std::string error = Append(text); !error.empty() && error_.empty()) {
    error_ = EscapeControls(path_.string() + ": " + error);
    Log("virtual printer: cannot append to the wire log " + error_);
  }
}

std::string FileWireLog::Open() {
  file_ = Fd(::open(path_.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0666));
  if (!file_.valid()) {
    return errno == ELOOP ? "it is a symbolic link, and the wire log is not written through links"
                          : std::strerror(errno);
  }
  return "";
}

std::string FileWireLog::Append(std::string_view text) {
  constexpr int kAttempts = 100;  // opens of a file that other processes keep rotating
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!file_.valid()) {
      if (std::string error = Open(); !error.empty()) {
        return error;
      }
    }
    // The lock is held only for one write. A holder that never lets go costs one wait
    // of at most the state file's, and then the lines that follow.
    const auto start = std::chrono::steady_clock::now();
    const bool locked = LockExclusive(file_.get(), start + (kStateFileLockWait - lock_waited_));
    const int lock_error = errno;
    lock_waited_ += std::chrono::steady_clock::now() - start;
    if (!locked && lock_error != EWOULDBLOCK) {
      return std::strerror(lock_error);
    }
    if (!locked) {
      gave_up_ = true;
      return LockHeldTooLong();
    }
    bool reopen = false;
    const std::string error = AppendLocked(text, reopen);
    ::flock(file_.get(), LOCK_UN);
    if (!reopen) {
      return error;
    }
    file_ = Fd(-1);
  }
  return "it keeps being replaced";
}

std::string FileWireLog::AppendLocked(std::string_view text, bool& reopen) {
  struct stat st {};
  if (::fstat(file_.get(), &st) != 0) {
    return std::strerror(errno);
  }
  if (!S_ISREG(st.st_mode)) {
    return "it is not a regular file";
  }
  if (st.st_nlink > 1) {
    return "it has other names (hard links), and the wire log is not written into those";
  }
  // Rotated or removed by another process meanwhile: append to the file that has the
  // name.
  struct stat named {};
  if (st.st_nlink == 0 || ::lstat(path_.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
      named.st_ino != st.st_ino) {
    reopen = true;
    return "";
  }
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) + text.size() > max_size_) {
    std::filesystem::path older = path_;
    older += ".1";
    if (::rename(path_.c_str(), older.c_str()) != 0) {
      return std::strerror(errno);
    }
    reopen = true;
    return "";
  }
  // One write per line, so that readers never see part of one; a part written on a
  // full disk is cut off again, so that the next line does not join it.
  const ssize_t written = ::write(file_.get(), text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size())) {
    const std::string error = written < 0 ? std::strerror(errno) : "the disk is full";
    if (written > 0 && ::ftruncate(file_.get(), st.st_size) != 0) {
      return error + "; a part of a line is left: " + std::strerror(errno);
    }
    return error;
  }
  return "";
}

}  // namespace lx4170
