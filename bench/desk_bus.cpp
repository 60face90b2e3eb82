// SPDX-License-Identifier: MIT

#include "bench/desk_bus.h"

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/format.h"
#include "usb/descriptors.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/tests/usbfs_bus.h"
#include "virtual/virtual_host.h"

namespace lx4170::bench {
namespace {

namespace desc = usb_descriptor;
using emulated::DeviceSpec;
using Bytes = std::vector<std::uint8_t>;

// Each kind gets this many devices, so desk addresses run from 10 to 29 and printer addresses from
// 40 to 59. Above 30 the two ranges would overlap.
constexpr int kMaxOthers = 20;
constexpr std::uint8_t kPrinterAddress = 2;
constexpr std::uint8_t kFirstDeskAddress = 10;
constexpr std::uint8_t kFirstPrinterAddress = 40;

// Bit 7 of an endpoint address is its direction: 0x81 is endpoint 1 towards the host, 0x02
// endpoint 2 away from it. The last field is the polling interval, which the bulk and isochronous
// helpers leave at 0.
desc::Endpoint Interrupt(std::uint8_t address, std::uint16_t size) {
  return {address, kTransferInterrupt, size, 10};
}
desc::Endpoint Bulk(std::uint8_t address, std::uint16_t size) {
  return {address, kTransferBulk, size, 0};
}
desc::Endpoint Isochronous(std::uint8_t address, std::uint16_t size) {
  return {address, kTransferIsochronous, size, 0};
}

// The descriptors of a made-up device: its strings at indices 1, 2 and 3 where it has
// them, bus-powered at 100 mA.
Bytes Descriptors(std::uint16_t vendor, std::uint16_t product, std::uint8_t deviceClass,
                  const VirtualIdentity& identity, const std::vector<desc::Setting>& settings) {
  // String index 0 is how a USB descriptor says that there is no such string, so an empty text
  // must not be given its usual index.
  const auto index = [](const std::string& text, std::uint8_t i) {
    return text.empty() ? std::uint8_t{0} : i;
  };
  desc::DeviceFields device;
  device.deviceClass = deviceClass;
  device.vendor = vendor;
  device.product = product;
  device.manufacturer = index(identity.manufacturer, desc::kManufacturerIndex);
  device.productName = index(identity.product, desc::kProductIndex);
  device.serial = index(identity.serial, desc::kSerialIndex);
  // The power field counts in units of 2 mA, so 50 stands for 100 mA. 0xA0 leaves the self-powered
  // bit clear.
  return emulated::Descriptors(device, {1, 0xA0, 50}, settings);
}

// The kinds of device on an ordinary desk, none of them a printer.
struct DeskKind {
  VirtualIdentity identity;
  const char* speed;
  const char* driver;
  std::uint8_t deviceClass;
  std::vector<desc::Setting> settings;
};

const std::vector<DeskKind>& DeskKinds() {
  // Built on the first call and kept until exit, so the references handed out stay valid. A
  // setting starts with interface number, alternate setting, class, subclass and protocol; the
  // camera and the headset list an interface twice where it has an alternate setting with an
  // isochronous endpoint.
  static const std::vector<DeskKind> kinds{
      {{"Tessel Works", "Keyboard K1", ""},
       "12",
       "usbhid",
       0,
       {{0, 0, 3, 1, 1, {Interrupt(0x81, 8)}}, {1, 0, 3, 0, 0, {Interrupt(0x82, 16)}}}},
      {{"Tessel Works", "Mouse M2", ""},
       "12",
       "usbhid",
       0,
       {{0, 0, 3, 1, 2, {Interrupt(0x81, 4)}}}},
      {{"Brenn", "Flash Drive", "B0000042"},
       "480",
       "usb-storage",
       0,
       {{0, 0, 8, 6, 0x50, {Bulk(0x81, 512), Bulk(0x02, 512)}}}},
      {{"", "", ""}, "480", "hub", 9, {{0, 0, 9, 0, 1, {Interrupt(0x81, 1)}}}},
      {{"Oculent", "Desk Camera", ""},
       "480",
       "uvcvideo",
       0xEF,
       {{0, 0, 14, 1, 0, {Interrupt(0x83, 16)}},
        {1, 0, 14, 2, 0, {}},
        {1, 1, 14, 2, 0, {Isochronous(0x81, 1024)}}}},
      {{"Sonder", "Headset H3", ""},
       "12",
       "snd-usb-audio",
       0,
       {{0, 0, 1, 1, 0, {}},
        {1, 0, 1, 2, 0, {}},
        {1, 1, 1, 2, 0, {Isochronous(0x01, 96)}},
        {2, 0, 1, 2, 0, {}},
        {2, 1, 1, 2, 0, {Isochronous(0x82, 96)}},
        {3, 0, 3, 0, 0, {Interrupt(0x83, 8)}}}},
  };
  return kinds;
}

// The n-th device of the desk: the kinds in turn, each with its own vendor number.
DeviceSpec DeskDevice(int n) {
  // With six kinds, n = 7 gives kind 1, the mouse, at address 17, as 1-9, with vendor 0x2E08 and
  // product 2.
  const auto kind_number = static_cast<std::size_t>(n) % DeskKinds().size();
  const DeskKind& kind = DeskKinds()[kind_number];
  DeviceSpec spec;
  spec.address = static_cast<std::uint8_t>(kFirstDeskAddress + n);
  // Port 1 belongs to the printer of the model, so the desk takes 1-2 to 1-21 and OtherPrinter
  // goes on from 1-22. A name must not occur twice on the bus.
  spec.sysname = Format("1-%d", 2 + n);
  spec.identity = kind.identity;
  spec.speed = kind.speed;
  spec.driver = kind.driver;
  spec.descriptors = Descriptors(static_cast<std::uint16_t>(0x2E01 + n),
                                 static_cast<std::uint16_t>(kind_number + 1), kind.deviceClass,
                                 kind.identity, kind.settings);
  return spec;
}

// The n-th printer of another make: one bidirectional printer interface.
DeviceSpec OtherPrinter(int n) {
  DeviceSpec spec;
  spec.address = static_cast<std::uint8_t>(kFirstPrinterAddress + n);
  spec.sysname = Format("1-%d", 2 + kMaxOthers + n);
  // For n = 3 this is QP-23 with serial Q0000004, at address 43 and port 1-25. ExtraInterface in
  // extra_devices_host.cpp makes its strings by the same rule, so a change here belongs there too.
  spec.identity = {"Quillon", Format("QP-%d", 20 + n), Format("Q%07d", n + 1)};
  spec.speed = "480";
  spec.driver = "usblp";
  spec.printer = true;
  spec.descriptors = Descriptors(0x2F01, static_cast<std::uint16_t>(0x0100 + n), 0, spec.identity,
                                 {{0, 0, 7, 1, 2, {Bulk(0x01, 512), Bulk(0x82, 512)}}});
  return spec;
}

DeviceSpec ThePrinter() {
  DeviceSpec spec;
  spec.address = kPrinterAddress;
  spec.sysname = "1-1";
  spec.speed = "480";
  spec.driver = "usblp";
  spec.printer = true;
  // The device descriptor comes first and the configuration follows directly, which is the layout
  // InterfacesOf walks.
  const auto device = VirtualPrinterDeviceDescriptor(spec.identity);
  const Bytes config = VirtualPrinterConfigurationDescriptor();
  spec.descriptors.assign(device.begin(), device.end());
  spec.descriptors.insert(spec.descriptors.end(), config.begin(), config.end());
  return spec;
}

// The number of interfaces in a device's descriptors.
std::size_t InterfacesOf(const Bytes& d) {
  // A set, because each alternate setting has an interface descriptor of its own with the same
  // number: the headset has six settings but four interfaces.
  std::set<std::uint8_t> numbers;
  // Starts behind the 18-byte device descriptor and steps by the length byte that opens each
  // descriptor. A length below 2 ends the walk, since a zero would never advance, and the bound on
  // `at` keeps the reads of type and number inside the data.
  for (std::size_t at = 18; at + 3 < d.size() && d[at] >= 2; at += d[at]) {
    if (d[at + 1] == desc::kInterface) {
      numbers.insert(d[at + 2]);
    }
  }
  return numbers.size();
}

// USB interfaces of the devices as libusb lists them now.
std::size_t ListedInterfaces() {
  // A failed listing counts as zero, which Attach sees as a mismatch and polls again, as long as
  // an interface is expected.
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

}  // namespace

struct DeskBus::Impl {
  emulated::UsbfsBus bus;
  std::string problem;
  // This index and those in the two vectors below are what bus.Add returned; entry n of `desk` or
  // `others` is the n-th device of that kind.
  std::size_t printer = 0;
  std::vector<std::size_t> desk;
  std::vector<std::size_t> others;

