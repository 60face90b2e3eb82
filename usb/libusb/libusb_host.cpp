// SPDX-License-Identifier: MIT

#include "usb/libusb/libusb_host.h"

#include <fcntl.h>
#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/fd.h"
#include "platform/trace.h"
#include "usb/descriptors.h"
#include "usb/libusb/context.h"
#include "usb/libusb/descriptors.h"
#include "usb/libusb/device_probe.h"
#include "usb/libusb/devices.h"
#include "usb/libusb/libusb_handles.h"
#include "usb/libusb/lp_node.h"

namespace lx4170 {
namespace {

namespace desc = usb_descriptor;

// The host layer's error numbers are libusb's.
static_assert(host_error::kIo == LIBUSB_ERROR_IO);
static_assert(host_error::kInvalidParam == LIBUSB_ERROR_INVALID_PARAM);
static_assert(host_error::kAccess == LIBUSB_ERROR_ACCESS);
static_assert(host_error::kNoDevice == LIBUSB_ERROR_NO_DEVICE);
static_assert(host_error::kNotFound == LIBUSB_ERROR_NOT_FOUND);
static_assert(host_error::kBusy == LIBUSB_ERROR_BUSY);
static_assert(host_error::kTimeout == LIBUSB_ERROR_TIMEOUT);
static_assert(host_error::kOverflow == LIBUSB_ERROR_OVERFLOW);
static_assert(host_error::kPipe == LIBUSB_ERROR_PIPE);
static_assert(host_error::kInterrupted == LIBUSB_ERROR_INTERRUPTED);
static_assert(host_error::kNoMem == LIBUSB_ERROR_NO_MEM);
static_assert(host_error::kNotSupported == LIBUSB_ERROR_NOT_SUPPORTED);
static_assert(host_error::kOther == LIBUSB_ERROR_OTHER);

using libusb_backend::ActiveConfig;
using libusb_backend::BounceLength;
using libusb_backend::DeviceDescriptorBytes;
using libusb_backend::DeviceSysfsName;
using libusb_backend::GetDevices;
using libusb_backend::HasPrinterInterface;
using libusb_backend::LpNode;
using libusb_backend::LpNodes;
using libusb_backend::ReadSysfsAttribute;

using libusb_backend::DeviceList;
using libusb_backend::DeviceRef;
using libusb_backend::HandlePtr;
// A device's active configuration, shared by the interface objects of one search.
using SharedConfig = std::shared_ptr<const libusb_config_descriptor>;

// The strings the kernel read when it enumerated a device stay as they are while the
// device is plugged in (one plugged in again is another libusb device), so each device's
// are read from sysfs once. An entry holds a reference to its device, so no other device
// can take its place in memory; devices that have left the bus are forgotten at the next
// search.
class KernelStringsCache {
 public:
  std::optional<KernelStrings> Find(libusb_device* device) {
    const std::lock_guard lock(mutex_);
    const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.device.get() == device; });
    return entry != entries_.end() ? std::optional(entry->strings) : std::nullopt;
  }

  void Keep(libusb_device* device, const KernelStrings& strings) {
    const std::lock_guard lock(mutex_);
    if (std::none_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.device.get() == device; })) {
      entries_.push_back({DeviceRef(libusb_ref_device(device)), strings});
    }
  }

  // Forgets the devices that are not in `present`.
  void KeepOnly(std::span<libusb_device* const> present) {
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
      return std::find(present.begin(), present.end(), e.device.get()) == present.end();
    });
  }

  void Clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    DeviceRef device;
    KernelStrings strings;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The process's libusb context.
