// SPDX-License-Identifier: MIT

#include "bench/vm/bare_libusb.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "usb/libusb/libusb_host.h"

namespace lx4170::bench {
namespace {

// The time-outs and counts LibusbHost uses for the same transfers (kControlTimeoutMs,
// kWriteTimeoutMs, kReadTimeoutMs, kDrainTimeoutMs, kDrainReadsMax come from its header).
constexpr int kReadCyclesMax = 41;
constexpr std::array<std::uint8_t, 2> kOpening1{0x1B, 0x40};
constexpr std::array<std::uint8_t, 4> kOpening2{0x1B, 0x69, 0x61, 0x01};

// The 1 also drops the list's reference on each device. An opened handle holds its own reference.
struct ListFree {
  void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
struct ConfigFree {
  void operator()(libusb_config_descriptor* config) const { libusb_free_config_descriptor(config); }
};
struct Closer {
  void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};

// Room for `wanted` bytes in whole packets, so that a packet never overflows.
int Room(int wanted, std::uint16_t packet) {
  // The low 11 bits hold the packet size; the floor of 1 avoids dividing by zero. With 8-byte
  // packets, 20 wanted bytes become (20 + 7) / 8 * 8 = 24.
  const int size = std::max(packet & 0x7FF, 1);
  return (wanted + size - 1) / size * size;
}

int Write(libusb_device_handle* handle, std::uint8_t endpoint,
          std::span<const std::uint8_t> bytes) {
  // libusb takes a non-const buffer even for OUT transfers, hence the copy. The result is the
  // libusb status, not the byte count.
  std::vector<unsigned char> copy(bytes.begin(), bytes.end());
  int transferred = 0;
  return libusb_bulk_transfer(handle, endpoint, copy.data(), static_cast<int>(copy.size()),
                              &transferred, kWriteTimeoutMs);
}

}  // namespace

// Each early return cleans up through the owners declared so far, in reverse order: the handle
// closes before the configuration and the list are freed.
int BareLibusbRead(libusb_context* context, UsbId id, std::span<const std::uint8_t> command,
                   std::array<std::uint8_t, 32>& reply) {
  libusb_device** raw = nullptr;
  const ssize_t count = libusb_get_device_list(context, &raw);
  if (count < 0) {
    return static_cast<int>(count);
  }
  const std::unique_ptr<libusb_device*, ListFree> list(raw);
  libusb_device* device = nullptr;
  libusb_device_descriptor descriptor{};
  // Stops at the first match, so `descriptor` still describes that device when its string indexes
  // are used below.
  for (ssize_t i = 0; i < count && device == nullptr; ++i) {
    libusb_get_device_descriptor(raw[i], &descriptor);
    if (descriptor.idVendor == id.vendor && descriptor.idProduct == id.product) {
      device = raw[i];
    }
  }
  if (device == nullptr) {
    return LIBUSB_ERROR_NOT_FOUND;
  }
  libusb_config_descriptor* rawConfig = nullptr;
  if (const int status = libusb_get_active_config_descriptor(device, &rawConfig); status != 0) {
    return status;
  }
  const std::unique_ptr<libusb_config_descriptor, ConfigFree> config(rawConfig);
  const libusb_interface_descriptor& setting = config->interface[0].altsetting[0];
  const libusb_endpoint_descriptor* in = nullptr;
  const libusb_endpoint_descriptor* out = nullptr;
  // If a direction has several bulk endpoints, the last one is kept.
  for (int e = 0; e < setting.bNumEndpoints; ++e) {
    const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
    if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK) {
      ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 ? in : out) = &endpoint;
    }
  }
  if (in == nullptr || out == nullptr) {
    return LIBUSB_ERROR_NOT_FOUND;
  }

