// SPDX-License-Identifier: MIT

#include "cli/ctl.h"

// Hands the arguments over unchanged and exits with the status that comes back.
int main(int argc, char** argv) {
  return lx4170::RunLx4170ctl(argc, argv);
}