class Context {
 public:
  Context() : status_(libusb_init(&context_)) {
    if (status_ != 0) {
      context_ = nullptr;
    }
  }
  ~Context() {
    kernel_strings_.Clear();  // its device references end before the context
    if (context_ != nullptr) {
      libusb_exit(context_);
    }
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  libusb_context* get() const { return context_; }
  HostStatus status() const { return status_; }
  KernelStringsCache& kernelStrings() { return kernel_strings_; }

 private:
  libusb_context* context_ = nullptr;
  HostStatus status_;
  KernelStringsCache kernel_strings_;
};

Context& SharedContext() {
  static Context context;
  return context;
}

// Copies an answer the backend makes itself into a control request's buffer.
HostStatus Answer(DeviceRequest& request, std::span<const std::uint8_t> answer) {
  const std::size_t n = std::min<std::size_t>(answer.size(), request.wLength);
  std::copy_n(answer.begin(), n, request.data.begin());
  request.wLenDone = static_cast<std::uint32_t>(n);
  return 0;
}

class LibusbInterface : public UsbInterface {
 public:
  LibusbInterface(DeviceRef device, SharedConfig config, const libusb_interface& interface)
      : device_(std::move(device)),
        config_(std::move(config)),
        interface_(interface),
        number_(interface.altsetting[0].bInterfaceNumber) {}

  ~LibusbInterface() override {
    if (claimed_) {
      libusb_release_interface(handle_.get(), number_);
    }
  }

  LibusbInterface(const LibusbInterface&) = delete;
  LibusbInterface& operator=(const LibusbInterface&) = delete;

  HostStatus GetInterfaceClass(std::uint8_t& value) override {
    return FromSetting(value, &libusb_interface_descriptor::bInterfaceClass);
  }
  HostStatus GetInterfaceSubClass(std::uint8_t& value) override {
    return FromSetting(value, &libusb_interface_descriptor::bInterfaceSubClass);
  }
  HostStatus GetInterfaceProtocol(std::uint8_t& value) override {
    return FromSetting(value, &libusb_interface_descriptor::bInterfaceProtocol);
  }

  void Accept() override { accepted_ = true; }

  // Until the search accepts the interface, the open serves the walk over its alternate
  // settings only and claims nothing. The open of the accepted interface takes usblp's
  // node where usblp is bound at the setting chosen, and otherwise claims the interface.
  // Linux selects alternate setting 0 whenever an interface is released or its driver
  // unbound, so the claim selects again the setting this object works on (the one the
  // walk selected or the one first seen): the transfers run where the search looked.
  HostStatus USBInterfaceOpen() override {
    if (!accepted_) {
      walking_ = true;
      return 0;
    }
    if (node_.IsOpen()) {
      return 0;  // usblp lets one program open it once
    }
    const std::vector<std::filesystem::path> nodes = DriverNodes();
    if (const std::optional<HostStatus> status = OpenDriverNode(nodes)) {
      return *status;
    }
    if (const HostStatus status = Open(); status != 0) {
      return status;
    }
    // usblp's nodes stay open until the claim and the selection are done.
    std::vector<Fd> held;
    if (const HostStatus status = HoldDriverNodes(nodes, held); status != 0) {
      return status;
    }
    // Detaches the kernel's driver (usblp) on claim and gives it back on release.
    // Only a platform that cannot detach refuses; the claim then says whether the
    // interface is free.
    libusb_set_auto_detach_kernel_driver(handle_.get(), 1);
    if (const int status = libusb_claim_interface(handle_.get(), number_); status != 0) {
      return status;
    }
    claimed_ = true;
    if (interface_.num_altsetting > 1 && selected_) {
      if (const int status = libusb_set_interface_alt_setting(handle_.get(), number_, *selected_);
          status != 0) {
        claimed_ = false;
        libusb_release_interface(handle_.get(), number_);
        return status;
      }
    }
    return 0;
  }

  // The setting this object works on stays for its next claim.
  HostStatus USBInterfaceClose() override {
    walking_ = false;
    node_.Close();
    if (!claimed_) {
      return 0;
    }
    claimed_ = false;
    return libusb_release_interface(handle_.get(), number_);
  }

  HostStatus GetAlternateSetting(std::uint8_t& value) override {
    value = 0;
    return CurrentAlternate(value);
  }

  // During the walk the setting is selected in this object only; one the descriptors do
  // not have fails as the kernel's refusal does.
  HostStatus SetAlternateInterface(std::uint8_t setting) override {
    if (walking_ && !claimed_) {
      const auto* end = interface_.altsetting + interface_.num_altsetting;
      if (std::none_of(interface_.altsetting, end, [&](const libusb_interface_descriptor& d) {
            return d.bAlternateSetting == setting;
          })) {
        return LIBUSB_ERROR_NOT_FOUND;
      }
      selected_ = setting;
      return 0;
    }
    if (!claimed_) {
      return LIBUSB_ERROR_NOT_FOUND;  // as libusb answers for an interface not claimed
    }
    if (const int status = libusb_set_interface_alt_setting(handle_.get(), number_, setting);
        status != 0) {
      return status;
    }
    selected_ = setting;
    return 0;
  }

