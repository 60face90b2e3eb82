// SPDX-License-Identifier: MIT

#include "usb/reply_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/fd.h"
#include "platform/format.h"

namespace lx4170 {
namespace {

constexpr std::string_view kHeader = "lx4170-settings replies 1";
constexpr std::size_t kMaxRecordSize = 4096;

// The file of a port: its name is made of a hash of the port's text, so that no text a
// device reports ever becomes a path.
std::string FileName(const std::string& location) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : location) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return Format("port-%016llx", static_cast<unsigned long long>(hash));
}

std::string HexText(const std::string& text) {
  std::string hex = "-";  // keeps an empty text a word of its own
  for (const char c : text) {
    hex += Format("%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
  }
  return hex;
}

std::string Text(const RecordedDevice& device, ReplyDebt debt) {
  return std::string(kHeader) + "\n" + "device " + std::to_string(device.device) + "\n" +
         "serial " + HexText(device.serial) + "\n" + "location " + HexText(device.location) + "\n" +
         "owed " + std::to_string(debt.owed) + "\n" + "unsure " + (debt.unsure ? "1" : "0") + "\n";
}

// The debt the text records for `device`; none for another device or a text that is
// not a record.
std::optional<ReplyDebt> Parse(const std::string& text, const RecordedDevice& device) {
  std::istringstream in(text);
  std::string header;
  std::getline(in, header);
  if (header != kHeader) {
    return std::nullopt;
  }
  std::string word;
  std::uint32_t handle = 0;
  std::string serial;
  std::string location;
  ReplyDebt debt;
  int unsure = 0;
  if (!(in >> word >> handle) || word != "device" || !(in >> word >> serial) || word != "serial" ||
      !(in >> word >> location) || word != "location" || !(in >> word >> debt.owed) ||
      word != "owed" || !(in >> word >> unsure) || word != "unsure") {
    return std::nullopt;
  }
  if (handle != device.device || serial != HexText(device.serial) ||
      location != HexText(device.location)) {
    return std::nullopt;
  }
  debt.unsure = unsure != 0;
  return debt;
}

// The record folder, made if missing; only a folder of this user's that no one else
// may enter.
Fd OpenFolder(const std::filesystem::path& folder, bool make) {
  if (make && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return Fd(-1);
  }
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    return Fd(-1);
  }
  return fd;
}

bool OwnRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
         st.st_nlink == 1;
}

std::optional<std::string> ReadAll(int fd) {
  std::string text;
  std::array<char, 512> buffer{};
  for (;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(text.size()));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    if (got == 0) {
      return text;
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
    if (text.size() > kMaxRecordSize) {
      return std::nullopt;
    }
  }
}

int Lock(int fd, int operation) {
  int status = 0;
  do {
    status = ::flock(fd, operation);
  } while (status != 0 && errno == EINTR);
  return status;
}

}  // namespace

std::optional<std::filesystem::path> ReplyRecord::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(runtime) / "lx4170-settings";
}

std::optional<ReplyDebt> ReplyRecord::Load(const RecordedDevice& device) const {
  if (!folder_ || device.location.empty()) {
    return std::nullopt;
  }
  const Fd folder = OpenFolder(*folder_, false);
  if (!folder.valid()) {
    // No folder yet: nothing was ever recorded.
    return errno == ENOENT ? std::optional<ReplyDebt>(ReplyDebt{}) : std::nullopt;
  }
  const Fd file(::openat(folder.get(), FileName(device.location).c_str(),
                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    return errno == ENOENT ? std::optional<ReplyDebt>(ReplyDebt{}) : std::nullopt;
  }
  if (!OwnRegularFile(file.get()) || Lock(file.get(), LOCK_SH) != 0) {
    return std::nullopt;
  }
  const std::optional<std::string> text = ReadAll(file.get());
  if (!text) {
    return std::nullopt;
  }
  // An empty file, another device's record or a damaged one: nothing owed by this device.
  return Parse(*text, device).value_or(ReplyDebt{});
}

bool ReplyRecord::Store(const RecordedDevice& device, ReplyDebt debt) const {
  if (!folder_ || device.location.empty()) {
    return false;
  }
  const Fd folder = OpenFolder(*folder_, true);
  if (!folder.valid()) {
    return false;
  }
  const std::string name = FileName(device.location);
  const bool clear = debt == ReplyDebt{};
  const Fd file(::openat(folder.get(), name.c_str(),
                         O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (clear ? 0 : O_CREAT),
                         0600));
  if (!file.valid()) {
    return clear && errno == ENOENT;  // nothing to clear
  }
  if (!OwnRegularFile(file.get()) || Lock(file.get(), LOCK_EX) != 0) {
    return false;
  }
  // Emptied rather than removed: a process that waits for the lock keeps using this file.
  const std::string text = clear ? std::string() : Text(device, debt);
  if (::ftruncate(file.get(), 0) != 0) {
    return false;
  }
  return text.empty() ||
         ::pwrite(file.get(), text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace lx4170
