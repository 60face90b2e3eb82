#include "bench/desk_bus.h"

#include <sys/ioctl.h>
#include <unistd.h>
// After sys/ioctl.h, which defines the request macros it uses.
#include <linux/usbdevice_fs.h>

#include <umockdev.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include <vector>

#include "platform/format.h"
#include "usb/libusb/libusb_host.h"
#include "virtual/printer.h"
#include "virtual/virtual_host.h"

namespace lx4170::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFree>;

GRef<UMockdevIoctlData> Resolve(UMockdevIoctlData* data, std::size_t offset, std::size_t length) {
  return GRef<UMockdevIoctlData>(umockdev_ioctl_data_resolve(data, offset, length, nullptr));
}

constexpr std::uint8_t kBus = 1;
constexpr int kMaxOthers = 20;
constexpr std::uint8_t kPrinterAddress = 2;
constexpr std::uint8_t kFirstDeskAddress = 10;
constexpr std::uint8_t kFirstPrinterAddress = 40;

// One interface setting of a made-up device: number, setting, class, subclass,
// protocol, and its endpoints as (address, attributes, max packet size).
struct Setting {
  std::uint8_t number;
  std::uint8_t alternate;
  std::uint8_t cls;
  std::uint8_t subclass;
  std::uint8_t protocol;
  std::vector<std::array<std::uint16_t, 3>> endpoints;
};

// The descriptors as sysfs shows them: the device descriptor, then the configuration.
Bytes Descriptors(std::uint16_t vendor, std::uint16_t product, std::uint8_t deviceClass,
                  const VirtualIdentity& identity, const std::vector<Setting>& settings) {
  const auto index = [](const std::string& text, std::uint8_t i) {
    return text.empty() ? std::uint8_t{0} : i;
  };
  Bytes d{18,
          1,
          0x00,
          0x02,
          deviceClass,
          0,
          0,
          64,
          static_cast<std::uint8_t>(vendor & 0xFF),
          static_cast<std::uint8_t>(vendor >> 8),
          static_cast<std::uint8_t>(product & 0xFF),
          static_cast<std::uint8_t>(product >> 8),
          0x00,
          0x01,
          index(identity.manufacturer, 1),
          index(identity.product, 2),
          index(identity.serial, 3),
          1};
  std::set<std::uint8_t> interfaces;
  for (const Setting& s : settings) {
    interfaces.insert(s.number);
  }
  const std::size_t config = d.size();
  d.insert(d.end(), {9, 2, 0, 0, static_cast<std::uint8_t>(interfaces.size()), 1, 0, 0xA0, 50});
  for (const Setting& s : settings) {
    d.insert(d.end(), {9, 4, s.number, s.alternate, static_cast<std::uint8_t>(s.endpoints.size()),
                       s.cls, s.subclass, s.protocol, 0});
    for (const auto& [address, attributes, size] : s.endpoints) {
      d.insert(d.end(),
               {7, 5, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(attributes),
                static_cast<std::uint8_t>(size & 0xFF), static_cast<std::uint8_t>(size >> 8),
                static_cast<std::uint8_t>(attributes == 3 ? 10 : 0)});
    }
  }
  const std::size_t total = d.size() - config;
  d[config + 2] = static_cast<std::uint8_t>(total & 0xFF);
  d[config + 3] = static_cast<std::uint8_t>(total >> 8);
  return d;
}

struct DeviceSpec {
  std::string sysname;
  std::uint8_t address = 0;
  std::string speed;
  Bytes descriptors;
  VirtualIdentity identity;
  std::string driver;  // kernel driver bound to interface 0 at plug-in
  bool printer = false;
};

constexpr std::uint8_t kBulk = 2;
constexpr std::uint8_t kInterrupt = 3;
constexpr std::uint8_t kIsochronous = 1;