  HostStatus GetConfigurationValue(std::uint8_t& value) override {
    value = config_->bConfigurationValue;
    return 0;
  }

  HostStatus GetInterfaceNumber(std::uint8_t& value) override {
    value = number_;
    return 0;
  }

  HostStatus GetDevice(std::uint32_t& device) override {
    device = DeviceHandle(libusb_get_bus_number(device_.get()),
                          libusb_get_device_address(device_.get()));
    return 0;
  }

  HostStatus GetLocation(std::string& location) override {
    location = DeviceSysfsName(device_.get());
    return location.empty() ? LIBUSB_ERROR_NOT_FOUND : 0;
  }

  // The strings the kernel read at enumeration, from the device's sysfs folder, when
  // that folder is still this device's (its devnum) and its descriptor names the string;
  // read once for each device.
  HostStatus GetKernelStrings(KernelStrings& strings) override {
    KernelStringsCache& cache = SharedContext().kernelStrings();
    if (std::optional<KernelStrings> known = cache.Find(device_.get())) {
      strings = std::move(*known);
      return 0;
    }
    strings = {};
    const std::string name = DeviceSysfsName(device_.get());
    const std::optional<std::string> devnum =
        name.empty() ? std::nullopt : ReadSysfsAttribute(name, "devnum");
    if (!devnum || *devnum != std::to_string(libusb_get_device_address(device_.get()))) {
      return LIBUSB_ERROR_NOT_FOUND;
    }
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device_.get(), &descriptor);
    if (descriptor.iManufacturer != 0) {
      strings.manufacturer = ReadSysfsAttribute(name, "manufacturer");
    }
    if (descriptor.iProduct != 0) {
      strings.product = ReadSysfsAttribute(name, "product");
    }
    cache.Keep(device_.get(), strings);
    return 0;
  }

  HostStatus GetNumEndpoints(std::uint8_t& count) override {
    count = 0;
    const libusb_interface_descriptor* setting = nullptr;
    if (const HostStatus status = Setting(setting); status != 0) {
      return status;
    }
    count = setting->bNumEndpoints;
    return 0;
  }

  HostStatus GetPipeProperties(std::uint8_t pipe, PipeProperties& properties) override {
    properties = {};
    const libusb_endpoint_descriptor* endpoint = nullptr;
    if (const HostStatus status = Endpoint(pipe, endpoint); status != 0) {
      return status;
    }
    properties.direction =
        (endpoint->bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 ? kDirectionIn : kDirectionOut;
    properties.number = endpoint->bEndpointAddress & LIBUSB_ENDPOINT_ADDRESS_MASK;
    properties.transferType = endpoint->bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
    properties.maxPacketSize = endpoint->wMaxPacketSize & 0x7FF;
    properties.interval = endpoint->bInterval;
    return 0;
  }

  // libusb cannot ask whether an endpoint is halted without a request to the device;
  // a halted endpoint shows in the transfer itself (LIBUSB_ERROR_PIPE). So the status
  // is 0 for an existing pipe of the claimed interface.
  HostStatus GetPipeStatus(std::uint8_t pipe) override {
    const libusb_endpoint_descriptor* endpoint = nullptr;
    if (const HostStatus status = Endpoint(pipe, endpoint); status != 0) {
      return status;
    }
    return claimed_ || node_.IsOpen() ? 0 : LIBUSB_ERROR_NOT_FOUND;
  }

  HostStatus WritePipe(std::uint8_t pipe, std::span<const std::uint8_t> bytes) override {
    const libusb_endpoint_descriptor* endpoint = nullptr;
    if (const HostStatus status = TransferEndpoint(pipe, LIBUSB_ENDPOINT_OUT, endpoint);
        status != 0) {
      return status;
    }
    if (node_.IsOpen()) {
      return node_.Write(bytes, kWriteTimeoutMs);
    }
    if (bytes.size() > INT_MAX) {
      return LIBUSB_ERROR_INVALID_PARAM;
    }
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());  // libusb wants it mutable
    int transferred = 0;
    return Transfer(*endpoint, copy.data(), static_cast<int>(copy.size()), transferred,
                    kWriteTimeoutMs);
  }

