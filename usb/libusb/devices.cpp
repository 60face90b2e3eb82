// SPDX-License-Identifier: MIT

#include "usb/libusb/devices.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "usb/descriptors.h"
#include "usb/libusb/context.h"
#include "usb/libusb/descriptors.h"

namespace lx4170::libusb_backend {
namespace {

// Answers questions about USB devices from libusb's list and from sysfs, without opening a device.
// The port path gives the sysfs name, the name gives the active configuration value, and the value
// selects the descriptor that is searched for a printer setting. Descriptors travel in ConfigPtr,
// which is null whenever the status is not 0, so callers test the status before they look inside.
constexpr int kMaxPortDepth = 7;  // USB allows at most 7 tiers

// The device's active configuration as sysfs shows it: its bConfigurationValue, or 0 for
// a device the kernel has not configured (an empty attribute). None when sysfs does not
// tell.
std::optional<std::uint8_t> SysfsActiveConfig(libusb_device* device) {
  const std::string name = DeviceSysfsName(device);
  const std::optional<std::string> text =
      name.empty() ? std::nullopt : ReadSysfsAttribute(name, "bConfigurationValue");
  if (!text) {
    return std::nullopt;
  }
  unsigned value = 0;
  const std::string_view digits = *text;
  // Empty text is an answer, not a failure: 0 makes ActiveConfig report LIBUSB_ERROR_NOT_FOUND
  // without asking libusb.
  if (digits.empty()) {
    return 0;
  }
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be one number from 1 to 255. "1" passes; "1x", "0" and "256" give no
  // value, and ActiveConfig then falls back to libusb.
  if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 0xFF) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

HostStatus GetDevices(DeviceList& list, std::size_t& count) {
  HostStatus status = 0;
  libusb_context* context = ProcessContext(status);
  if (status != 0) {
    return status;
  }
  libusb_device** raw = nullptr;
  const ssize_t n = libusb_get_device_list(context, &raw);
  if (n < 0) {
    return static_cast<HostStatus>(n);
  }
  // The list takes over the array here; on the error returns above, neither the list nor the count
  // has been touched.
  list.reset(raw);
  count = static_cast<std::size_t>(n);
  return 0;
}

// libusb_get_active_config_descriptor reads bConfigurationValue from sysfs twice for one
// descriptor; read once here, the descriptor is the one libusb keeps from enumeration. Where
// sysfs does not tell, libusb asks in its own way.
ConfigPtr ActiveConfig(libusb_device* device, HostStatus& status) {
  libusb_config_descriptor* raw = nullptr;
  if (const std::optional<std::uint8_t> value = SysfsActiveConfig(device)) {
    status = *value == 0 ? LIBUSB_ERROR_NOT_FOUND
                         : libusb_get_config_descriptor_by_value(device, *value, &raw);
  } else {
    status = libusb_get_active_config_descriptor(device, &raw);
  }
  return ConfigPtr(status == 0 ? raw : nullptr);
}

std::string DeviceSysfsName(libusb_device* device) {
  std::array<std::uint8_t, kMaxPortDepth> ports{};
  // A root hub has no ports above it, so depth 0 is valid and SysfsName then gives the "usb1"
  // form. Only a negative result is an error.
  const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
  if (depth < 0) {
    return {};
  }
  return SysfsName(libusb_get_bus_number(device),
                   std::span(ports.data(), static_cast<std::size_t>(depth)));
}

const libusb_interface_descriptor* PrinterSetting(const libusb_interface& interface) {
  for (int a = 0; a < interface.num_altsetting; ++a) {
    const libusb_interface_descriptor& setting = interface.altsetting[a];
    // Both subclass and protocol must match for a setting to be passed over, so an interface that
    // offers IPP over USB in one alternate setting can still be returned for another printer-class
    // setting.
    if (setting.bInterfaceClass == usb_descriptor::kPrinterClass &&
        !(setting.bInterfaceSubClass == usb_descriptor::kPrinterSubClass &&
          setting.bInterfaceProtocol == usb_descriptor::kProtocolIppOverUsb)) {
      return &interface.altsetting[a];
    }
  }
  return nullptr;
}

namespace {

bool HasPrinterSetting(const libusb_config_descriptor& config) {
  for (int i = 0; i < config.bNumInterfaces; ++i) {
    if (PrinterSetting(config.interface[i]) != nullptr) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool HasPrinterInterface(libusb_device* device) {
  HostStatus status = 0;
  const ConfigPtr config = ActiveConfig(device, status);
  // The status is tested first because the config is null on failure.
  return status == 0 && HasPrinterSetting(*config);
}

bool OffersPrinterInterface(libusb_device* device) {
  HostStatus status = 0;
  const ConfigPtr active = ActiveConfig(device, status);
  // Only LIBUSB_ERROR_NOT_FOUND leads on to the scan of all configurations. Success is decided by
  // the active configuration alone, and other errors count as no printer.
  if (status != LIBUSB_ERROR_NOT_FOUND) {
    return status == 0 && HasPrinterSetting(*active);
  }
  libusb_device_descriptor descriptor{};
  if (libusb_get_device_descriptor(device, &descriptor) != 0) {
    return false;
  }
  for (std::uint8_t i = 0; i < descriptor.bNumConfigurations; ++i) {
    libusb_config_descriptor* raw = nullptr;
    // The temporary ConfigPtr owns the descriptor until the end of the condition, so each pass
    // releases its own. A configuration that cannot be read is skipped and the next one tried.
    if (libusb_get_config_descriptor(device, i, &raw) == 0 && HasPrinterSetting(*ConfigPtr(raw))) {
      return true;
    }
  }
  return false;
}

}  // namespace lx4170::libusb_backend
