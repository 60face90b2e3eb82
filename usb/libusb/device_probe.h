// SPDX-License-Identifier: MIT

#pragma once

// What stands between this process and a printer on USB, looked at without changing
// anything: whether the device opens, and for each printer interface whether a kernel
// driver is bound and whether another program holds it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "usb/host.h"
#include "usb/libusb/libusb_host.h"

namespace lx4170 {

// One printer-class interface of the device.
struct InterfaceProbe {
  int number = 0;
  // 1 a kernel driver is bound, 0 none (or usbfs, that is a program), < 0 not known.
  int driverActive = host_error::kAccess;
  std::optional<std::string> driverName;       // from sysfs
  std::vector<std::filesystem::path> lpNodes;  // the kernel driver's nodes, /dev/usb/lpN
  std::optional<HostStatus> claimStatus;       // a claim tried while no kernel driver is bound
};

struct DeviceProbe {
  HostStatus openStatus = host_error::kNotFound;
  std::vector<InterfaceProbe> interfaces;
};

// Where sysfs shows the USB devices.
inline constexpr const char* kSysUsbDevicesDir = "/sys/bus/usb/devices";

// On the process's libusb context (the one LibusbHost uses), opens the device, asks for
// each printer interface whether a kernel driver is bound
// and, where none is, claims it for a moment and releases it at once. No kernel driver
// is detached. `sysUsbDevicesDir` is where sysfs shows the USB devices (kSysUsbDevicesDir,
// or a test's own tree).
DeviceProbe ProbePrinterDevice(const UsbDeviceInfo& info,
                               const std::filesystem::path& sysUsbDevicesDir);

}  // namespace lx4170
