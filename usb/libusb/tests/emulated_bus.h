#pragma once

// An emulated USB bus for running the real libusb against: umockdev provides the
// sysfs tree and the usbfs device nodes, and an ioctl handler here answers usbfs as
// the kernel would, with the printer's bulk pipes served by a VirtualPrinter. The
// test binary must run under umockdev-wrapper.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "virtual/printer.h"

namespace lx4170::emulated {

// The devices on the bus, in the order they were added.
enum Device : std::size_t {
  kPrinter = 0,     // an LX-4170QDW: alternate settings of protocol 1 and 2, usblp bound
  kKeypad = 1,      // not a printer: one HID interface
  kOtherMaker = 2,  // a printer of another make: one bidirectional setting
  kDeviceCount = 3,
};

inline constexpr std::uint8_t kBus = 1;

// Setup packet of a control request the device received.
struct Setup {
  std::uint8_t bmRequestType;
  std::uint8_t bRequest;
  std::uint16_t wValue;
  std::uint16_t wIndex;
  std::uint16_t wLength;
};

// What a device has seen and how it stands, copied out of the emulation.
struct DeviceRecord {
  std::string driver;  // kernel driver bound to interface 0: "usblp", "usbfs" (claimed) or ""
  bool claimed = false;
  std::uint8_t alternate = 0;
  std::vector<std::string> ioctls;       // names of the usbfs requests, in order
  std::vector<Setup> controls;           // control requests
  std::vector<std::uint32_t> inLengths;  // buffer length of each bulk IN URB
  int discards = 0;                      // URBs cancelled by libusb (time-outs)
  std::vector<std::string> wire;         // the printer's wire log
};

class EmulatedBus {
 public:
  // The one bus of the test process, made before anything uses libusb.
  static EmulatedBus& Get();

  ~EmulatedBus();
  EmulatedBus(const EmulatedBus&) = delete;
  EmulatedBus& operator=(const EmulatedBus&) = delete;

  // Empty when the bus is in place; otherwise what is wrong, e.g. that the binary does
  // not run under umockdev-wrapper (libusb would then see the real system).
  const std::string& Problem() const;

  // Back to the state after plugging in: usblp bound to the printers, setting 0, no
  // claim, nothing recorded; each printer gets `state` (with its own identity).
  void Reset(const PrinterState& state = {});

  DeviceRecord Record(Device device) const;
  PrinterState PrinterStateOf(Device device) const;
  VirtualIdentity IdentityOf(Device device) const;
  std::string DeviceIdOf(Device device) const;
  std::uint8_t AddressOf(Device device) const;
  // The handle LibusbHost gives as the interface's device.
  std::uint32_t HandleOf(Device device) const {
    return std::uint32_t{kBus} << 8 | AddressOf(device);
  }

  // Switches for one device.
  void SetAlternate(Device device, std::uint8_t setting);
  void SetBusy(Device device, bool busy);  // another program holds the interface
  // The device node in the test bed, to take away this user's access.
  std::string NodePath(Device device) const;

  struct Impl;

 private:
  EmulatedBus();
  std::unique_ptr<Impl> impl_;
};

// While it lives, the calling thread may not open `device`'s node: its mode is 0, and
// a thread running as root also drops the capabilities that override file modes. So
// libusb_open fails with LIBUSB_ERROR_ACCESS as for a user without a udev rule.
class ScopedNoAccess {
 public:
  explicit ScopedNoAccess(Device device);
  ~ScopedNoAccess();
  ScopedNoAccess(const ScopedNoAccess&) = delete;
  ScopedNoAccess& operator=(const ScopedNoAccess&) = delete;

 private:
  std::string path_;
  std::optional<std::uint32_t> saved_effective_;
};

}  // namespace lx4170::emulated
