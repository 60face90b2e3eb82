// SPDX-License-Identifier: MIT

#include "bench/vm/bare_libusb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "usb/libusb/libusb_host.h"

namespace lx4170::bench {
namespace {

// The time-outs and counts LibusbHost uses for the same transfers (kControlTimeoutMs,
// kWriteTimeoutMs, kReadTimeoutMs, kDrainTimeoutMs, kDrainReadsMax come from its header).
constexpr int kReadCyclesMax = 41;
// Both read functions send these two sequences as separate writes, in this order, before the
// caller's command.
constexpr std::array<std::uint8_t, 2> kOpening1{0x1B, 0x40};
constexpr std::array<std::uint8_t, 4> kOpening2{0x1B, 0x69, 0x61, 0x01};

// The second argument, 1, also drops the list's reference on each device, so a device pointer
// taken from the list must not outlive it unless something else holds a reference.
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
  // The low 11 bits of wMaxPacketSize are the packet size; the bits above them carry other
  // information. The floor of 1 keeps a zero size from dividing by zero. With 64-byte packets, 32
  // wanted bytes give (32 + 63) / 64 * 64 = 64.
  const int size = std::max(packet & 0x7FF, 1);
  return (wanted + size - 1) / size * size;
}

// Returns the libusb status, 0 on success. The bytes are copied because libusb takes a non-const
// buffer for both directions.
int Write(libusb_device_handle* handle, std::uint8_t endpoint,
          std::span<const std::uint8_t> bytes) {
  std::vector<unsigned char> copy(bytes.begin(), bytes.end());
  int transferred = 0;
  return libusb_bulk_transfer(handle, endpoint, copy.data(), static_cast<int>(copy.size()),
                              &transferred, kWriteTimeoutMs);
}

// Reads what is queued on the IN pipe until a read brings nothing.
void Drain(libusb_device_handle* handle, const libusb_endpoint_descriptor& in) {
  std::vector<unsigned char> bounce(static_cast<std::size_t>(Room(1, in.wMaxPacketSize)));
  // The count bounds the loop even if the device never stops sending.
  for (int read = 0; read < kDrainReadsMax; ++read) {
    int transferred = 0;
    const int status =
        libusb_bulk_transfer(handle, in.bEndpointAddress, bounce.data(),
                             static_cast<int>(bounce.size()), &transferred, kDrainTimeoutMs);
    // A time-out is the usual way out: it means that the pipe is empty.
    if (status != 0 || transferred == 0) {
      return;
    }
  }
}

// The device `id` in a fresh device list, opened, with the identity requests the search
// makes: the three strings and the device ID, unclaimed.
struct Opened {
  // Members are destroyed in reverse order, so the handle closes before the configuration and the
  // device list are freed. `in` and `out` point into `config`, and `device` comes from `list`;
  // keep the owners declared first and alive as long as those pointers are used.
  std::unique_ptr<libusb_device*, ListFree> list;
  std::unique_ptr<libusb_config_descriptor, ConfigFree> config;
  std::unique_ptr<libusb_device_handle, Closer> handle;
  libusb_device* device = nullptr;
  const libusb_endpoint_descriptor* in = nullptr;
  const libusb_endpoint_descriptor* out = nullptr;
  std::uint8_t interface = 0;
};

// Returns 0 or a libusb error. After an error, whatever `opened` already owns is released by its
// destructor, so callers can simply return.
int OpenAndIdentify(libusb_context* context, UsbId id, Opened& opened) {
  libusb_device** raw = nullptr;
  const ssize_t count = libusb_get_device_list(context, &raw);
  if (count < 0) {
    return static_cast<int>(count);
  }
  opened.list.reset(raw);
  libusb_device_descriptor descriptor{};
  // Stops at the first match, which leaves `descriptor` holding the matching device's data; the
  // string indexes below are read from it.
  for (ssize_t i = 0; i < count && opened.device == nullptr; ++i) {
    libusb_get_device_descriptor(raw[i], &descriptor);
    if (descriptor.idVendor == id.vendor && descriptor.idProduct == id.product) {
      opened.device = raw[i];
    }
  }
  if (opened.device == nullptr) {
    return LIBUSB_ERROR_NOT_FOUND;
  }
  libusb_config_descriptor* rawConfig = nullptr;
  if (const int status = libusb_get_active_config_descriptor(opened.device, &rawConfig);
      status != 0) {
    return status;
  }
  opened.config.reset(rawConfig);
  const libusb_interface_descriptor& setting = opened.config->interface[0].altsetting[0];
  opened.interface = setting.bInterfaceNumber;
  for (int e = 0; e < setting.bNumEndpoints; ++e) {
    const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
    // Only bulk endpoints count, sorted by the direction bit of their address. If there are
    // several in one direction, the last one is kept.
    if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK) {
      ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 ? opened.in : opened.out) = &endpoint;
    }
  }
  if (opened.in == nullptr || opened.out == nullptr) {
    return LIBUSB_ERROR_NOT_FOUND;
  }
  libusb_device_handle* rawHandle = nullptr;
  if (const int status = libusb_open(opened.device, &rawHandle); status != 0) {
    return status;
  }
  opened.handle.reset(rawHandle);
  // Who it is: product, manufacturer and serial strings, then the device ID.
  std::array<unsigned char, 256> buffer{};
  for (const std::uint8_t index :
       {descriptor.iProduct, descriptor.iManufacturer, descriptor.iSerialNumber}) {
    // Index 0 means that the device has no such string.
    if (index != 0) {
      libusb_control_transfer(opened.handle.get(), LIBUSB_ENDPOINT_IN,
                              LIBUSB_REQUEST_GET_DESCRIPTOR,
                              static_cast<std::uint16_t>(LIBUSB_DT_STRING << 8 | index), 0,
                              buffer.data(), buffer.size(), kControlTimeoutMs);
    }
  }
  // The value is the configuration's index counted from zero, so configuration 1 is sent as 0. The
  // index word has the interface in its high byte and the alternate setting in its low byte:
  // interface 1, setting 0 gives 0x0100. The result is not looked at, so a refused request does
  // not end the read.
  libusb_control_transfer(
      opened.handle.get(), 0xA1, 0,
      static_cast<std::uint16_t>(opened.config->bConfigurationValue - 1),
      static_cast<std::uint16_t>(setting.bInterfaceNumber << 8 | setting.bAlternateSetting),
      buffer.data(), buffer.size(), kControlTimeoutMs);
  return 0;
}

