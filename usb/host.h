// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lx4170 {

// The USB host layer: exactly the calls the transport makes, each returning a 32-bit
// status, 0 for success. Backends: libusb-1.0 (usb/libusb), the virtual printer
// (virtual/), and scripted hosts in the tests.
using HostStatus = std::int32_t;
inline constexpr HostStatus kHostSuccess = 0;

// A status as the trace shows it in hex and an exchange's osError keeps it: its 32 bits,
// unsigned.
inline unsigned Hex(HostStatus status) {
  return static_cast<unsigned>(status);
}

// Failures of host-layer calls. The values are libusb-1.0's error numbers, whichever
// backend fails, so that an alert shows the same code for the same failure.
namespace host_error {
inline constexpr HostStatus kIo = -1;
inline constexpr HostStatus kInvalidParam = -2;
inline constexpr HostStatus kAccess = -3;
inline constexpr HostStatus kNoDevice = -4;
inline constexpr HostStatus kNotFound = -5;
inline constexpr HostStatus kBusy = -6;
inline constexpr HostStatus kTimeout = -7;
inline constexpr HostStatus kOverflow = -8;
inline constexpr HostStatus kPipe = -9;
inline constexpr HostStatus kInterrupted = -10;
inline constexpr HostStatus kNoMem = -11;
inline constexpr HostStatus kNotSupported = -12;
inline constexpr HostStatus kOther = -99;
}  // namespace host_error

inline constexpr std::uint8_t kDirectionOut = 0;
inline constexpr std::uint8_t kDirectionIn = 1;
// Transfer types, as bits 0 and 1 of an endpoint descriptor's bmAttributes give them.
inline constexpr std::uint8_t kTransferControl = 0;
inline constexpr std::uint8_t kTransferIsochronous = 1;
inline constexpr std::uint8_t kTransferBulk = 2;
inline constexpr std::uint8_t kTransferInterrupt = 3;

struct PipeProperties {
  std::uint8_t direction = 0;     // kDirectionOut or kDirectionIn
  std::uint8_t number = 0;        // endpoint number, without the direction bit
  std::uint8_t transferType = 0;  // kTransfer...
  std::uint16_t maxPacketSize = 0;
  std::uint8_t interval = 0;
};

// A control request on the default pipe. `data` has room for wLength bytes;
// wLenDone receives the number of bytes transferred.
struct DeviceRequest {
  std::uint8_t bmRequestType = 0;
  std::uint8_t bRequest = 0;
  std::uint16_t wValue = 0;
  std::uint16_t wIndex = 0;
  std::uint16_t wLength = 0;
  std::span<std::uint8_t> data;
  std::uint32_t wLenDone = 0;
};

// The manufacturer and product strings of a device as the kernel read them when it was
// plugged in; absent where the kernel has none.
struct KernelStrings {
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
};

// One USB interface. Destroying the object releases it; an interface that is open
// must be closed with USBInterfaceClose first.
class UsbInterface {
 public:
  virtual ~UsbInterface() = default;

  // Class, subclass and protocol of the current alternate setting.
  virtual HostStatus GetInterfaceClass(std::uint8_t& value) = 0;
  virtual HostStatus GetInterfaceSubClass(std::uint8_t& value) = 0;
  virtual HostStatus GetInterfaceProtocol(std::uint8_t& value) = 0;

  // Told by the search when this interface's identity has matched the targets, before
  // the open that the transfers use. Until then USBInterfaceOpen, SetAlternateInterface
  // and USBInterfaceClose serve the walk over the alternate settings only, and a backend
  // may keep that walk on the descriptors: the libusb backend claims, detaches and
  // selects nothing on an interface that was not accepted, so that no other printer is
  // disturbed. After it, USBInterfaceOpen takes the interface for the transfers at the
  // setting chosen: the libusb backend through usblp's node where usblp is bound at that
  // setting, otherwise by claiming it.
  virtual void Accept() = 0;

  virtual HostStatus USBInterfaceOpen() = 0;
  virtual HostStatus USBInterfaceClose() = 0;