// The n-th device of an ordinary desk, none of them a printer.
DeviceSpec DeskDevice(int n) {
  DeviceSpec spec;
  spec.address = static_cast<std::uint8_t>(kFirstDeskAddress + n);
  spec.sysname = Format("1-%d", 2 + n);
  const auto vendor = static_cast<std::uint16_t>(0x2E01 + n);
  switch (n % 6) {
    case 0:
      spec.identity = {"Tessel Works", "Keyboard K1", ""};
      spec.speed = "12";
      spec.driver = "usbhid";
      spec.descriptors = Descriptors(
          vendor, 0x0001, 0, spec.identity,
          {{0, 0, 3, 1, 1, {{0x81, kInterrupt, 8}}}, {1, 0, 3, 0, 0, {{0x82, kInterrupt, 16}}}});
      break;
    case 1:
      spec.identity = {"Tessel Works", "Mouse M2", ""};
      spec.speed = "12";
      spec.driver = "usbhid";
      spec.descriptors =
          Descriptors(vendor, 0x0002, 0, spec.identity, {{0, 0, 3, 1, 2, {{0x81, kInterrupt, 4}}}});
      break;
    case 2:
      spec.identity = {"Brenn", "Flash Drive", "B0000042"};
      spec.speed = "480";
      spec.driver = "usb-storage";
      spec.descriptors =
          Descriptors(vendor, 0x0003, 0, spec.identity,
                      {{0, 0, 8, 6, 0x50, {{0x81, kBulk, 512}, {0x02, kBulk, 512}}}});
      break;
    case 3:
      spec.identity = {"", "", ""};
      spec.speed = "480";
      spec.driver = "hub";
      spec.descriptors =
          Descriptors(vendor, 0x0004, 9, spec.identity, {{0, 0, 9, 0, 1, {{0x81, kInterrupt, 1}}}});
      break;
    case 4:
      spec.identity = {"Oculent", "Desk Camera", ""};
      spec.speed = "480";
      spec.driver = "uvcvideo";
      spec.descriptors = Descriptors(vendor, 0x0005, 0xEF, spec.identity,
                                     {{0, 0, 14, 1, 0, {{0x83, kInterrupt, 16}}},
                                      {1, 0, 14, 2, 0, {}},
                                      {1, 1, 14, 2, 0, {{0x81, kIsochronous, 1024}}}});
      break;
    default:
      spec.identity = {"Sonder", "Headset H3", ""};
      spec.speed = "12";
      spec.driver = "snd-usb-audio";
      spec.descriptors = Descriptors(vendor, 0x0006, 0, spec.identity,
                                     {{0, 0, 1, 1, 0, {}},
                                      {1, 0, 1, 2, 0, {}},
                                      {1, 1, 1, 2, 0, {{0x01, kIsochronous, 96}}},
                                      {2, 0, 1, 2, 0, {}},
                                      {2, 1, 1, 2, 0, {{0x82, kIsochronous, 96}}},
                                      {3, 0, 3, 0, 0, {{0x83, kInterrupt, 8}}}});
      break;
  }
  return spec;
}

// The n-th printer of another make: one bidirectional printer interface.
DeviceSpec OtherPrinter(int n) {
  DeviceSpec spec;
  spec.address = static_cast<std::uint8_t>(kFirstPrinterAddress + n);
  spec.sysname = Format("1-%d", 2 + kMaxOthers + n);
  spec.identity = {"Quillon", Format("QP-%d", 20 + n), Format("Q%07d", n + 1)};
  spec.speed = "480";
  spec.driver = "usblp";
  spec.printer = true;
  spec.descriptors =
      Descriptors(static_cast<std::uint16_t>(0x2F01), static_cast<std::uint16_t>(0x0100 + n), 0,
                  spec.identity, {{0, 0, 7, 1, 2, {{0x01, kBulk, 512}, {0x82, kBulk, 512}}}});
  return spec;
}

DeviceSpec ThePrinter() {
  DeviceSpec spec;
  spec.address = kPrinterAddress;
  spec.sysname = "1-1";
  spec.speed = "480";
  spec.driver = "usblp";
  spec.printer = true;
  const auto device = VirtualPrinterDeviceDescriptor(spec.identity);
  const Bytes config = VirtualPrinterConfigurationDescriptor();
  spec.descriptors.assign(device.begin(), device.end());
  spec.descriptors.insert(spec.descriptors.end(), config.begin(), config.end());
  return spec;
}