  HostStatus ReadPipe(std::uint8_t pipe, std::span<std::uint8_t> buffer,
                      std::uint32_t& received) override {
    received = 0;
    const libusb_endpoint_descriptor* endpoint = nullptr;
    if (const HostStatus status = TransferEndpoint(pipe, LIBUSB_ENDPOINT_IN, endpoint);
        status != 0) {
      return status;
    }
    if (buffer.empty()) {
      return 0;
    }
    if (node_.IsOpen()) {
      return node_.Read(buffer, kReadTimeoutMs, received);
    }
    const std::size_t length = BounceLength(buffer.size(), endpoint->wMaxPacketSize);
    if (length > INT_MAX) {
      return LIBUSB_ERROR_INVALID_PARAM;
    }
    std::vector<unsigned char> bounce(length);
    int transferred = 0;
    const int status =
        Transfer(*endpoint, bounce.data(), static_cast<int>(length), transferred, kReadTimeoutMs);
    // A time-out ends a read cycle: what arrived until then is its result.
    if (status != 0 && status != LIBUSB_ERROR_TIMEOUT) {
      return status;
    }
    // The rest of a packet longer than the caller's buffer is dropped.
    const std::size_t n = std::min(static_cast<std::size_t>(transferred), buffer.size());
    std::copy_n(bounce.begin(), n, buffer.begin());
    received = static_cast<std::uint32_t>(n);
    return 0;
  }

  HostStatus DrainPipe(std::uint8_t pipe, std::uint32_t& discarded) override {
    discarded = 0;
    const libusb_endpoint_descriptor* endpoint = nullptr;
    if (const HostStatus status = TransferEndpoint(pipe, LIBUSB_ENDPOINT_IN, endpoint);
        status != 0) {
      return status;
    }
    if (node_.IsOpen()) {
      return node_.Drain(kDrainTimeoutMs, kDrainReadsMax, discarded);
    }
    std::vector<unsigned char> bounce(BounceLength(1, endpoint->wMaxPacketSize));
    for (int read = 0; read < kDrainReadsMax; ++read) {
      int transferred = 0;
      const int status = Transfer(*endpoint, bounce.data(), static_cast<int>(bounce.size()),
                                  transferred, kDrainTimeoutMs);
      discarded += static_cast<std::uint32_t>(transferred);
      if (status == LIBUSB_ERROR_TIMEOUT || (status == 0 && transferred == 0)) {
        return 0;
      }
      if (status != 0) {
        return status;
      }
    }
    return 0;
  }

  HostStatus ControlRequest(std::uint8_t pipe, DeviceRequest& request) override {
    request.wLenDone = 0;
    if (pipe != 0 || request.data.size() < request.wLength) {
      return LIBUSB_ERROR_INVALID_PARAM;
    }
    if (node_.IsOpen()) {
      if (const std::optional<HostStatus> status = NodeRequest(request)) {
        return *status;
      }
    }
    if (NeedsClaim(request) && !claimed_) {
      return LIBUSB_ERROR_NOT_FOUND;  // as libusb answers for an interface not claimed
    }
    const bool getDescriptor = request.bmRequestType == desc::kDeviceToHost &&
                               request.bRequest == LIBUSB_REQUEST_GET_DESCRIPTOR;
    if (getDescriptor && request.wValue == LIBUSB_DT_DEVICE << 8) {
      // libusb keeps the device descriptor: no need to open the device.
      libusb_device_descriptor descriptor{};
      libusb_get_device_descriptor(device_.get(), &descriptor);
      return Answer(request, DeviceDescriptorBytes(descriptor));
    }
    if (const HostStatus status = Open(); status != 0) {
      if (getDescriptor && request.wValue >> 8 == LIBUSB_DT_STRING) {
        return StringFromSysfs(request, status);
      }
      return status;
    }
    const int status = libusb_control_transfer(
        handle_.get(), request.bmRequestType, request.bRequest, request.wValue, request.wIndex,
        request.data.data(), request.wLength, kControlTimeoutMs);
    if (status < 0) {
      return status;
    }
    request.wLenDone = static_cast<std::uint32_t>(status);
    return 0;
  }

