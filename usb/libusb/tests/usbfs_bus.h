// SPDX-License-Identifier: MIT

#pragma once

// An emulated USB bus for running the real libusb against: umockdev provides the sysfs
// tree and the usbfs device nodes, and an ioctl handler here answers usbfs as the kernel
// would (claims, kernel drivers, alternate settings, URBs), with the bulk pipes of a
// printer served by a VirtualPrinter. The devices are given as data. The program must
// run under umockdev-wrapper. umockdev cannot fail the open of a node, so usblp's node
// is a real one with the same one-opener rule: a pseudo-terminal in exclusive mode. It is
// served as usblp serves its node: what a program writes reaches the printer's bulk OUT
// pipe and the printer's replies come back, while the program has it open. It is a
// stream without transfer boundaries and without usblp's ioctls (GET_DEVICE_ID and
// SOFT_RESET through the node fail there): the system tier's never-sent case proves
// SOFT_RESET through usblp's node.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "usb/descriptors.h"
#include "virtual/printer.h"

namespace lx4170::emulated {

inline constexpr std::uint8_t kBus = 1;

// One device as the kernel shows it when it is plugged in.
struct DeviceSpec {
  std::string sysname;  // also the port path, e.g. "1-4"
  std::uint8_t address = 0;
  std::string speed;                      // as sysfs shows it: "12", "480"
  std::vector<std::uint8_t> descriptors;  // the device descriptor, then the configuration
  VirtualIdentity identity;               // its strings; an empty one has no descriptor
  std::string driver;                     // kernel driver bound to interface 0 at plug-in
  bool printer = false;                   // bulk pipes served by a VirtualPrinter
  // False: announced before the kernel chose its configuration (bConfigurationValue
  // empty), as an "add" event can be.
  bool configured = true;
};

// The descriptors of a device as sysfs shows them: the device descriptor, then the
// configuration with its interfaces and endpoints.
std::vector<std::uint8_t> Descriptors(const usb_descriptor::DeviceFields& device,
                                      const usb_descriptor::ConfigurationFields& configuration,
                                      std::span<const usb_descriptor::Setting> settings);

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
  int discards = 0;  // URBs cancelled by libusb (time-outs)
  // usblp was unbound while another program held its node open: its print job was cut.
  bool jobCut = false;
  std::vector<std::string> wire;  // the printer's wire log
};

// The bytes of the wire log's lines of one direction ("out" or "in") as one stream:
// usblp's node is a stream, so only the bytes and their order are the same on both paths.
std::vector<std::uint8_t> WireStream(const std::vector<std::string>& wire,
                                     std::string_view direction);
// How often `bytes` occur in `stream`.
long Occurrences(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> bytes);

// The bus: a umockdev test bed, made before anything uses libusb, and the devices added
// to it, each known by the number Add gives (0, 1, ... in the order added).
class UsbfsBus {
 public:
  UsbfsBus();
  ~UsbfsBus();
  UsbfsBus(const UsbfsBus&) = delete;
  UsbfsBus& operator=(const UsbfsBus&) = delete;

  // Empty while the bus works; otherwise what went wrong, e.g. that the program does not
  // run under umockdev-wrapper (libusb would then see the real system).
  const std::string& Problem() const;

  // A device that can be plugged in; it is not on the bus yet.
  std::size_t Add(DeviceSpec spec);
  // Puts the device on the bus as after plugging in (see Reset); with `announce` the
  // kernel's "add" uevent follows, as for a device plugged in while programs run. False
  // (and a Problem()) when the test bed refuses.
  bool Plug(std::size_t device, bool announce);
  // The kernel's "remove" uevent, then the device is gone from sysfs.
  void Unplug(std::size_t device);
  bool Plugged(std::size_t device) const;
  const DeviceSpec& Spec(std::size_t device) const;
  std::size_t Count() const;

  // Back to the state after plugging in: the kernel driver bound (usblp at the setting
  // its probe selects, the bidirectional one when there is one), no claim, nothing
  // recorded; a printer gets `state` with its own identity.
  void Reset(std::size_t device, const PrinterState& state = {});

  DeviceRecord Record(std::size_t device) const;
  PrinterState PrinterStateOf(std::size_t device) const;
  std::string DeviceIdOf(std::size_t device) const;
  // The handle LibusbHost gives as the interface's device.
  std::uint32_t HandleOf(std::size_t device) const {
    return std::uint32_t{kBus} << 8 | Spec(device).address;
  }

  // Switches for one device.
  void SetAlternate(std::size_t device, std::uint8_t setting);
  // No kernel driver bound, as after `rmmod usblp`: the interface at setting 0.
  void Unbind(std::size_t device);
  void SetBusy(std::size_t device, bool busy);  // another program holds the interface
  // The device node in the test bed, to take away this user's access.
  std::string NodePath(std::size_t device) const;
  // usblp's node /dev/usb/lpN, present while usblp is bound, is a link to this real node
  // (a pseudo-terminal's slave), to take away this user's access. Empty for a device
  // without usblp.
  std::string LpNodePath(std::size_t device) const;
  // Another program opens usblp's node, as a print job does, or closes it: while it is
  // held, a further open fails with EBUSY (for root only without CAP_SYS_ADMIN, which a
  // terminal's exclusive mode lets through).
  void HoldLpNode(std::size_t device, bool hold);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace lx4170::emulated
