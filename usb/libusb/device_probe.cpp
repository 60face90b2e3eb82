// SPDX-License-Identifier: MIT

#include "usb/libusb/device_probe.h"

#include <libusb.h>

#include <system_error>

#include "platform/format.h"
#include "usb/libusb/descriptors.h"
#include "usb/libusb/devices.h"
#include "usb/libusb/libusb_handles.h"

namespace lx4170 {
namespace {

namespace fs = std::filesystem;

using libusb_backend::ConfigPtr;
using libusb_backend::DeviceList;
using libusb_backend::HandlePtr;

// What sysfs tells of an interface without opening anything: its driver's name and
// the nodes the driver made.
void ReadSysfs(InterfaceProbe& probe, const fs::path& interfaceDir) {
  std::error_code error;
  // The link's target ends in the driver's name. When the link cannot be read, `error` is set and
  // driverName stays absent.
  const fs::path driver = fs::read_symlink(interfaceDir / "driver", error);
  if (!error) {
    probe.driverName = driver.filename().string();
  }
  probe.lpNodes = libusb_backend::LpNodes(interfaceDir);
}

}  // namespace

// Works in two passes: the interfaces and their sysfs data first, then the open and the claims. A
// return before the open leaves openStatus at its initial kNotFound, whether the listing failed,
// no device has this bus and address, or its active configuration could not be read.
DeviceProbe ProbePrinterDevice(const UsbDeviceInfo& info, const fs::path& sysUsbDevicesDir) {
  DeviceProbe probe;
  DeviceList list;
  std::size_t count = 0;
  if (libusb_backend::GetDevices(list, count) != 0) {
    return probe;
  }
  libusb_device* device = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    if (libusb_get_bus_number(list.get()[i]) == info.bus &&
        libusb_get_device_address(list.get()[i]) == info.address) {
      // Borrowed from `list`, with no reference taken here, so `list` has to stay in scope while
      // `device` is used.
      device = list.get()[i];
    }
  }
  if (device == nullptr) {
    return probe;
  }
  HostStatus status = 0;
  const ConfigPtr config = libusb_backend::ActiveConfig(device, status);
  if (status != 0) {
    return probe;
  }
  for (int i = 0; i < config->bNumInterfaces; ++i) {
    const libusb_interface_descriptor* setting =
        libusb_backend::PrinterSetting(config->interface[i]);
    if (setting == nullptr) {
      continue;
    }
    InterfaceProbe entry;
    entry.number = setting->bInterfaceNumber;
    if (!info.portPath.empty()) {
      // Port path "1-4.2", configuration 1 and interface 0 give the folder "1-4.2:1.0". Without a
      // port path the sysfs fields keep their defaults.
      ReadSysfs(entry, sysUsbDevicesDir / Format("%s:%u.%d", info.portPath.c_str(),
                                                 config->bConfigurationValue, entry.number));
    }
    probe.interfaces.push_back(std::move(entry));
  }
  libusb_device_handle* raw_handle = nullptr;
  // A failed open still returns the interfaces collected above, with the sysfs data but without a
  // claim status.
  probe.openStatus = libusb_open(device, &raw_handle);
  if (probe.openStatus != 0) {
    return probe;
  }
  const HandlePtr handle(raw_handle);
  for (InterfaceProbe& entry : probe.interfaces) {
    entry.driverActive = libusb_kernel_driver_active(handle.get(), entry.number);
    // A negative result is an error, not "no driver", so no claim is tried and claimStatus stays
    // empty.
    if (entry.driverActive == 0) {
      // No kernel driver: a claim fails only while another program holds it.
      entry.claimStatus = libusb_claim_interface(handle.get(), entry.number);
      // Only a claim that succeeded is released; its status stays in the entry either way.
      if (*entry.claimStatus == 0) {
        libusb_release_interface(handle.get(), entry.number);
      }
    }
  }
  return probe;
}

}  // namespace lx4170
