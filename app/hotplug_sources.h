// SPDX-License-Identifier: MIT

#pragma once

// The two sources of printers arriving and leaving: libusb's hotplug monitor for
// printers on USB, with its descriptors watched by the Qt event loop, and the virtual
// printers' state files, watched for changes.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/hotplug_source.h"
#include "hosts/plug_monitors.h"

class QSocketNotifier;

namespace lx4170 {

// libusb's callbacks only note events while libusb handles its own: each ready
// descriptor makes the monitor handle them at once, and Dispatch() hands them on.
class LibusbHotplugSource final : public QObject, public HotplugSource, private PollFdWatcher {
 public:
  LibusbHotplugSource();
  ~LibusbHotplugSource() override;
  LibusbHotplugSource(const LibusbHotplugSource&) = delete;
  LibusbHotplugSource& operator=(const LibusbHotplugSource&) = delete;

  bool Start(HotplugListener& listener, std::function<void()> wake) override;
  void Dispatch() override;
  std::string problem() const override { return problem_; }
  // The descriptors being watched.
  std::vector<int> WatchedFds() const;

 private:
  void PollFdAdded(PollFd pollfd) override;
  void PollFdRemoved(int fd) override;
  void onLibusb();
  void armTimeout();

  std::unique_ptr<UsbPlugMonitor> monitor_;
  std::function<void()> wake_;
  std::map<int, std::vector<std::unique_ptr<QSocketNotifier>>> notifiers_;
  QTimer timeout_;
  std::string problem_;
};

// The state files' plug monitor; a change of a file or of its folder makes the next
// Dispatch() read the files again. The printer replaces its file to write it, which ends
// the watch on that path: the path is watched anew after each change.
class VirtualHotplugSource final : public QObject, public HotplugSource {
 public:
  explicit VirtualHotplugSource(const std::vector<std::filesystem::path>& stateFiles);

  bool Start(HotplugListener& listener, std::function<void()> wake) override;
  void Dispatch() override;
  std::string problem() const override { return {}; }

 private:
  void changed();
  void watchPaths();

  StateFilesPlugMonitor plugs_;
  std::vector<QString> files_;
  QFileSystemWatcher file_watcher_;
  HotplugListener* listener_ = nullptr;
  std::function<void()> wake_;
  bool changed_ = true;
};

}  // namespace lx4170
