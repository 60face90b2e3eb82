// SPDX-License-Identifier: MIT

#include "hosts/plug_monitors.h"

#include "platform/log.h"
#include "usb/libusb/hotplug_monitor.h"
#include "virtual/plug_watcher.h"

namespace lx4170 {

// Lets an event loop learn of printers coming and going, by two separate routes. On USB, Start
// begins the watch, HandleEvents collects, and the listener given at construction hears of events
// through Dispatch. For state files, Check runs one watcher per file and reports to the listener
// passed to that call.
UsbPlugMonitor::UsbPlugMonitor(HotplugListener& listener)
    : monitor_(std::make_unique<LibusbHotplugMonitor>(listener)) {}

// Defaulted here because unique_ptr can delete the monitor only where its type is complete; the
// header merely declares it.
UsbPlugMonitor::~UsbPlugMonitor() = default;

std::string UsbPlugMonitor::Start() {
  const HostStatus status = monitor_->Start();
  return status != 0 ? HotplugProblem(status) : std::string();
}

std::vector<PollFd> UsbPlugMonitor::PollFds() const {
  return monitor_->PollFds();
}

void UsbPlugMonitor::SetPollFdWatcher(PollFdWatcher* watcher) {
  monitor_->SetPollFdWatcher(watcher);
}

std::optional<std::chrono::milliseconds> UsbPlugMonitor::NextTimeout() const {
  return monitor_->NextTimeout();
}

void UsbPlugMonitor::HandleEvents() {
  monitor_->HandleEvents();
}

bool UsbPlugMonitor::HasPending() const {
  return monitor_->HasPending();
}

void UsbPlugMonitor::Dispatch() {
  monitor_->Dispatch();
}

struct StateFilesPlugMonitor::Watchers {
  std::vector<VirtualPlugWatcher> each;
};

StateFilesPlugMonitor::StateFilesPlugMonitor(const std::vector<std::filesystem::path>& stateFiles)
    : watchers_(std::make_unique<Watchers>()) {
  for (const std::filesystem::path& file : stateFiles) {
    watchers_->each.emplace_back(file);
  }
}

StateFilesPlugMonitor::~StateFilesPlugMonitor() = default;

void StateFilesPlugMonitor::Check(HotplugListener& listener) {
  for (VirtualPlugWatcher& watcher : watchers_->each) {
    watcher.Check(listener);
    // A file's problem is logged and the loop goes on, so the other printers are still checked.
    if (!watcher.problem().empty()) {
      Log("VirtualPlugWatcher:" + watcher.problem());
    }
  }
}

}  // namespace lx4170
