// SPDX-License-Identifier: MIT

#pragma once

// What a run of lx4170ctl gave the tests: its exit status and what it wrote.

#include <string>

namespace lx4170 {

struct Output {
  int exit = -1;  // 128 + the signal when it was killed
  std::string out;
  std::string err;
};

}  // namespace lx4170