// Waits until the node is ready for `events`; false on a time-out or an error.
bool Ready(int fd, short events, int timeoutMs) {
  pollfd entry{.fd = fd, .events = events, .revents = 0};
  // An error or hang-up can also make poll return 1, so the requested event itself is checked.
  return ::poll(&entry, 1, timeoutMs) == 1 && (entry.revents & events) != 0;
}

bool NodeWrite(int fd, std::span<const std::uint8_t> bytes) {
  // The steps run in order and stop at the first failure. The last wait holds the caller until the
  // node can take another write.
  return Ready(fd, POLLOUT, kWriteTimeoutMs) &&
         ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
         Ready(fd, POLLOUT, kWriteTimeoutMs);
}

void NodeDrain(int fd, std::span<std::uint8_t> bounce) {
  for (int read = 0; read < kDrainReadsMax && Ready(fd, POLLIN, kDrainTimeoutMs); ++read) {
    if (::read(fd, bounce.data(), bounce.size()) <= 0) {
      return;
    }
  }
}

}  // namespace

// Returns 0 only when all 32 bytes arrived, otherwise a libusb error; `reply` may then be partly
// filled.
int BareLibusbRead(libusb_context* context, UsbId id, std::span<const std::uint8_t> command,
                   std::array<std::uint8_t, 32>& reply) {
  Opened opened;
  if (const int status = OpenAndIdentify(context, id, opened); status != 0) {
    return status;
  }
  const auto& handle = opened.handle;
  const libusb_endpoint_descriptor* in = opened.in;
  const libusb_endpoint_descriptor* out = opened.out;
  const libusb_interface_descriptor& setting = opened.config->interface[0].altsetting[0];
  // Must precede the claim: libusb then detaches a kernel driver when claiming and attaches it
  // again on release.
  libusb_set_auto_detach_kernel_driver(handle.get(), 1);
  if (const int status = libusb_claim_interface(handle.get(), setting.bInterfaceNumber);
      status != 0) {
    return status;
  }
  // Bytes left from an earlier exchange would otherwise be taken for the start of this reply.
  Drain(handle.get(), *in);
  Write(handle.get(), out->bEndpointAddress, kOpening1);
  Write(handle.get(), out->bEndpointAddress, kOpening2);
  int status = Write(handle.get(), out->bEndpointAddress, command);
  std::size_t received = 0;
  std::vector<unsigned char> bounce;
  for (int cycle = 0; status == 0 && received < reply.size() && cycle < kReadCyclesMax; ++cycle) {
    const auto wanted = static_cast<int>(reply.size() - received);
    // Sized anew each cycle for what is still missing: after 20 of 32 bytes, 12 are wanted,
    // rounded up to whole packets.
    bounce.resize(static_cast<std::size_t>(Room(wanted, in->wMaxPacketSize)));
    int transferred = 0;
    status = libusb_bulk_transfer(handle.get(), in->bEndpointAddress, bounce.data(),
                                  static_cast<int>(bounce.size()), &transferred, kReadTimeoutMs);
    // A time-out only uses up a cycle. Bytes that arrived before it are still counted below.
    if (status == LIBUSB_ERROR_TIMEOUT) {
      status = 0;
    }
    // The rounded-up buffer can bring more than was wanted; the surplus is dropped so that the
    // copy stays inside `reply`.
    const auto n = std::min(static_cast<std::size_t>(transferred), reply.size() - received);
    std::copy_n(bounce.begin(), n, reply.begin() + static_cast<std::ptrdiff_t>(received));
    received += n;
  }
  if (status == 0 && received == reply.size()) {
    Drain(handle.get(), *in);
  }
  libusb_release_interface(handle.get(), setting.bInterfaceNumber);
  if (status != 0) {
    return status;
  }
  // No transfer failed, but the cycles ran out before the reply was complete.
  return received == reply.size() ? 0 : LIBUSB_ERROR_TIMEOUT;
}