 private:
  // The device handle, opened on first need. A failed open is remembered: the
  // interface object lives for one search, and the reason does not change in it.
  HostStatus Open() {
    if (handle_) {
      return 0;
    }
    if (open_status_ != 0) {
      return open_status_;
    }
    libusb_device_handle* raw = nullptr;
    if (const int status = libusb_open(device_.get(), &raw); status != 0) {
      open_status_ = status;
      return status;
    }
    handle_.reset(raw);
    return 0;
  }

  // usbfs claims an interface for the file descriptor when a standard or class request
  // names it or one of its endpoints, and a later claim with driver detach then fails
  // as busy; while a driver is bound the request fails instead. Only GET_DEVICE_ID of a
  // printer-class setting goes through unclaimed, as usbfs lets it.
  bool NeedsClaim(const DeviceRequest& request) const {
    const std::uint8_t recipient = request.bmRequestType & desc::kRecipientMask;
    if ((request.bmRequestType & desc::kRequestTypeMask) == LIBUSB_REQUEST_TYPE_VENDOR ||
        (recipient != LIBUSB_RECIPIENT_INTERFACE && recipient != LIBUSB_RECIPIENT_ENDPOINT)) {
      return false;
    }
    if (request.bmRequestType == desc::kClassInterfaceToHost &&
        request.bRequest == desc::kGetDeviceId && request.wIndex >> 8 == number_) {
      const std::uint8_t alternate = request.wIndex & 0xFF;
      for (int i = 0; i < interface_.num_altsetting; ++i) {
        const libusb_interface_descriptor& setting = interface_.altsetting[i];
        if (setting.bAlternateSetting == alternate &&
            setting.bInterfaceClass == desc::kPrinterClass) {
          return false;
        }
      }
    }
    return true;
  }

  // The setting this object works on: the only one the interface has; the one it
  // selected; otherwise the current one, which the kernel shows in sysfs without a
  // request to the device (GET_INTERFACE would claim the interface), and only when
  // sysfs cannot be read, the claimed interface's answer to GET_INTERFACE. An
  // unclaimed interface whose setting cannot be told is taken to be at setting 0, the
  // one the kernel selects.
  HostStatus CurrentAlternate(std::uint8_t& value) {
    if (interface_.num_altsetting == 1) {
      value = interface_.altsetting[0].bAlternateSetting;
      return 0;
    }
    if (selected_) {
      value = *selected_;
      return 0;
    }
    if (const std::optional<std::uint8_t> current = SysfsAlternate()) {
      selected_ = current;
      value = *current;
      return 0;
    }
    if (!claimed_) {
      value = 0;
      return 0;
    }
    std::uint8_t answer = 0;
    const int status =
        libusb_control_transfer(handle_.get(), desc::kInterfaceToHost, LIBUSB_REQUEST_GET_INTERFACE,
                                0, number_, &answer, 1, kControlTimeoutMs);
    if (status < 0) {
      return status;
    }
    if (status != 1) {
      return LIBUSB_ERROR_IO;
    }
    selected_ = answer;
    value = answer;
    return 0;
  }

  // The interface's name below /sys/bus/usb/devices, e.g. "1-4:1.0"; empty when the
  // device's cannot be told.
  std::string InterfaceSysfsName() const {
    const std::string name = DeviceSysfsName(device_.get());
    if (name.empty()) {
      return {};
    }
    return name + ":" + std::to_string(config_->bConfigurationValue) + "." +
           std::to_string(number_);
  }

  // usblp's nodes of the interface (/dev/usb/lpN); none while usblp is not bound.
  std::vector<std::filesystem::path> DriverNodes() const {
    const std::string name = InterfaceSysfsName();
    if (name.empty()) {
      return {};
    }
    return LpNodes(std::filesystem::path(kSysUsbDevicesDir) / name);
  }