// Endpoint addresses of each alternate setting of interface 0.
std::map<std::uint8_t, std::set<std::uint8_t>> SettingsOf(const Bytes& d) {
  std::map<std::uint8_t, std::set<std::uint8_t>> settings;
  std::optional<std::uint8_t> current;
  for (std::size_t at = 18; at + 3 < d.size() && d[at] >= 2; at += d[at]) {
    if (d[at + 1] == 4) {
      current = d[at + 2] == 0 ? std::optional<std::uint8_t>(d[at + 3]) : std::nullopt;
      if (current) {
        settings[*current];
      }
    } else if (d[at + 1] == 5 && current) {
      settings[*current].insert(d[at + 2]);
    }
  }
  return settings;
}

Bytes StringDescriptor(std::string_view ascii) {
  Bytes d{static_cast<std::uint8_t>(2 + 2 * ascii.size()), 3};
  for (const char c : ascii) {
    d.push_back(static_cast<std::uint8_t>(c));
    d.push_back(0);
  }
  return d;
}

}  // namespace

struct DeskBus::Impl {
  struct Urb {
    GRef<UMockdevIoctlData> urb;
    GRef<UMockdevIoctlData> buffer;
    bool done = false;
  };

  struct Device {
    Impl* bus = nullptr;
    DeviceSpec spec;
    std::string node;  // /dev/bus/usb/BBB/DDD
    std::string syspath;
    std::map<std::uint8_t, std::set<std::uint8_t>> settings;
    GRef<UMockdevIoctlBase> handler;
    bool plugged = false;
    std::string driver;
    bool claimed = false;
    std::uint8_t alternate = 0;
    std::unique_ptr<VirtualPrinter> printer;
    std::deque<Urb> urbs;
  };

  std::string problem;
  GRef<UMockdevTestbed> testbed;
  std::string root;
  std::mutex mutex;
  std::unique_ptr<Device> printer;
  std::vector<std::unique_ptr<Device>> desk;
  std::vector<std::unique_ptr<Device>> others;

  std::unique_ptr<Device> Make(DeviceSpec spec);
  bool Plug(Device& device, bool announce);
  void Unplug(Device& device);
  std::size_t ListedInterfaces();
  std::size_t ExpectedInterfaces() const;

  gboolean HandleIoctl(Device& device, UMockdevIoctlClient* client);
  void SubmitUrb(Device& device, UMockdevIoctlClient* client, UMockdevIoctlData* arg);
  void ReapUrb(Device& device, UMockdevIoctlClient* client, UMockdevIoctlData* arg);
  void DiscardUrb(Device& device, UMockdevIoctlClient* client, UMockdevIoctlData* arg);
  std::optional<Bytes> Control(Device& device, const std::uint8_t* setup);
  static bool ClaimForUse(Device& device);

  static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* device = static_cast<Device*>(data);
    return device->bus->HandleIoctl(*device, client);
  }
};

std::unique_ptr<DeskBus::Impl::Device> DeskBus::Impl::Make(DeviceSpec spec) {
  auto device = std::make_unique<Device>();
  device->bus = this;
  device->spec = std::move(spec);
  device->node = Format("/dev/bus/usb/%03u/%03u", kBus, device->spec.address);
  device->settings = SettingsOf(device->spec.descriptors);
  return device;
}

