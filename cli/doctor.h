// SPDX-License-Identifier: MIT

#pragma once

// lx4170ctl doctor: what stands between this user and the printer, one verdict a line,
// each with its fix. The checks judge what the probes (doctor_probes.h) find.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/doctor_probes.h"
#include "cli/texts.h"

namespace lx4170 {

enum class Verdict { kOk, kNote, kProblem };

struct Finding {
  Finding(Verdict verdict_, std::string text_, std::string check_ = {}, std::string fix_ = {})
      : verdict(verdict_), text(std::move(text_)), check(std::move(check_)), fix(std::move(fix_)) {}

  Verdict verdict;
  std::string text;   // localized, one line
  std::string check;  // what was checked, a fixed name for scripts (e.g. "udev-rule")
  std::string fix;    // localized: what to do about it; empty when nothing is to be done
};

// The commands for reloading the udev rules and replaying the USB devices' events, run
// as root (the texts say so; how to become root is the user's own choice).
inline constexpr const char* kUdevReloadCommand =
    "udevadm control --reload && udevadm trigger --subsystem-match=usb";

// Runs every check against what `probes` find. Opening the printer's device to see
// whether this user may do so, and claiming its interface for a moment to see whether
// another program holds it, changes nothing: the interface is released at once, and no
// kernel driver is detached.
std::vector<Finding> RunDoctor(const DoctorSystem& system, const DoctorProbes& probes,
                               const Texts& texts);
// The same with the probes of the running system.
std::vector<Finding> RunDoctor(const DoctorSystem& system, const Texts& texts);

// The lines as lx4170ctl prints them: each finding behind its verdict, then a summary.
std::vector<std::string> DoctorLines(const std::vector<Finding>& findings, const Texts& texts);

// Whether any finding is a problem.
bool HasProblem(const std::vector<Finding>& findings);

}  // namespace lx4170
