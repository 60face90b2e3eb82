// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usb/host.h"
#include "usb/hotplug.h"

namespace lx4170 {

// Printers of the model arriving on USB and leaving it, from libusb's hotplug
// callbacks on the process's libusb context (the one LibusbHost uses).
//
// The monitor never blocks and owns no thread: the caller's event loop watches the
// descriptors of PollFds() (kept up to date through a PollFdWatcher) and calls
// HandleEvents() when one is ready. libusb runs its callbacks only inside its event
// handling: that call, or a transfer of an exchange, which handles events while it
// waits. A callback only notes the event; Dispatch() hands the noted events to the
// listener, in order, where the listener may run exchanges.
//
// A device counts when its active configuration has a printer-class interface and its
// strings, as the kernel read them (sysfs), do not contradict the model; nothing is
// sent to it. Its leaving is reported with what was known when it arrived.
class LibusbHotplugMonitor {
 public:
  explicit LibusbHotplugMonitor(HotplugListener& listener);
  ~LibusbHotplugMonitor();
  LibusbHotplugMonitor(const LibusbHotplugMonitor&) = delete;
  LibusbHotplugMonitor& operator=(const LibusbHotplugMonitor&) = delete;

  // Registers the callbacks; the printers already on USB are noted as arrived. 0 on
  // success (also when started already); LIBUSB_ERROR_NOT_SUPPORTED when this libusb
  // cannot report devices arriving and leaving; otherwise the error of libusb_init or
  // of the registration. HotplugProblem() says it in words; the log gets it too.
  HostStatus Start();
  bool started() const;

  // The descriptors libusb wants watched at this moment; empty when the libusb context could not be
  // made.
  std::vector<PollFd> PollFds() const;
  // `watcher` (or nobody, for null) hears of later changes to PollFds(). libusb keeps
  // one such watcher per context.
  void SetPollFdWatcher(PollFdWatcher* watcher);
  // When libusb cannot wake a descriptor for its own time-outs, the time until
  // HandleEvents() must run anyway; none otherwise (Linux: always none).
  std::optional<std::chrono::milliseconds> NextTimeout() const;

  // Handles what libusb has ready, waiting for nothing. 0 or libusb's error.
  HostStatus HandleEvents();

  // Whether events wait for Dispatch().
  bool HasPending() const;
  // Hands every noted event to the listener, oldest first. Events noted meanwhile (by
  // exchanges the listener runs) wait for the next call.
  void Dispatch();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A failed Start() in words, for the log and for people reading a trace.
std::string HotplugProblem(HostStatus status);

}  // namespace lx4170
