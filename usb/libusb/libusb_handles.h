// SPDX-License-Identifier: MIT

#pragma once

// Owning handles of libusb's objects, each released the way libusb wants.

#include <libusb.h>

#include <memory>

namespace lx4170::libusb_backend {

// Ties each kind of libusb object to its release call through unique_ptr, so leaving a scope early
// still frees it. The deleters do not run for null. Objects belonging to a context must be
// released before the ContextPtr that owns it.
struct ContextDeleter {
  void operator()(libusb_context* context) const { libusb_exit(context); }
};
struct DeviceListDeleter {
  // The 1 also drops the list's reference to each device, not just the array.
  void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
struct DeviceUnref {
  void operator()(libusb_device* device) const { libusb_unref_device(device); }
};
struct ConfigDeleter {
  void operator()(libusb_config_descriptor* config) const { libusb_free_config_descriptor(config); }
};
struct HandleCloser {
  void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};

using ContextPtr = std::unique_ptr<libusb_context, ContextDeleter>;
using DeviceList = std::unique_ptr<libusb_device*, DeviceListDeleter>;
using DeviceRef = std::unique_ptr<libusb_device, DeviceUnref>;
using ConfigPtr = std::unique_ptr<libusb_config_descriptor, ConfigDeleter>;
using HandlePtr = std::unique_ptr<libusb_device_handle, HandleCloser>;

}  // namespace lx4170::libusb_backend