  // Counts the printer of the model as well, because ListedInterfaces does not tell the devices
  // apart.
  std::size_t ExpectedInterfaces() const {
    std::size_t count = 0;
    for (std::size_t device = 0; device < bus.Count(); ++device) {
      if (bus.Plugged(device)) {
        count += InterfacesOf(bus.Spec(device).descriptors);
      }
    }
    return count;
  }
};

DeskBus& DeskBus::Get() {
  static DeskBus bus;
  return bus;
}

DeskBus::DeskBus() : impl_(std::make_unique<Impl>()) {
  emulated::UsbfsBus& bus = impl_->bus;
  // Every device is added here once, and from then on Attach only plugs and unplugs them by index.
  impl_->printer = bus.Add(ThePrinter());
  for (int n = 0; n < kMaxOthers; ++n) {
    impl_->desk.push_back(bus.Add(DeskDevice(n)));
    impl_->others.push_back(bus.Add(OtherPrinter(n)));
  }
  bus.Plug(impl_->printer, false);
}

// Defined here because the unique_ptr can only delete Impl where the type is complete.
DeskBus::~DeskBus() = default;

const std::string& DeskBus::Problem() const {
  // The message set by Attach goes before that of the bus. Nothing clears it, so after a timeout
  // or a count out of range each later Attach returns false at once.
  return impl_->problem.empty() ? impl_->bus.Problem() : impl_->problem;
}

bool DeskBus::Attach(OtherKind kind, int count) {
  if (!Problem().empty()) {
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
    // The ten seconds are for one device, as the deadline is set anew each time a device has been
    // plugged or unplugged.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ListedInterfaces() != impl_->ExpectedInterfaces()) {
      if (std::chrono::steady_clock::now() > deadline) {
        impl_->problem = Format("libusb lists %zu interfaces, not the %zu plugged in",
                                ListedInterfaces(), impl_->ExpectedInterfaces());
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  emulated::UsbfsBus& bus = impl_->bus;
  // Both kinds are visited for each n, so a change of kind also removes the old devices. Going
  // from five desk devices to two printers swaps the first two pairs and then unplugs desk devices
  // 2, 3 and 4: seven changes, each with its own wait.
  for (int n = 0; n < kMaxOthers; ++n) {
    for (const OtherKind k : {OtherKind::kDesk, OtherKind::kPrinter}) {
      const std::size_t device = (k == OtherKind::kDesk ? impl_->desk : impl_->others)[n];
      const bool wanted = k == kind && n < count;
      // A device already in the wanted state costs no event and no wait, so repeating a call with
      // the same arguments changes nothing.
      if (wanted == bus.Plugged(device)) {
        continue;
      }
      if (wanted) {
        if (!bus.Plug(device, true)) {
          return false;
        }
      } else {
        bus.Unplug(device);
      }
      if (!settled()) {
        return false;
      }
    }
  }
  return true;
}

std::uint32_t DeskBus::PrinterHandle() const {
  return impl_->bus.HandleOf(impl_->printer);
}

}  // namespace lx4170::bench