bool DeskBus::Impl::Plug(Device& device, bool announce) {
  const DeviceSpec& spec = device.spec;
  {
    const std::lock_guard lock(mutex);
    device.driver = spec.driver;
    device.claimed = false;
    device.alternate = 0;
    device.urbs.clear();
    if (spec.printer) {
      PrinterState state;
      state.identity = spec.identity;
      device.printer = std::make_unique<VirtualPrinter>(state);
    }
  }
  device.handler.reset(umockdev_ioctl_base_new());
  g_signal_connect(device.handler.get(), "handle-ioctl", G_CALLBACK(OnIoctl), &device);
  GError* error = nullptr;
  if (!umockdev_testbed_attach_ioctl(testbed.get(), device.node.c_str(), device.handler.get(),
                                     &error)) {
    problem = "cannot attach the ioctl handler to " + device.node + ": " + error->message;
    g_error_free(error);
    return false;
  }
  const std::string busnum = std::to_string(kBus);
  const std::string devnum = std::to_string(spec.address);
  const std::string dev = "189:" + std::to_string(spec.address - 1);
  std::vector<const gchar*> attributes{
      "busnum",           busnum.c_str(),        "devnum", devnum.c_str(), "speed",
      spec.speed.c_str(), "bConfigurationValue", "1",      "dev",          dev.c_str()};
  const std::pair<const char*, const std::string*> strings[] = {
      {"manufacturer", &spec.identity.manufacturer},
      {"product", &spec.identity.product},
      {"serial", &spec.identity.serial}};
  for (const auto& [name, value] : strings) {
    if (!value->empty()) {
      attributes.push_back(name);
      attributes.push_back(value->c_str());
    }
  }
  attributes.push_back(nullptr);
  const std::vector<const gchar*> properties{"DEVNAME", device.node.c_str(), "DEVTYPE",
                                             "usb_device", nullptr};
  const GText syspath(umockdev_testbed_add_devicev(testbed.get(), "usb", spec.sysname.c_str(),
                                                   nullptr, const_cast<gchar**>(attributes.data()),
                                                   const_cast<gchar**>(properties.data())));
  if (!syspath) {
    problem = "cannot add the device " + spec.sysname;
    return false;
  }
  device.syspath = syspath.get();
  Bytes descriptors = spec.descriptors;
  umockdev_testbed_set_attribute_binary(testbed.get(), syspath.get(), "descriptors",
                                        descriptors.data(), static_cast<gint>(descriptors.size()));
  const std::string node = root + device.node;
  const GText directory(g_path_get_dirname(node.c_str()));
  if (g_mkdir_with_parents(directory.get(), 0755) != 0 ||
      !g_file_set_contents(node.c_str(), "", 0, nullptr)) {
    problem = "cannot make the device node " + node;
    return false;
  }
  if (announce) {
    umockdev_testbed_uevent(testbed.get(), device.syspath.c_str(), "add");
  }
  device.plugged = true;
  return true;
}

void DeskBus::Impl::Unplug(Device& device) {
  umockdev_testbed_uevent(testbed.get(), device.syspath.c_str(), "remove");
  umockdev_testbed_remove_device(testbed.get(), device.syspath.c_str());
  umockdev_testbed_detach_ioctl(testbed.get(), device.node.c_str(), nullptr);
  const std::lock_guard lock(mutex);
  device.urbs.clear();
  device.handler.reset();
  device.plugged = false;
}

// USB interfaces of the devices as libusb lists them now.
std::size_t DeskBus::Impl::ListedInterfaces() {
  LibusbHost host;
  std::unique_ptr<UsbInterfaceIterator> iterator;
  if (host.GetMatchingServices(iterator) != 0 || !iterator) {
    return 0;
  }
  std::size_t count = 0;
  while (iterator->Next()) {
    ++count;
  }
  return count;
}

std::size_t DeskBus::Impl::ExpectedInterfaces() const {
  std::size_t count = 0;
  const auto add = [&](const Device& device) {
    if (device.plugged) {
      std::set<std::uint8_t> numbers;
      const Bytes& d = device.spec.descriptors;
      for (std::size_t at = 18; at + 3 < d.size() && d[at] >= 2; at += d[at]) {
        if (d[at + 1] == 4) {
          numbers.insert(d[at + 2]);
        }
      }
      count += numbers.size();
    }
  };
  add(*printer);
  for (const auto& device : desk) {
    add(*device);
  }
  for (const auto& device : others) {
    add(*device);
  }
  return count;
}

bool DeskBus::Impl::ClaimForUse(Device& device) {
  if (device.claimed) {
    return true;
  }
  if (!device.driver.empty()) {
    return false;
  }
  device.claimed = true;
  device.driver = "usbfs";
  return true;
}

