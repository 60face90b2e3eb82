// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>

namespace lx4170 {

// Takes an exclusive advisory lock (flock) on `fd`, waiting while another holder keeps
// it, but not past `deadline`: a program that holds it without end must not freeze this
// one. The pauses between tries grow from 1 ms to 50 ms. False on failure, with errno
// set: EWOULDBLOCK when the deadline passed.
bool LockExclusive(int fd, std::chrono::steady_clock::time_point deadline);

}  // namespace lx4170
