// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "usb/hotplug.h"

namespace lx4170 {

// The virtual printer of one state file plugged in and out, as hotplug events: its
// `faults.connected` going true is an arrival, going false a leaving. The caller reads
// the file again when it changes (the window with a file watcher, which must watch the
// path anew after each change, since the printer replaces the file to write it).
//
// An arrival carries the state file as the port, bus and address 0, the identity's
// serial number (absent when empty) and how its identity matches the model; a printer
// whose identity names another make or product is not one of the model and never
// arrives. A missing state file is a connected printer with the defaults, as the
// printer's next open makes it.
class VirtualPlugWatcher {
 public:
  explicit VirtualPlugWatcher(std::filesystem::path stateFile);

  // Reads the state file and tells `listener` what changed since the last check; the
  // first check reports the printer arriving if it is connected. Another identity while
  // connected is the printer before it leaving and that one arriving. A file that cannot
  // be read or parsed (a person half-way through editing it) changes nothing.
  void Check(HotplugListener& listener);

  // The printer as the last readable state showed it; none while it is not connected.
  const std::optional<HotplugPrinter>& present() const { return present_; }
  // Why the last check could not read the file, naming it; empty when it could.
  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path state_file_;
  std::optional<HotplugPrinter> present_;
  std::string problem_;
};

}  // namespace lx4170