gboolean DeskBus::Impl::HandleIoctl(Device& device, UMockdevIoctlClient* client) {
  const std::lock_guard lock(mutex);
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  const auto complete = [client](int result, int error) {
    umockdev_ioctl_client_complete(client, result, error);
    return TRUE;
  };
  switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
      const auto caps = Resolve(arg, 0, sizeof(std::uint32_t));
      const std::uint32_t value = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                  USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                  USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
      std::memcpy(caps->data, &value, sizeof value);
      return complete(0, 0);
    }
    case USBDEVFS_GETDRIVER: {
      const auto data = Resolve(arg, 0, sizeof(usbdevfs_getdriver));
      auto* getdriver = reinterpret_cast<usbdevfs_getdriver*>(data->data);
      if (getdriver->interface != 0 || device.driver.empty()) {
        return complete(-1, ENODATA);
      }
      std::snprintf(getdriver->driver, sizeof getdriver->driver, "%s", device.driver.c_str());
      return complete(0, 0);
    }
    case USBDEVFS_DISCONNECT_CLAIM: {
      const auto data = Resolve(arg, 0, sizeof(usbdevfs_disconnect_claim));
      const auto* claim = reinterpret_cast<const usbdevfs_disconnect_claim*>(data->data);
      const bool except = (claim->flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) != 0;
      if (claim->interface != 0) {
        return complete(-1, EINVAL);
      }
      if (!device.driver.empty() && except && device.driver == claim->driver) {
        return complete(-1, EBUSY);
      }
      device.driver.clear();
      ClaimForUse(device);
      return complete(0, 0);
    }
    case USBDEVFS_CLAIMINTERFACE:
      return ClaimForUse(device) ? complete(0, 0) : complete(-1, EBUSY);
    case USBDEVFS_RELEASEINTERFACE:
      if (!device.claimed) {
        return complete(-1, EINVAL);
      }
      device.claimed = false;
      device.driver.clear();
      return complete(0, 0);
    case USBDEVFS_IOCTL: {
      const auto data = Resolve(arg, 0, sizeof(usbdevfs_ioctl));
      const auto* command = reinterpret_cast<const usbdevfs_ioctl*>(data->data);
      if (command->ioctl_code == static_cast<int>(USBDEVFS_CONNECT)) {
        // The kernel binds its driver again to a free interface; usblp then selects
        // the bidirectional setting, as the real driver does when it binds.
        const bool bind = !device.claimed && device.driver.empty();
        if (bind) {
          device.driver = device.spec.driver;
          if (device.driver == "usblp" && device.settings.size() > 1) {
            device.alternate = device.settings.rbegin()->first;
          }
        }
        return complete(bind ? 1 : 0, 0);
      }
      if (command->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT)) {
        const bool bound = !device.driver.empty() && device.driver != "usbfs";
        if (bound) {
          device.driver.clear();
        }
        return bound ? complete(0, 0) : complete(-1, ENODATA);
      }
      return complete(-1, ENOTTY);
    }
    case USBDEVFS_SETINTERFACE: {
      const auto data = Resolve(arg, 0, sizeof(usbdevfs_setinterface));
      const auto* set = reinterpret_cast<const usbdevfs_setinterface*>(data->data);
      if (set->interface != 0 ||
          !device.settings.contains(static_cast<std::uint8_t>(set->altsetting))) {
        return complete(-1, EINVAL);
      }
      if (!ClaimForUse(device)) {
        return complete(-1, EBUSY);
      }
      device.alternate = static_cast<std::uint8_t>(set->altsetting);
      return complete(0, 0);
    }
    case USBDEVFS_SUBMITURB:
      SubmitUrb(device, client, arg);
      return TRUE;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
      ReapUrb(device, client, arg);
      return TRUE;
    case USBDEVFS_DISCARDURB:
      DiscardUrb(device, client, arg);
      return TRUE;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET:
      return complete(0, 0);
    default:
      return complete(-1, ENOTTY);
  }
}

