// SPDX-License-Identifier: MIT

#pragma once

namespace lx4170 {

// lx4170ctl: reads and changes the printer's settings from the command line. Returns the
// exit status: 0 success, 1 an exchange or its check failed (or an alert was raised),
// 2 a usage error.
int RunLx4170ctl(int argc, char** argv);

}  // namespace lx4170
