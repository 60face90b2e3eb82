// SPDX-License-Identifier: MIT

#pragma once

// A child process that a test started: sent `stop` and waited for when this goes, so
// that no test leaves a process behind.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace lx4170 {

struct ChildProcess {
  explicit ChildProcess(int stop_signal) : stop(stop_signal) {}
  ~ChildProcess() {
    if (pid > 0) {
      kill(pid, stop);
      waitpid(pid, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int stop;
  pid_t pid = -1;
};

}  // namespace lx4170
