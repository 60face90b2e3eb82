// SPDX-License-Identifier: MIT

#pragma once

// A test body run in a forked child, for what the test process itself must not do:
// mount file systems in a mount namespace of the child's own, or give up root.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace lx4170 {

struct ChildOutcome {
  bool ran = false;  // false: the child could not be set up, `text` says why
  std::string text;  // the body's failure text (empty when it passed), or the reason
};

namespace child_detail {

inline bool WriteText(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// A mount namespace of this process's own, mounts not shared with the parent's:
// directly as root, else inside a user namespace of its own (unprivileged).
inline std::string PrivateMounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      return std::string("no mount namespace of its own (unshare: ") + std::strerror(errno) + ")";
    }
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
      return "no user namespace mapping";
    }
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("mounts not private (mount: ") + std::strerror(errno) + ")";
  }
  return "";
}

}  // namespace child_detail

// Runs `body` in a forked child. `setup` runs first in the child and returns an empty
// string or why the child cannot run the body; the body returns an empty string when
// it passed, otherwise what failed.
inline ChildOutcome RunInChild(const std::function<std::string()>& setup,
                               const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) {
    return {false, "no pipe"};
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return {false, "no fork"};
  }
  if (pid == 0) {
    ::close(channel[0]);
    std::string text = setup();
    const char kind = text.empty() ? 'R' : 'S';
    if (text.empty()) {
      text = body();
    }
    const std::string message = kind + text;
    [[maybe_unused]] const ssize_t n = ::write(channel[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      break;
    }
    message.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (message.empty()) {
    return {true, "the child ended without a word (status " + std::to_string(status) + ")"};
  }
  return {message[0] == 'R', message.substr(1)};
}

// Runs `body` in a child with mounts of its own.
inline ChildOutcome RunWithPrivateMounts(const std::function<std::string()>& body) {
  return RunInChild(child_detail::PrivateMounts, body);
}

}  // namespace lx4170