  // Where usblp is bound to the interface at the bidirectional setting this object works
  // on, the exchange goes through its node: nothing is detached or claimed, so the driver
  // stays bound and its node stays as it is (each new node is root-only until udev has
  // set its group, and lp0 and lp1 may swap printers when two bind again). None means
  // the libusb path: no usblp bound (or it let go meanwhile), or it is at another
  // setting, which only a claim can change.
  std::optional<HostStatus> OpenDriverNode(const std::vector<std::filesystem::path>& nodes) {
    if (nodes.empty() || !DriverAtBidirectionalSetting()) {
      return std::nullopt;
    }
    int error = 0;
    const HostStatus status = node_.Open(nodes.front(), error);
    if (status == 0) {
      return 0;
    }
    if (error == ENOENT || error == ENODEV || error == ENXIO) {
      return std::nullopt;  // usblp let the interface go meanwhile
    }
    Tracef("open_pipes usblp node %s: %s\n", nodes.front().c_str(), std::strerror(error));
    return error == EBUSY || error == EACCES || error == EPERM ? status : LIBUSB_ERROR_IO;
  }

  // Whether the interface's current setting, as sysfs shows it, is the one this object
  // works on and is bidirectional: usblp selects that setting itself when there is one.
  bool DriverAtBidirectionalSetting() {
    const std::optional<std::uint8_t> current = SysfsAlternate();
    std::uint8_t chosen = 0;
    if (!current || CurrentAlternate(chosen) != 0 || chosen != *current) {
      return false;
    }
    const auto* end = interface_.altsetting + interface_.num_altsetting;
    return std::any_of(interface_.altsetting, end, [&](const libusb_interface_descriptor& d) {
      return d.bAlternateSetting == chosen && d.bInterfaceProtocol == desc::kProtocolBidirectional;
    });
  }

  // The printer class's requests to this interface go through usblp's ioctls while the
  // node is open; none for a request that goes to the device as usual.
  std::optional<HostStatus> NodeRequest(DeviceRequest& request) {
    if (request.bmRequestType == desc::kClassInterfaceToHost &&
        request.bRequest == desc::kGetDeviceId && request.wIndex >> 8 == number_) {
      return node_.GetDeviceId(request.data.first(request.wLength), request.wLenDone);
    }
    if (request.bmRequestType == desc::kClassHostToInterface &&
        request.bRequest == desc::kSoftReset && (request.wIndex & 0xFF) == number_) {
      return node_.SoftReset();
    }
    return std::nullopt;
  }

  // Opens usblp's nodes of the interface, while it is bound. usblp allows one opener at a
  // time, so a program printing through a node makes this fail busy, before its job could
  // be cut by the driver's detach. A node that cannot be opened for another reason fails
  // the open too: nothing is detached that might be printing.
  static HostStatus HoldDriverNodes(const std::vector<std::filesystem::path>& nodes,
                                    std::vector<Fd>& held) {
    for (const std::filesystem::path& node : nodes) {
      Fd fd(::open(node.c_str(), O_WRONLY | O_CLOEXEC));
      const int error = errno;
      if (fd.valid()) {
        held.push_back(std::move(fd));
        continue;
      }
      if (error == ENOENT || error == ENODEV || error == ENXIO) {
        continue;  // usblp let the interface go meanwhile
      }
      Tracef("open_pipes usblp node %s: %s\n", node.c_str(), std::strerror(error));
      if (error == EBUSY) {
        return LIBUSB_ERROR_BUSY;
      }
      return error == EACCES || error == EPERM ? LIBUSB_ERROR_ACCESS : LIBUSB_ERROR_IO;
    }
    return 0;
  }

  // bAlternateSetting of the interface in sysfs, e.g. " 1".
  std::optional<std::uint8_t> SysfsAlternate() const {
    const std::string name = InterfaceSysfsName();
    if (name.empty()) {
      return std::nullopt;
    }
    const std::optional<std::string> text = ReadSysfsAttribute(name, "bAlternateSetting");
    if (!text) {
      return std::nullopt;
    }
    const std::string_view digits =
        std::string_view(*text).substr(std::min(text->find_first_not_of(' '), text->size()));
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        value > 0xFF) {
      return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
  }