void DeskBus::Impl::SubmitUrb(Device& device, UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
  auto urbData = Resolve(arg, 0, sizeof(usbdevfs_urb));
  auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
  const auto length = static_cast<std::size_t>(std::max(urb->buffer_length, 0));
  auto buffer = Resolve(urbData.get(), offsetof(usbdevfs_urb, buffer), length);
  if (!buffer) {
    umockdev_ioctl_client_complete(client, -1, EFAULT);
    return;
  }
  Urb entry{std::move(urbData), std::move(buffer)};
  urb->status = 0;
  urb->actual_length = 0;
  if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
    if (length < 8) {
      umockdev_ioctl_client_complete(client, -1, EINVAL);
      return;
    }
    std::uint8_t* bytes = entry.buffer->data;
    const std::size_t wanted = static_cast<std::size_t>(bytes[6] | bytes[7] << 8);
    if (const auto answer = Control(device, bytes)) {
      const std::size_t n = std::min({answer->size(), wanted, length - 8});
      std::copy_n(answer->begin(), n, bytes + 8);
      urb->actual_length = static_cast<int>(n);
    } else {
      urb->status = -EPIPE;  // a stall
    }
    entry.done = true;
  } else {
    if (!device.settings[device.alternate].contains(urb->endpoint)) {
      umockdev_ioctl_client_complete(client, -1, ENOENT);
      return;
    }
    if (!ClaimForUse(device)) {
      umockdev_ioctl_client_complete(client, -1, EBUSY);
      return;
    }
    if ((urb->endpoint & 0x80) == 0) {
      if (device.printer) {
        device.printer->Write(std::span(entry.buffer->data, length));
      }
      urb->actual_length = static_cast<int>(length);
      entry.done = true;
    }
  }
  device.urbs.push_back(std::move(entry));
  umockdev_ioctl_client_complete(client, 0, 0);
}

void DeskBus::Impl::ReapUrb(Device& device, UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
  for (Urb& entry : device.urbs) {
    auto* urb = reinterpret_cast<usbdevfs_urb*>(entry.urb->data);
    if (!entry.done && device.printer) {
      const Bytes reply = device.printer->Read(static_cast<std::size_t>(urb->buffer_length));
      if (!reply.empty()) {
        std::copy(reply.begin(), reply.end(), entry.buffer->data);
        urb->actual_length = static_cast<int>(reply.size());
        entry.done = true;
      }
    }
  }
  const auto done =
      std::find_if(device.urbs.begin(), device.urbs.end(), [](const Urb& e) { return e.done; });
  if (done == device.urbs.end()) {
    umockdev_ioctl_client_complete(client, -1, EAGAIN);
    return;
  }
  const auto pointer = Resolve(arg, 0, sizeof(void*));
  umockdev_ioctl_data_set_ptr(pointer.get(), 0, done->urb.get());
  device.urbs.erase(done);
  umockdev_ioctl_client_complete(client, 0, 0);
}

void DeskBus::Impl::DiscardUrb(Device& device, UMockdevIoctlClient* client,
                               UMockdevIoctlData* arg) {
  gulong address = 0;
  std::memcpy(&address, arg->data, sizeof address);
  for (Urb& entry : device.urbs) {
    if (!entry.done && entry.urb->client_addr == address) {
      auto* urb = reinterpret_cast<usbdevfs_urb*>(entry.urb->data);
      urb->status = -ENOENT;
      urb->actual_length = 0;
      entry.done = true;
      umockdev_ioctl_client_complete(client, 0, 0);
      return;
    }
  }
  umockdev_ioctl_client_complete(client, -1, EINVAL);
}

