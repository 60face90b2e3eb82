// SPDX-License-Identifier: MIT

#pragma once

// The emulated USB bus of the libusb and doctor tests (usbfs_bus.h) with its devices: the
// standard bus of three, or LX-4170QDW printers with the layouts of real printers. The
// test binary must run under umockdev-wrapper.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usb/libusb/tests/usbfs_bus.h"
#include "virtual/printer.h"

namespace lx4170::emulated {

// Which devices a test process's bus holds: the standard bus, LX-4170QDW printers with
// the alternate-setting layouts of real printers, or a desk of printers that only their
// ports tell apart.
enum class BusKind { kStandard, kLayouts, kDesk };

// The devices on the bus, in the order they were added.
enum Device : std::size_t {
  // The standard bus.
  kPrinter = 0,     // an LX-4170QDW: alternate settings of protocol 1 and 2, usblp bound
  kKeypad = 1,      // not a printer: one HID interface
  kOtherMaker = 2,  // a printer of another make: one bidirectional setting
  // The layout bus: one LX-4170QDW per layout, named by the protocols of its settings
  // (protocol 1 with bulk OUT only, protocol 2 with bulk OUT and IN); each has its own
  // serial number, the layout's digits ("12", "2", "21", "1").
  kLayout12 = 0,
  kLayout2 = 1,
  kLayout21 = 2,
  kLayout1 = 3,
  // Beside them, printers of another make with usblp bound: one bidirectional setting,
  // and settings of protocol 1 and 2.
  kOtherMaker2 = 4,
  kOtherMaker12 = 5,
  // The desk: two LX-4170QDW with the serial number "S1", one whose identity (serial
  // "ID0003") is only in its IEEE 1284 device ID, and a printer of another make, also
  // "S1"; at the ports 1-1 to 1-4.
  kDeskFirst = 0,
  kDeskTwin = 1,
  kDeskIdOnly = 2,
  kDeskOtherMaker = 3,
};

class EmulatedBus {
 public:
  // The one bus of the test process, made before anything uses libusb; its kind is
  // that of the first call (a later call asking for another kind gets a Problem()).
  static EmulatedBus& Get(BusKind kind = BusKind::kStandard);

  ~EmulatedBus();
  EmulatedBus(const EmulatedBus&) = delete;
  EmulatedBus& operator=(const EmulatedBus&) = delete;

  // Empty when the bus is in place; otherwise what is wrong, e.g. that the binary does
  // not run under umockdev-wrapper (libusb would then see the real system).
  const std::string& Problem() const;

  // Back to the state after plugging in: usblp bound to the printers at the setting its
  // probe selects (the bidirectional one when there is one), the keypad's driver bound,
  // no claim, nothing recorded; each printer gets `state` (with its own identity).
  void Reset(const PrinterState& state = {});

  DeviceRecord Record(Device device) const;
  PrinterState PrinterStateOf(Device device) const;
  VirtualIdentity IdentityOf(Device device) const;
  std::string DeviceIdOf(Device device) const;
  std::uint8_t AddressOf(Device device) const;
  // Where it is plugged in: its port path, e.g. "1-1".
  std::string PortOf(Device device) const;
  // The handle LibusbHost gives as the interface's device.
  std::uint32_t HandleOf(Device device) const { return bus_.HandleOf(device); }

  // Switches for one device.
  void SetAlternate(Device device, std::uint8_t setting);
  // No kernel driver bound, as after `rmmod usblp`: the interface at setting 0.
  void Unbind(Device device);
  void SetBusy(Device device, bool busy);  // another program holds the interface
  // The device node in the test bed, to take away this user's access.
  std::string NodePath(Device device) const;
  // The real node behind usblp's /dev/usb/lpN of the device (see UsbfsBus).
  std::string LpNodePath(Device device) const;
  void HoldLpNode(Device device, bool hold);

 private:
  explicit EmulatedBus(BusKind kind);
  BusKind kind_;
  UsbfsBus bus_;
  std::string problem_;
};

// Which node of a device.
enum class Node { kUsbfs, kLp };

// While it lives, the calling thread may not open `device`'s node: its mode is 0, and
// a thread running as root also drops the capabilities that override file modes. So
// libusb_open (or the open of usblp's node) fails with EACCES as for a user without a
// udev rule.
class ScopedNoAccess {
 public:
  explicit ScopedNoAccess(Device device, Node node = Node::kUsbfs);
  ~ScopedNoAccess();
  ScopedNoAccess(const ScopedNoAccess&) = delete;
  ScopedNoAccess& operator=(const ScopedNoAccess&) = delete;

 private:
  std::string path_;
  std::optional<std::uint32_t> saved_effective_;
};

// While it lives, another program holds `device`'s usblp node open, as a print job does;
// a thread running as root drops CAP_SYS_ADMIN, so that its open of the node meets the
// one-opener rule too.
class ScopedLpHolder {
 public:
  explicit ScopedLpHolder(Device device);
  ~ScopedLpHolder();
  ScopedLpHolder(const ScopedLpHolder&) = delete;
  ScopedLpHolder& operator=(const ScopedLpHolder&) = delete;

 private:
  Device device_;
  std::optional<std::uint32_t> saved_effective_;
};

}  // namespace lx4170::emulated
