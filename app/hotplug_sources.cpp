// SPDX-License-Identifier: MIT

#include "app/hotplug_sources.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <poll.h>

#include <algorithm>
#include <utility>

namespace lx4170 {

// Turns plug events from two origins into wake calls on the Qt event loop. For libusb, a ready
// descriptor or the timer runs onLibusb(), which has the monitor handle its events and wakes the
// owner if some are pending. For virtual printers, a changed file or folder sets a flag and wakes
// the owner. Either way the owner's Dispatch() hands the events on; before Start() it does
// nothing.
LibusbHotplugSource::LibusbHotplugSource() {
  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, &LibusbHotplugSource::onLibusb);
}

LibusbHotplugSource::~LibusbHotplugSource() {
  if (monitor_) {
    // Detached first, so that the monitor makes no watcher calls into this object while it is torn
    // down.
    monitor_->SetPollFdWatcher(nullptr);
    monitor_.reset();
  }
  notifiers_.clear();
}

bool LibusbHotplugSource::Start(HotplugListener& listener, std::function<void()> wake) {
  wake_ = std::move(wake);
  monitor_ = std::make_unique<UsbPlugMonitor>(listener);
  problem_ = monitor_->Start();
  if (!problem_.empty()) {
    return false;
  }
  // Descriptors open already are added by hand; the watcher set below reports later changes.
  for (const PollFd& pollfd : monitor_->PollFds()) {
    PollFdAdded(pollfd);
  }
  monitor_->SetPollFdWatcher(this);
  armTimeout();
  return true;
}

void LibusbHotplugSource::Dispatch() {
  if (monitor_) {
    monitor_->Dispatch();
  }
}

std::vector<int> LibusbHotplugSource::WatchedFds() const {
  std::vector<int> fds;
  for (const auto& [fd, notifiers] : notifiers_) {
    fds.push_back(fd);
  }
  return fds;
}

void LibusbHotplugSource::PollFdAdded(PollFd pollfd) {
  std::vector<std::unique_ptr<QSocketNotifier>>& notifiers = notifiers_[pollfd.fd];
  // A descriptor added again gets fresh notifiers: POLLIN alone makes one, POLLIN with POLLOUT
  // two.
  notifiers.clear();
  for (const auto& [events, type] :
       {std::pair{POLLIN, QSocketNotifier::Read}, std::pair{POLLOUT, QSocketNotifier::Write}}) {
    if ((pollfd.events & events) != 0) {
      auto notifier = std::make_unique<QSocketNotifier>(pollfd.fd, type);
      connect(notifier.get(), &QSocketNotifier::activated, this, &LibusbHotplugSource::onLibusb);
      notifiers.push_back(std::move(notifier));
    }
  }
}

void LibusbHotplugSource::PollFdRemoved(int fd) {
  const auto found = notifiers_.find(fd);
  if (found == notifiers_.end()) {
    return;
  }
  // libusb closes the descriptor after this; the notifier may be the one whose signal
  // is running.
  for (std::unique_ptr<QSocketNotifier>& notifier : found->second) {
    // deleteLater() acts only back in the event loop, so the notifier must stop watching now,
    // before the descriptor's number can be reused.
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
  }
  notifiers_.erase(found);
}

void LibusbHotplugSource::onLibusb() {
  if (!monitor_) {
    return;
  }
  monitor_->HandleEvents();
  // Handling events can move libusb's next deadline.
  armTimeout();
  if (monitor_->HasPending() && wake_) {
    wake_();
  }
}

void LibusbHotplugSource::armTimeout() {
  if (const std::optional<std::chrono::milliseconds> left = monitor_->NextTimeout()) {
    // Time left of -5 ms becomes 0 and fires on the next pass of the loop; start() replaces a wait
    // still running.
    timeout_.start(std::max(*left, std::chrono::milliseconds(0)));
  }
}

VirtualHotplugSource::VirtualHotplugSource(const std::vector<std::filesystem::path>& stateFiles)
    : plugs_(stateFiles) {
  for (const std::filesystem::path& file : stateFiles) {
    files_.push_back(QFileInfo(QString::fromStdString(file.string())).absoluteFilePath());
  }
  connect(&file_watcher_, &QFileSystemWatcher::fileChanged, this, &VirtualHotplugSource::changed);
  connect(&file_watcher_, &QFileSystemWatcher::directoryChanged, this,
          &VirtualHotplugSource::changed);
}

bool VirtualHotplugSource::Start(HotplugListener& listener, std::function<void()> wake) {
  listener_ = &listener;
  wake_ = std::move(wake);
  watchPaths();
  // Makes the first Dispatch() read the files though none has changed.
  changed_ = true;
  return true;
}

void VirtualHotplugSource::Dispatch() {
  if (listener_ == nullptr || !changed_) {
    return;
  }
  // Cleared before the check, so a change noted while the listener runs is kept for the next
  // Dispatch().
  changed_ = false;
  plugs_.Check(*listener_);
}

void VirtualHotplugSource::changed() {
  // A replaced or recreated file has left the watch.
  watchPaths();
  changed_ = true;
  if (wake_) {
    wake_();
  }
}

void VirtualHotplugSource::watchPaths() {
  for (const QString& file : files_) {
    const QString folder = QFileInfo(file).absolutePath();
    // A missing file cannot be watched; its folder reports the creation, and the file is added
    // then.
    for (const QString& path : {folder, file}) {
      const QStringList watched = file_watcher_.files() + file_watcher_.directories();
      // Two state files in one folder add that folder once.
      if (!watched.contains(path) && QFileInfo::exists(path)) {
        file_watcher_.addPath(path);
      }
    }
  }
}

}  // namespace lx4170
