// SPDX-License-Identifier: MIT

#pragma once

// What lx4170ctl's doctor and completion read from the backends themselves: who stands
// in front of a USB printer device's interfaces, and a virtual printer's state file.

#include <filesystem>

#include "usb/libusb/device_probe.h"
#include "usb/libusb/libusb_host.h"
#include "virtual/printer_state.h"

namespace lx4170 {

// Whether the device opens and, for each printer interface, whether a kernel driver is
// bound and whether another program holds it (a claim for a moment where none is; no
// kernel driver is detached). `sysUsbDevicesDir` is where sysfs shows the USB devices.
DeviceProbe ProbeDevice(const UsbDeviceInfo& device,
                        const std::filesystem::path& sysUsbDevicesDir = kSysUsbDevicesDir);

// A virtual printer's state as the commands read it: a missing file is created with the
// defaults.
StateResult LoadVirtualState(const std::filesystem::path& stateFile);

// The same only looked at: a missing file is no state and no error, and nothing is
// written, removed or locked.
StateResult PeekVirtualState(const std::filesystem::path& stateFile);

}  // namespace lx4170
