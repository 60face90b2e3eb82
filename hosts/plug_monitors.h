// SPDX-License-Identifier: MIT

#pragma once

// Printers of the model arriving and leaving, as the host layer's backends notice them,
// for a program's event loop to drive: libusb's hotplug monitor for the printers on USB,
// the plug watchers of the virtual printers' state files.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usb/hotplug.h"

namespace lx4170 {

class LibusbHotplugMonitor;

// The printers on USB (usb/libusb/hotplug_monitor.h says how they are noticed). Owns no
// thread: the event loop watches PollFds(), kept up to date through a PollFdWatcher, and
// calls HandleEvents() when one is ready; Dispatch() hands the noted events on.
class UsbPlugMonitor {
 public:
  explicit UsbPlugMonitor(HotplugListener& listener);
  ~UsbPlugMonitor();
  UsbPlugMonitor(const UsbPlugMonitor&) = delete;
  UsbPlugMonitor& operator=(const UsbPlugMonitor&) = delete;

  // Starts noticing; the printers on USB already are noted as arrived. Empty, or why
  // arrivals cannot be noticed, in words.
  std::string Start();
  std::vector<PollFd> PollFds() const;
  // `watcher` (or nobody, for null) hears of later changes to PollFds().
  void SetPollFdWatcher(PollFdWatcher* watcher);
  // The time until HandleEvents() must run anyway; none when the descriptors suffice.
  std::optional<std::chrono::milliseconds> NextTimeout() const;
  // Handles what is ready, waiting for nothing.
  void HandleEvents();
  // Whether events wait for Dispatch().
  bool HasPending() const;
  // Hands every noted event to the listener, oldest first.
  void Dispatch();

 private:
  std::unique_ptr<LibusbHotplugMonitor> monitor_;
};

// The virtual printers of state files, one each, plugged in and out
// (virtual/plug_watcher.h says how). The caller checks again when a file or its folder
// changes.
class StateFilesPlugMonitor {
 public:
  explicit StateFilesPlugMonitor(const std::vector<std::filesystem::path>& stateFiles);
  ~StateFilesPlugMonitor();
  StateFilesPlugMonitor(const StateFilesPlugMonitor&) = delete;
  StateFilesPlugMonitor& operator=(const StateFilesPlugMonitor&) = delete;

  // Reads each state file and tells `listener` what changed since the last check; a file
  // that cannot be read changes nothing, and the log says why.
  void Check(HotplugListener& listener);

 private:
  struct Watchers;
  std::unique_ptr<Watchers> watchers_;
};

}  // namespace lx4170