// The same exchange through the kernel driver's device node. libusb only finds and identifies the
// device here; the interface is not claimed, so the kernel driver keeps it.
int BareNodeRead(libusb_context* context, UsbId id, std::span<const std::uint8_t> command,
                 std::array<std::uint8_t, 32>& reply) {
  Opened opened;
  if (const int status = OpenAndIdentify(context, id, opened); status != 0) {
    return status;
  }
  std::array<std::uint8_t, 7> ports{};
  const int depth = libusb_get_port_numbers(opened.device, ports.data(), ports.size());
  if (depth <= 0) {
    return LIBUSB_ERROR_NOT_FOUND;
  }
  // Builds the sysfs name of the interface: bus 1, ports 2 and 3, configuration 1 and interface 0
  // give "1-2.3:1.0".
  std::string name = std::to_string(libusb_get_bus_number(opened.device)) + "-";
  for (int i = 0; i < depth; ++i) {
    name += (i == 0 ? "" : ".") + std::to_string(ports[static_cast<std::size_t>(i)]);
  }
  const std::filesystem::path usbmisc =
      std::filesystem::path("/sys/bus/usb/devices") /
      (name + ":" + std::to_string(opened.config->bConfigurationValue) + "." +
       std::to_string(opened.interface)) /
      "usbmisc";
  std::error_code error;
  std::filesystem::path node;
  // With the error code passed in, a missing directory yields no entries instead of an exception,
  // and `node` stays empty.
  for (const auto& entry : std::filesystem::directory_iterator(usbmisc, error)) {
    node = std::filesystem::path("/dev/usb") / entry.path().filename();
  }
  if (node.empty()) {
    return LIBUSB_ERROR_NOT_FOUND;
  }
  // Non-blocking, so that waiting happens only in Ready, under its time-outs.
  const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return errno == EBUSY ? LIBUSB_ERROR_BUSY : LIBUSB_ERROR_ACCESS;
  }
  std::array<std::uint8_t, 8192> bounce{};
  NodeDrain(fd, bounce);
  int status = NodeWrite(fd, kOpening1) && NodeWrite(fd, kOpening2) && NodeWrite(fd, command)
                   ? 0
                   : LIBUSB_ERROR_IO;
  std::size_t received = 0;
  for (int cycle = 0; status == 0 && received < reply.size() && cycle < kReadCyclesMax; ++cycle) {
    // A time-out or poll error uses up one cycle, as in BareLibusbRead.
    if (!Ready(fd, POLLIN, kReadTimeoutMs)) {
      continue;
    }
    const ssize_t n = ::read(fd, bounce.data(), bounce.size());
    if (n < 0) {
      // EAGAIN means nothing was there to read after all, so the loop tries again; another error
      // ends it through `status`.
      status = errno == EAGAIN ? 0 : LIBUSB_ERROR_IO;
      continue;
    }
    const auto kept = std::min(static_cast<std::size_t>(n), reply.size() - received);
    std::copy_n(bounce.begin(), kept, reply.begin() + static_cast<std::ptrdiff_t>(received));
    received += kept;
  }
  if (status == 0 && received == reply.size()) {
    NodeDrain(fd, bounce);
  }
  ::close(fd);
  if (status != 0) {
    return status;
  }
  return received == reply.size() ? 0 : LIBUSB_ERROR_TIMEOUT;
}

}  // namespace lx4170::bench
