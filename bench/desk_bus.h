// SPDX-License-Identifier: MIT

#pragma once

// The desk of the search benchmark on the emulated usbfs bus (usb/libusb/tests/usbfs_bus.h):
// the printer of the model (served by a VirtualPrinter) and a changing number of other
// devices plugged in and out with hotplug events, so that the real libusb sees a desk with
// one or twenty devices that are not the printer. The program must run under
// umockdev-wrapper.

#include <memory>
#include <string>

namespace lx4170::bench {

enum class OtherKind {
  kDesk,     // keyboards, mice, storage, hubs, cameras, headsets: no printer interface
  kPrinter,  // printers of another make, which the search has to ask who they are
};

class DeskBus {
 public:
  // The one bus of the process, made before anything uses libusb; it holds the
  // printer of the model from the start.
  static DeskBus& Get();
  ~DeskBus();
  DeskBus(const DeskBus&) = delete;
  DeskBus& operator=(const DeskBus&) = delete;

  // Empty while the bus works; otherwise what went wrong.
  const std::string& Problem() const;

  // Plugs devices in and out until exactly `count` devices of `kind` are attached
  // besides the printer, and waits until libusb lists them. False on failure.
  bool Attach(OtherKind kind, int count);

  // The device handle (bus << 8 | address) of the printer of the model as LibusbHost gives it.
  std::uint32_t PrinterHandle() const;

  struct Impl;

 private:
  DeskBus();
  std::unique_ptr<Impl> impl_;
};

}  // namespace lx4170::bench
