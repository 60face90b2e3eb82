// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usb/host.h"

namespace lx4170 {

// The host layer on libusb-1.0. All instances share the one libusb context of the
// process, made on first use and ended at exit.
//
// Every USB interface of the active configuration of every device is a candidate.
// Class, subclass, protocol and endpoints come from the configuration descriptor of
// the alternate setting the interface object works on: the one it selected, or else
// the current one, which sysfs shows (bAlternateSetting) without a request to the
// device. Only an interface the search accepted (UsbInterface::Accept) is ever
// claimed: before that, the walk over alternate settings selects in the object alone,
// so another printer sees no claim, no driver detach and no SET_INTERFACE. Where usblp
// is bound to the accepted interface at the bidirectional setting the object works on,
// the open claims nothing: the exchange goes through usblp's node (/dev/usb/lpN: write,
// poll and read, GET_DEVICE_ID and SOFT_RESET through its ioctls), which usblp lets one
// program open at a time, so a print job's open meanwhile fails busy and none is cut.
// Otherwise the open claims the interface through usbfs, detaching a driver bound at
// another setting; it first opens usblp's node, if there is one, and holds it until the
// claim is done, so a program printing through the node makes the open fail busy
// instead of losing its job. Linux selects setting 0 whenever an interface is released
// or its driver unbound, so each claim selects the object's setting again. No request that
// usbfs would take as a claim reaches an interface this process has not claimed (only
// GET_DEVICE_ID goes unclaimed, as usbfs allows). A device handle is opened only by the
// calls that need one and kept until the interface object is destroyed. A failed
// libusb call answers its negative LIBUSB_ERROR_* value as the status.
class LibusbHost : public UsbHost {
 public:
  // Status of the libusb context: 0, or the error libusb_init gave.
  HostStatus MasterPort() override;
  bool MakeMatching() override { return true; }
  HostStatus GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) override;
};

// Time-outs of the transfers, in milliseconds. A read cycle that receives nothing
// ends after kReadTimeoutMs with status 0 and no bytes.
inline constexpr unsigned kReadTimeoutMs = 100;
inline constexpr unsigned kWriteTimeoutMs = 5000;
inline constexpr unsigned kControlTimeoutMs = 1000;
// DrainPipe reads with this time-out until a read brings nothing, at most
// kDrainReadsMax times: data already queued on the device comes in the next (micro)frame,
// 1 ms at full speed, well within it.
inline constexpr unsigned kDrainTimeoutMs = 3;
inline constexpr int kDrainReadsMax = 64;

// One printer-class USB device as `lx4170ctl list` and `doctor` show it.
struct UsbDeviceInfo {
  std::uint8_t bus = 0;
  std::uint8_t address = 0;
  std::string portPath;  // sysfs name, e.g. "1-4.2"
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  // The device's strings as the kernel read them (sysfs); absent when it has none.
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
  std::optional<std::string> serial;
  // 0 when this user can open the device, otherwise the libusb error of the open
  // (LIBUSB_ERROR_ACCESS when a udev rule is missing).
  HostStatus openStatus = 0;
  bool canOpen() const { return openStatus == 0; }
};

struct UsbDeviceListing {
  HostStatus status = 0;  // 0, or the error of the libusb context or device list
  std::vector<UsbDeviceInfo> devices;
};

// The handle UsbInterface::GetDevice gives for the interfaces of the device at this bus
// and address. Device addresses start at 1, so it is never 0.
constexpr std::uint32_t DeviceHandle(std::uint8_t bus, std::uint8_t address) {
  return static_cast<std::uint32_t>(bus) << 8 | address;
}

// Every device with a printer-class interface (class 7) in its active configuration.
// Opening a device to see whether this user may do so claims nothing.
UsbDeviceListing ListPrinterDevices();

}  // namespace lx4170
