// SPDX-License-Identifier: MIT

#pragma once

// What the backend reads of the devices in the process's libusb context without
// opening one: the list, the active configuration, the port path, the printer
// interfaces.

#include <libusb.h>

#include <cstddef>
#include <string>

#include "usb/host.h"
#include "usb/libusb/libusb_handles.h"

namespace lx4170::libusb_backend {

// The devices present now, or the error of the libusb context or of the list.
HostStatus GetDevices(DeviceList& list, std::size_t& count);

// The device's active configuration; null, with libusb's error in `status`, when it has
// none or libusb could not read its descriptors.
ConfigPtr ActiveConfig(libusb_device* device, HostStatus& status);

// The device's name below /sys/bus/usb/devices (SysfsName); empty when libusb cannot
// tell its ports.
std::string DeviceSysfsName(libusb_device* device);

// The first alternate setting of the printer class in the interface that is not IPP over
// USB (whose interface an IPP-over-USB daemon holds), or null.
const libusb_interface_descriptor* PrinterSetting(const libusb_interface& interface);

// Whether the device's active configuration has a printer-class interface.
bool HasPrinterInterface(libusb_device* device);

// The same, or, for a device the kernel has not configured yet (its "add" event comes
// before the configuration is chosen), whether any of its configurations has one.
bool OffersPrinterInterface(libusb_device* device);

}  // namespace lx4170::libusb_backend