  libusb_device_handle* rawHandle = nullptr;
  if (const int status = libusb_open(device, &rawHandle); status != 0) {
    return status;
  }
  const std::unique_ptr<libusb_device_handle, Closer> handle(rawHandle);
  // Who it is: product, manufacturer and serial strings, then the device ID.
  std::array<unsigned char, 256> buffer{};
  for (const std::uint8_t index :
       {descriptor.iProduct, descriptor.iManufacturer, descriptor.iSerialNumber}) {
    // Index 0 means the device has no such string. Results are ignored here and for the device ID,
    // so a failed request does not end the read.
    if (index != 0) {
      libusb_control_transfer(handle.get(), LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                              static_cast<std::uint16_t>(LIBUSB_DT_STRING << 8 | index), 0,
                              buffer.data(), buffer.size(), kControlTimeoutMs);
    }
  }
  // The value is the configuration counted from 0; the index holds the interface in its high byte
  // and the alternate setting in its low byte, so interface 1, setting 0 gives 0x0100.
  libusb_control_transfer(
      handle.get(), 0xA1, 0, static_cast<std::uint16_t>(config->bConfigurationValue - 1),
      static_cast<std::uint16_t>(setting.bInterfaceNumber << 8 | setting.bAlternateSetting),
      buffer.data(), buffer.size(), kControlTimeoutMs);

  // Must precede the claim, which is what detaches a kernel driver.
  libusb_set_auto_detach_kernel_driver(handle.get(), 1);
  if (const int status = libusb_claim_interface(handle.get(), setting.bInterfaceNumber);
      status != 0) {
    return status;
  }
  std::vector<unsigned char> drain(static_cast<std::size_t>(Room(1, in->wMaxPacketSize)));
  // Bytes left from an earlier exchange would otherwise be taken as the start of this reply. A
  // time-out, an error or an empty transfer ends the drain.
  for (int read = 0; read < kDrainReadsMax; ++read) {
    int transferred = 0;
    const int status =
        libusb_bulk_transfer(handle.get(), in->bEndpointAddress, drain.data(),
                             static_cast<int>(drain.size()), &transferred, kDrainTimeoutMs);
    if (status != 0 || transferred == 0) {
      break;
    }
  }
  Write(handle.get(), out->bEndpointAddress, kOpening1);
  Write(handle.get(), out->bEndpointAddress, kOpening2);
  // Only this write's status is kept; if it fails, the reply loop is skipped and the interface is
  // still released.
  int status = Write(handle.get(), out->bEndpointAddress, command);
  std::size_t received = 0;
  std::vector<unsigned char> bounce;
  // Collects the reply piece by piece: 20 bytes in one cycle leave 12 wanted in the next. The
  // cycle limit ends the wait for a printer that stays silent.
  for (int cycle = 0; status == 0 && received < reply.size() && cycle < kReadCyclesMax; ++cycle) {
    const auto wanted = static_cast<int>(reply.size() - received);
    bounce.resize(static_cast<std::size_t>(Room(wanted, in->wMaxPacketSize)));
    int transferred = 0;
    status = libusb_bulk_transfer(handle.get(), in->bEndpointAddress, bounce.data(),
                                  static_cast<int>(bounce.size()), &transferred, kReadTimeoutMs);
    // A timed-out transfer may still have delivered bytes, so it counts as an ordinary cycle and
    // they are kept below.
    if (status == LIBUSB_ERROR_TIMEOUT) {
      status = 0;
    }
    // The rounded-up buffer can receive more than is wanted; the surplus is dropped so that
    // `reply` is never overrun.
    const auto n = std::min(static_cast<std::size_t>(transferred), reply.size() - received);
    std::copy_n(bounce.begin(), n, reply.begin() + static_cast<std::ptrdiff_t>(received));
    received += n;
  }
  // Reached after failed transfers too. With auto-detach on, releasing also gives the interface
  // back to the kernel driver.
  libusb_release_interface(handle.get(), setting.bInterfaceNumber);
  if (status != 0) {
    return status;
  }
  // Running out of cycles leaves `status` at 0, so a short reply is reported as a time-out here.
  return received == reply.size() ? 0 : LIBUSB_ERROR_TIMEOUT;
}

}  // namespace lx4170::bench
