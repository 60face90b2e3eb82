// SPDX-License-Identifier: MIT

#pragma once

// A printer of the model arriving or leaving, as the hotplug sources report it: the
// libusb monitor (usb/libusb/hotplug_monitor.h) for printers on USB, the plug watcher
// of the virtual printer (virtual/plug_watcher.h) for a state file's printer; and the
// descriptors the libusb monitor has an event loop watch.

#include <cstdint>
#include <optional>
#include <string>

#include "usb/model.h"

namespace lx4170 {

// How the source knows that the device is a printer of the model.
enum class HotplugMatch {
  // Its manufacturer and product strings name the model.
  kModel,
  // A printer-class device whose manufacturer or product string is missing (the
  // others it has agree with the model): only its IEEE 1284 device ID, which takes an
  // exchange to read, tells whether it is one.
  kUnnamed,
};

// Whether a printer-class device with these strings may be a printer of the model: a
// string it has must be the model's, byte for byte, as the open compares them; both
// present gives kModel, one missing kUnnamed. None: another make or product.
inline std::optional<HotplugMatch> MatchModel(const std::optional<std::string>& manufacturer,
                                              const std::optional<std::string>& product) {
  if ((manufacturer && *manufacturer != model::kManufacturer) ||
      (product && *product != model::kProduct)) {
    return std::nullopt;
  }
  return manufacturer && product ? HotplugMatch::kModel : HotplugMatch::kUnnamed;
}

struct HotplugPrinter {
  std::uint8_t bus = 0;      // 0 for a virtual printer
  std::uint8_t address = 0;  // 0 for a virtual printer
  // Where it is: the USB port path ("1-4.2"), or the state file of a virtual printer.
  std::string port;
  std::optional<std::string> serial;  // absent when the device has no serial number string
  HotplugMatch match = HotplugMatch::kModel;
  bool operator==(const HotplugPrinter&) const = default;
};

enum class HotplugChange { kArrived, kLeft };

struct HotplugEvent {
  HotplugChange change = HotplugChange::kArrived;
  HotplugPrinter printer;
  bool operator==(const HotplugEvent&) const = default;
};

// One file descriptor that libusb wants watched, with the poll(2) events it waits for
// (POLLIN, POLLOUT).
struct PollFd {
  int fd = -1;
  short events = 0;
  bool operator==(const PollFd&) const = default;
};

// Told when libusb starts or stops wanting a descriptor watched (opening and closing
// a device handle does that). Called in the thread that made libusb change its set.
class PollFdWatcher {
 public:
  virtual ~PollFdWatcher() = default;
  virtual void PollFdAdded(PollFd pollfd) = 0;
  // Called before the descriptor is closed.
  virtual void PollFdRemoved(int fd) = 0;
};

// Receives the events, outside any libusb callback: it may run exchanges.
class HotplugListener {
 public:
  virtual ~HotplugListener() = default;
  virtual void OnHotplug(const HotplugEvent& event) = 0;
};

}  // namespace lx4170