  virtual HostStatus GetAlternateSetting(std::uint8_t& value) = 0;
  virtual HostStatus SetAlternateInterface(std::uint8_t setting) = 0;
  virtual HostStatus GetConfigurationValue(std::uint8_t& value) = 0;
  virtual HostStatus GetInterfaceNumber(std::uint8_t& value) = 0;

  // A handle of the USB device the interface belongs to (never 0 on success).
  virtual HostStatus GetDevice(std::uint32_t& device) = 0;

  // Where the device is, the same for as long as it stays there: its USB port path as
  // sysfs names it ("1-2.3"), or a virtual printer's state file. Needs no request to
  // the device. A backend that cannot tell answers kNotSupported and an empty text.
  virtual HostStatus GetLocation(std::string& location) {
    location.clear();
    return host_error::kNotSupported;
  }

  // The device's strings as the kernel keeps them (sysfs), without a request to the
  // device. A backend that keeps no such record answers kNotSupported and none.
  virtual HostStatus GetKernelStrings(KernelStrings& strings) {
    strings = {};
    return host_error::kNotSupported;
  }

  // Pipe references run from 1 to the number of endpoints of the current setting.
  virtual HostStatus GetNumEndpoints(std::uint8_t& count) = 0;
  virtual HostStatus GetPipeProperties(std::uint8_t pipe, PipeProperties& properties) = 0;
  virtual HostStatus GetPipeStatus(std::uint8_t pipe) = 0;

  // One transfer each. ReadPipe stores at most buffer.size() bytes and sets `received`.
  virtual HostStatus WritePipe(std::uint8_t pipe, std::span<const std::uint8_t> bytes) = 0;
  virtual HostStatus ReadPipe(std::uint8_t pipe, std::span<std::uint8_t> buffer,
                              std::uint32_t& received) = 0;
  // Drops what the device already has queued on an IN pipe (a reply that came after an
  // earlier exchange stopped waiting), without waiting for more; `discarded` counts the
  // bytes dropped.
  virtual HostStatus DrainPipe(std::uint8_t pipe, std::uint32_t& discarded) = 0;

  // A control request on the default pipe (pipe reference 0).
  virtual HostStatus ControlRequest(std::uint8_t pipe, DeviceRequest& request) = 0;
};

// Walks every USB interface present, in the host's order.
class UsbInterfaceIterator {
 public:
  virtual ~UsbInterfaceIterator() = default;
  // Moves to the next interface; false when there are no more.
  virtual bool Next() = 0;
  // Makes the interface object of the current interface.
  virtual HostStatus CreateInterface(std::unique_ptr<UsbInterface>& out) = 0;
};

// What a host reports as wrong with its own store, in words; each is empty when nothing
// is.
struct HostProblems {
  std::string state;    // a state file that could not be read or written
  std::string store;    // why the last change taken could not be stored
  std::string wireLog;  // why the wire log was not written, naming the file
  // What makes the printer unusable at the moment: the state file, else the store.
  const std::string& Foremost() const { return !state.empty() ? state : store; }
};

class UsbHost {
 public:
  virtual ~UsbHost() = default;
  // Gets hold of the USB subsystem (the libusb context).
  virtual HostStatus MasterPort() = 0;
  // Prepares the search for USB interfaces; false if it cannot be made.
  virtual bool MakeMatching() = 0;
  // An iterator over the USB interfaces present now.
  virtual HostStatus GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) = 0;
  // Whether other processes reach the same devices, so that what a device may still
  // send is recorded for them; a host of devices that live in this process only says no.
  virtual bool DevicesShared() const { return true; }
  // What is wrong with the store a host keeps of its own (the virtual printers' state
  // files and wire logs), for the printer at `location` or, with none, for the host as a
  // whole; a host without one (the printers on USB) has nothing to report.
  virtual HostProblems Problems(std::optional<std::string_view> /*location*/) const { return {}; }
};

}  // namespace lx4170
