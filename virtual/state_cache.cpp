// SPDX-License-Identifier: MIT

#include "virtual/state_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace lx4170 {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

}  // namespace

CachedStateFile::CachedStateFile(std::filesystem::path path, std::chrono::milliseconds settle)
    : file_(std::move(path)), settle_(settle) {}

std::optional<CachedStateFile::Stamp> CachedStateFile::Current() const {
  struct stat st {};
  if (::stat(file_.resolved().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return Stamp{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

StateResult CachedStateFile::Load() {
  const std::optional<Stamp> before = Current();
  if (stamp_ && before == stamp_) {
    return {state_, ""};
  }
  stamp_.reset();
  ++reads_;
  StateResult result = file_.Load();
  if (!result.state) {
    return result;
  }
  // Kept only when nothing changed the file during the read and its latest time lies
  // far enough back that a later write must show another one. A clock set back
  // makes the file look recent, which costs a read, never a stale state.
  const std::optional<Stamp> after = Current();
  const std::int64_t settle = std::chrono::nanoseconds(settle_).count();
  if (before && after == before && Now() - std::max(before->modified, before->changed) >= settle) {
    stamp_ = before;
    state_ = *result.state;
  }
  return result;
}

StateResult CachedStateFile::Update(const std::function<bool(PrinterState&)>& change) {
  stamp_.reset();
  return file_.Update(change);
}

}  // namespace lx4170