  // The descriptor of the current alternate setting. When the device does not tell
  // its setting, that of setting 0.
  HostStatus Setting(const libusb_interface_descriptor*& setting) {
    std::uint8_t alternate = 0;
    if (CurrentAlternate(alternate) != 0) {
      alternate = 0;
    }
    for (int i = 0; i < interface_.num_altsetting; ++i) {
      if (interface_.altsetting[i].bAlternateSetting == alternate) {
        setting = &interface_.altsetting[i];
        return 0;
      }
    }
    return LIBUSB_ERROR_NOT_FOUND;
  }

  // A value of the current setting's descriptor. When every setting has the same
  // value, the device is not asked which setting is current.
  HostStatus FromSetting(std::uint8_t& value, std::uint8_t libusb_interface_descriptor::*field) {
    value = 0;
    const auto same = [&](const libusb_interface_descriptor& other) {
      return other.*field == interface_.altsetting[0].*field;
    };
    if (std::all_of(interface_.altsetting, interface_.altsetting + interface_.num_altsetting,
                    same)) {
      value = interface_.altsetting[0].*field;
      return 0;
    }
    const libusb_interface_descriptor* setting = nullptr;
    if (const HostStatus status = Setting(setting); status != 0) {
      return status;
    }
    value = setting->*field;
    return 0;
  }

  // Pipe references 1 to n are the endpoints of the current setting, in order.
  HostStatus Endpoint(std::uint8_t pipe, const libusb_endpoint_descriptor*& endpoint) {
    const libusb_interface_descriptor* setting = nullptr;
    if (const HostStatus status = Setting(setting); status != 0) {
      return status;
    }
    if (pipe == 0 || pipe > setting->bNumEndpoints) {
      return LIBUSB_ERROR_INVALID_PARAM;
    }
    endpoint = &setting->endpoint[pipe - 1];
    return 0;
  }

  // A pipe that a transfer in `direction` may use: it exists, goes that way, is a bulk
  // or interrupt pipe, and its interface is claimed.
  HostStatus TransferEndpoint(std::uint8_t pipe, std::uint8_t direction,
                              const libusb_endpoint_descriptor*& endpoint) {
    if (const HostStatus status = Endpoint(pipe, endpoint); status != 0) {
      return status;
    }
    if ((endpoint->bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) != direction) {
      return LIBUSB_ERROR_INVALID_PARAM;
    }
    const int type = endpoint->bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
    if (type != LIBUSB_TRANSFER_TYPE_BULK && type != LIBUSB_TRANSFER_TYPE_INTERRUPT) {
      return LIBUSB_ERROR_NOT_SUPPORTED;
    }
    return claimed_ || node_.IsOpen() ? 0 : LIBUSB_ERROR_NOT_FOUND;
  }

  int Transfer(const libusb_endpoint_descriptor& endpoint, unsigned char* data, int length,
               int& transferred, unsigned timeout) {
    if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_INTERRUPT) {
      return libusb_interrupt_transfer(handle_.get(), endpoint.bEndpointAddress, data, length,
                                       &transferred, timeout);
    }
    return libusb_bulk_transfer(handle_.get(), endpoint.bEndpointAddress, data, length,
                                &transferred, timeout);
  }

  // A device this user may not open is still identified: its manufacturer, product
  // and serial number strings, which the kernel shows in sysfs. Other strings fail
  // with the status of the open.
  HostStatus StringFromSysfs(DeviceRequest& request, HostStatus openStatus) {
    const std::uint8_t index = request.wValue & 0xFF;
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device_.get(), &descriptor);
    const char* attribute = nullptr;
    if (index == 0) {
      return openStatus;
    } else if (index == descriptor.iManufacturer) {
      attribute = "manufacturer";
    } else if (index == descriptor.iProduct) {
      attribute = "product";
    } else if (index == descriptor.iSerialNumber) {
      attribute = "serial";
    } else {
      return openStatus;
    }
    const std::optional<std::string> text =
        ReadSysfsAttribute(DeviceSysfsName(device_.get()), attribute);
    if (!text) {
      return openStatus;
    }
    const std::optional<std::vector<std::uint8_t>> string = usb_descriptor::String(*text);
    if (!string) {
      return openStatus;
    }
    return Answer(request, *string);
  }

  DeviceRef device_;
  SharedConfig config_;
  const libusb_interface& interface_;  // inside config_
  std::uint8_t number_;
  HandlePtr handle_;
  HostStatus open_status_ = 0;
  bool accepted_ = false;  // by the search: its identity matched
  bool walking_ = false;   // opened for the walk over alternate settings, not claimed
  bool claimed_ = false;
  LpNode node_;                           // usblp's node, open while the exchange goes through it
  std::optional<std::uint8_t> selected_;  // the setting this object works on, once known
};

