// SPDX-License-Identifier: MIT

#include "platform/accounts.h"

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace lx4170 {
namespace {

// Looks up users and groups by number and falls back to the number as text when no entry is found.
// The lookups share Get, which retries with a doubled buffer from 1024 bytes up to 1 MiB while the
// call answers ERANGE.
constexpr std::size_t kFirstBuffer = 1024;
constexpr std::size_t kLargestBuffer = 1 << 20;  // a group with very many members

// An entry of a database through its _r call, with a buffer grown while it is too small.
template <typename Entry, typename Id, typename Lookup>
std::optional<Entry> Get(Id id, Lookup lookup, std::vector<char>& buffer) {
  for (std::size_t size = kFirstBuffer; size <= kLargestBuffer; size *= 2) {
    buffer.resize(size);
    Entry entry{};
    Entry* found = nullptr;
    const int error = lookup(id, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) {
      continue;
    }
    // An unknown id is no error to these calls: they return 0 and leave found null.
    if (error != 0 || found == nullptr) {
      return std::nullopt;
    }
    // The entry's strings point into buffer, so the caller owns it and must keep it as long as the
    // entry.
    return entry;
  }
  return std::nullopt;
}

}  // namespace

std::string UserName(uid_t uid) {
  std::vector<char> buffer;
  const std::optional<passwd> user = Get<passwd>(uid, ::getpwuid_r, buffer);
  return user ? std::string(user->pw_name) : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  std::vector<char> buffer;
  const std::optional<group> entry = Get<group>(gid, ::getgrgid_r, buffer);
  return entry ? std::string(entry->gr_name) : std::to_string(gid);
}

bool UserInGroup(uid_t uid, gid_t gid) {
  std::vector<char> buffer;
  const std::optional<passwd> user = Get<passwd>(uid, ::getpwuid_r, buffer);
  if (!user) {
    return false;
  }
  if (user->pw_gid == gid) {
    return true;
  }
  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
    // The failed call has put the number of groups needed into count.
    groups.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
      return false;
    }
  }
  // Only the first count elements were filled. The rest are zeros and would match gid 0.
  const auto end = groups.begin() + count;
  return std::find(groups.begin(), end, gid) != end;
}

}  // namespace lx4170