std::optional<Bytes> DeskBus::Impl::Control(Device& device, const std::uint8_t* setup) {
  const std::uint8_t requestType = setup[0];
  const std::uint8_t request = setup[1];
  const auto value = static_cast<std::uint16_t>(setup[2] | setup[3] << 8);
  const auto index = static_cast<std::uint16_t>(setup[4] | setup[5] << 8);
  const Bytes& all = device.spec.descriptors;
  if (requestType == 0x80 && request == 6) {  // GET_DESCRIPTOR
    const std::uint8_t type = value >> 8;
    const std::uint8_t number = value & 0xFF;
    if (type == 1) {
      return Bytes(all.begin(), all.begin() + 18);
    }
    if (type == 2 && number == 0) {
      return Bytes(all.begin() + 18, all.end());
    }
    if (type == 3) {
      if (number == 0) {
        return Bytes{4, 3, 0x09, 0x04};
      }
      const VirtualIdentity& id = device.spec.identity;
      const std::string* text = number == all[14]   ? &id.manufacturer
                                : number == all[15] ? &id.product
                                : number == all[16] ? &id.serial
                                                    : nullptr;
      if (text != nullptr && !text->empty()) {
        return StringDescriptor(*text);
      }
    }
    return std::nullopt;
  }
  if (requestType == 0xA1 && request == 0 && device.printer && index >> 8 == 0) {
    const std::string id = device.printer->DeviceId();  // GET_DEVICE_ID
    const std::size_t size = id.size() + 2;
    Bytes answer{static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size & 0xFF)};
    answer.insert(answer.end(), id.begin(), id.end());
    return answer;
  }
  if (requestType == 0x81 && request == 10 && index == 0) {
    return Bytes{device.alternate};  // GET_INTERFACE
  }
  return std::nullopt;
}

DeskBus& DeskBus::Get() {
  static DeskBus bus;
  return bus;
}

DeskBus::DeskBus() : impl_(std::make_unique<Impl>()) {
  impl_->testbed.reset(umockdev_testbed_new());
  if (!umockdev_in_mock_environment()) {
    impl_->problem =
        "not in a umockdev environment: run this program under umockdev-wrapper (bench/run "
        "does); without it libusb sees the real USB devices";
    return;
  }
  const GText root(umockdev_testbed_get_root_dir(impl_->testbed.get()));
  impl_->root = root.get();
  impl_->printer = impl_->Make(ThePrinter());
  for (int n = 0; n < kMaxOthers; ++n) {
    impl_->desk.push_back(impl_->Make(DeskDevice(n)));
    impl_->others.push_back(impl_->Make(OtherPrinter(n)));
  }
  impl_->Plug(*impl_->printer, false);
}

DeskBus::~DeskBus() {
  if (!impl_->testbed) {
    return;
  }
  const auto detach = [&](Impl::Device& device) {
    if (device.plugged) {
      umockdev_testbed_detach_ioctl(impl_->testbed.get(), device.node.c_str(), nullptr);
    }
  };
  if (impl_->printer) {
    detach(*impl_->printer);
  }
  for (auto& device : impl_->desk) {
    detach(*device);
  }
  for (auto& device : impl_->others) {
    detach(*device);
  }
}

const std::string& DeskBus::Problem() const {
  return impl_->problem;
}

bool DeskBus::Attach(OtherKind kind, int count) {
  if (!impl_->problem.empty()) {
    return false;
  }
  if (count < 0 || count > kMaxOthers) {
    impl_->problem = Format("at most %d other devices", kMaxOthers);
    return false;
  }
  // One device at a time, each until libusb lists it (it learns of the change from the
  // hotplug event, in a thread of its own): a burst of events would overrun the socket
  // that carries them.
  const auto settled = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (impl_->ListedInterfaces() != impl_->ExpectedInterfaces()) {
      if (std::chrono::steady_clock::now() > deadline) {
        impl_->problem = Format("libusb lists %zu interfaces, not the %zu plugged in",
                                impl_->ListedInterfaces(), impl_->ExpectedInterfaces());
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  for (int n = 0; n < kMaxOthers; ++n) {
    for (const OtherKind k : {OtherKind::kDesk, OtherKind::kPrinter}) {
      Impl::Device& device = *(k == OtherKind::kDesk ? impl_->desk : impl_->others)[n];
      const bool wanted = k == kind && n < count;
      if (wanted == device.plugged) {
        continue;
      }
      if (wanted) {
        if (!impl_->Plug(device, true)) {
          return false;
        }
      } else {
        impl_->Unplug(device);
      }
      if (!settled()) {
        return false;
      }
    }
  }
  return true;
}

std::uint32_t DeskBus::PrinterHandle() const {
  return std::uint32_t{kBus} << 8 | kPrinterAddress;
}

}  // namespace lx4170::bench