class LibusbInterfaceIterator : public UsbInterfaceIterator {
 public:
  struct Candidate {
    libusb_device* device;              // kept alive by the list
    SharedConfig config;                // read once for the whole list
    const libusb_interface* interface;  // inside config
  };

  LibusbInterfaceIterator(DeviceList list, std::vector<Candidate> candidates)
      : list_(std::move(list)), candidates_(std::move(candidates)) {}

  bool Next() override {
    if (next_ >= candidates_.size()) {
      current_ = nullptr;
      return false;
    }
    current_ = &candidates_[next_++];
    return true;
  }

  HostStatus CreateInterface(std::unique_ptr<UsbInterface>& out) override {
    out.reset();
    if (current_ == nullptr) {
      return LIBUSB_ERROR_NOT_FOUND;
    }
    out = std::make_unique<LibusbInterface>(DeviceRef(libusb_ref_device(current_->device)),
                                            current_->config, *current_->interface);
    return 0;
  }

 private:
  DeviceList list_;
  std::vector<Candidate> candidates_;
  std::size_t next_ = 0;
  const Candidate* current_ = nullptr;
};

}  // namespace

HostStatus LibusbHost::MasterPort() {
  return SharedContext().status();
}

HostStatus LibusbHost::GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) {
  out.reset();
  DeviceList list;
  std::size_t count = 0;
  if (const HostStatus status = GetDevices(list, count); status != 0) {
    return status;
  }
  SharedContext().kernelStrings().KeepOnly(std::span(list.get(), count));
  std::vector<LibusbInterfaceIterator::Candidate> candidates;
  for (std::size_t d = 0; d < count; ++d) {
    libusb_device* device = list.get()[d];
    HostStatus status = 0;
    // A device without an active configuration (or whose descriptors libusb could not
    // read) offers no interface.
    const SharedConfig config = ActiveConfig(device, status);
    if (status != 0) {
      continue;
    }
    for (int i = 0; i < config->bNumInterfaces; ++i) {
      const libusb_interface& interface = config->interface[i];
      if (interface.num_altsetting > 0) {
        candidates.push_back({device, config, &interface});
      }
    }
  }
  out = std::make_unique<LibusbInterfaceIterator>(std::move(list), std::move(candidates));
  return 0;
}

UsbDeviceListing ListPrinterDevices() {
  UsbDeviceListing listing;
  DeviceList list;
  std::size_t count = 0;
  listing.status = GetDevices(list, count);
  if (listing.status != 0) {
    return listing;
  }
  for (std::size_t d = 0; d < count; ++d) {
    libusb_device* device = list.get()[d];
    if (!HasPrinterInterface(device)) {
      continue;
    }
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device, &descriptor);
    UsbDeviceInfo info;
    info.bus = libusb_get_bus_number(device);
    info.address = libusb_get_device_address(device);
    info.portPath = DeviceSysfsName(device);
    info.vendorId = descriptor.idVendor;
    info.productId = descriptor.idProduct;
    if (!info.portPath.empty()) {
      info.manufacturer = ReadSysfsAttribute(info.portPath, "manufacturer");
      info.product = ReadSysfsAttribute(info.portPath, "product");
      info.serial = ReadSysfsAttribute(info.portPath, "serial");
    }
    libusb_device_handle* raw = nullptr;
    info.openStatus = libusb_open(device, &raw);
    const HandlePtr handle(info.openStatus == 0 ? raw : nullptr);
    listing.devices.push_back(std::move(info));
  }
  return listing;
}

libusb_context* libusb_backend::ProcessContext(HostStatus& status) {
  Context& context = SharedContext();
  status = context.status();
  return context.get();
}

}  // namespace lx4170
