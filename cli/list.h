// SPDX-License-Identifier: MIT

#pragma once

// The commands that look at every printer themselves: list, doctor, and completion, which
// also lists the printers' serial numbers and ports for the scripts.

#include "cli/commands.h"

namespace lx4170::ctl {

int RunList(const Context& context);
int RunDoctorCommand(const Context& context);
// Its script for a shell, or for the scripts the serial numbers of the printers of the
// model, each ended by a NUL byte, as they are (no escaping: the scripts offer each as
// one literal word).
int RunCompletion(const Context& context);

}  // namespace lx4170::ctl
