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

// Which devices a test process's bus holds: the standard bus, or LX-4170QDW printers
// with the alternate-setting layouts of real printers.
enum class BusKind { kStandard, kLayouts };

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
  std::vector<std::string> ioctls;             // names of the usbfs requests, in order
  std::vector<Setup> controls;                 // control requests
  std::vector<std::uint32_t> inLengths;        // buffer length of each bulk IN URB
  std::vector<std::uint8_t> transferSettings;  // the current setting at each bulk URB
  // Requests that reached interface 0 while this process had not claimed it (usbfs
  // then claims it implicitly, or refuses with EBUSY while a driver holds it).
  int unclaimedUse = 0;
  int discards = 0;               // URBs cancelled by libusb (time-outs)
  std::vector<std::string> wire;  // the printer's wire log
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
  // The handle LibusbHost gives as the interface's device.
  std::uint32_t HandleOf(Device device) const {
    return std::uint32_t{kBus} << 8 | AddressOf(device);
  }

  // Switches for one device.
  void SetAlternate(Device device, std::uint8_t setting);
  // No kernel driver bound, as after `rmmod usblp`: the interface at setting 0.
  void Unbind(Device device);
  void SetBusy(Device device, bool busy);  // another program holds the interface
  // The device node in the test bed, to take away this user's access.
  std::string NodePath(Device device) const;

  struct Impl;

 private:
  explicit EmulatedBus(BusKind kind);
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
