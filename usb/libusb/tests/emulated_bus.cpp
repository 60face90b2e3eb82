// SPDX-License-Identifier: MIT

#include "usb/libusb/tests/emulated_bus.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace lx4170::emulated {
namespace {

namespace desc = usb_descriptor;

constexpr std::uint16_t kTestVendor = 0x1209;

desc::Endpoint Bulk(std::uint8_t address, std::uint16_t maxPacketSize) {
  return {address, kTransferBulk, maxPacketSize, 0};
}

// Which of a device's strings its descriptor names.
enum class Strings { kAll, kNoSerial, kNone };

// A device with its strings at indices 1, 2 and 3, or without some of them.
desc::DeviceFields TestDevice(std::uint16_t product, Strings strings = Strings::kAll) {
  desc::DeviceFields fields;
  fields.vendor = kTestVendor;
  fields.product = product;
  // Index 0 in a device descriptor means that there is no such string. kNoSerial keeps
  // manufacturer and product, so only the serial condition tests for kAll.
  fields.manufacturer = strings != Strings::kNone ? desc::kManufacturerIndex : 0;
  fields.productName = strings != Strings::kNone ? desc::kProductIndex : 0;
  fields.serial = strings == Strings::kAll ? desc::kSerialIndex : 0;
  return fields;
}

// An LX-4170QDW at high speed whose interface 0 has one alternate setting per protocol
// given: protocol 1 with bulk OUT 1, protocol 2 with bulk OUT 1 and bulk IN 2, 512 bytes.
// `strings` kNone: its identity is only in its IEEE 1284 device ID.
std::vector<std::uint8_t> LayoutDescriptors(std::initializer_list<std::uint8_t> protocols,
                                            Strings strings = Strings::kAll) {
  std::vector<desc::Setting> settings;
  std::uint8_t alternate = 0;
  for (const std::uint8_t protocol : protocols) {
    // The alternate number follows the order of the list, not the protocol: {2, 1} makes setting 0
    // bidirectional and setting 1 output only. The reference is used only within this pass, since
    // the next emplace_back may move the elements.
    desc::Setting& setting =
        settings.emplace_back(desc::Setting{0, alternate++, 7, 1, protocol, {}});
    setting.endpoints.push_back(Bulk(0x01, 512));
    if (protocol == 2) {
      // Bit 7 of an endpoint address is the direction, so 0x82 is IN endpoint 2 and 0x01 above is
      // OUT endpoint 1.
      setting.endpoints.push_back(Bulk(0x82, 512));
    }
  }
  // Every layout has the same vendor and product ID, also where its spec carries another maker's
  // identity, so those IDs cannot tell such printers apart.
  return Descriptors(TestDevice(0x0001, strings), {}, settings);
}

// The keypad: full speed, a HID boot keyboard with interrupt IN 1.
std::vector<std::uint8_t> KeypadDescriptors() {
  desc::DeviceFields device = TestDevice(0x0002, Strings::kNoSerial);
  device.maxPacketSize0 = 8;
  const desc::Setting keyboard{0, 0, 3, 1, 1, {{0x81, kTransferInterrupt, 8, 10}}};
  return Descriptors(device, {1, 0xA0, 50}, std::span(&keyboard, 1));
}

// The printer of another make: USB 1.1, one bidirectional setting with 64-byte pipes.
std::vector<std::uint8_t> OtherMakerDescriptors() {
  desc::DeviceFields device = TestDevice(0x0003);
  device.bcdUSB = 0x0110;
  device.bcdDevice = 0x0200;
  // 64 bytes is the largest bulk packet at full speed, which matches the "12" (Mbit/s) in this
  // printer's specs.
  const desc::Setting bidirectional{0, 0, 7, 1, 2, {Bulk(0x01, 64), Bulk(0x82, 64)}};
  return Descriptors(device, {}, std::span(&bidirectional, 1));
}

// The position in a list is the device's number in the Device enum, so entries must keep the
// enum's order. The first call builds all three lists, whatever the kind, and they live until
// exit, so the returned reference stays valid.
const std::vector<DeviceSpec>& Specs(BusKind kind) {
  static const std::vector<DeviceSpec> standard{
      {"1-1", 2, "480", LayoutDescriptors({1, 2}), VirtualIdentity{}, "usblp", true},
      {"1-2", 3, "12", KeypadDescriptors(), {"Tessel Works", "Keypad 12", ""}, "usbhid", false},
      {"1-3", 4, "12", OtherMakerDescriptors(), {"Quillon", "QP-20", "Q0000077"}, "usblp", true},
  };
  static const std::vector<DeviceSpec> layouts{
      {"1-1", 2, "480", LayoutDescriptors({1, 2}), {"Varnesk", "LX-4170QDW", "12"}, "usblp", true},
      {"1-2", 3, "480", LayoutDescriptors({2}), {"Varnesk", "LX-4170QDW", "2"}, "usblp", true},
      {"1-3", 4, "480", LayoutDescriptors({2, 1}), {"Varnesk", "LX-4170QDW", "21"}, "usblp", true},
      {"1-4", 5, "480", LayoutDescriptors({1}), {"Varnesk", "LX-4170QDW", "1"}, "usblp", true},
      {"1-5", 6, "480", LayoutDescriptors({2}), {"Quillon", "QP-20", "Q2"}, "usblp", true},
      {"1-6", 7, "480", LayoutDescriptors({1, 2}), {"Quillon", "QP-20", "Q12"}, "usblp", true},
  };
  static const std::vector<DeviceSpec> desk{
      {"1-1", 2, "480", LayoutDescriptors({2}), {"Varnesk", "LX-4170QDW", "S1"}, "usblp", true},
      {"1-2", 3, "480", LayoutDescriptors({2}), {"Varnesk", "LX-4170QDW", "S1"}, "usblp", true},
      {"1-3",
       4,
       "480",
       LayoutDescriptors({2}, Strings::kNone),
       {"Varnesk", "LX-4170QDW", "ID0003"},
       "usblp",
       true},
      {"1-4", 5, "12", OtherMakerDescriptors(), {"Quillon", "QP-20", "S1"}, "usblp", true},
  };
  switch (kind) {
    case BusKind::kStandard:
      return standard;
    case BusKind::kLayouts:
      return layouts;
    // The desk leaves the switch for the return below it, which gives the function a result on
    // every path without a default label.
    case BusKind::kDesk:
      break;
  }
  return desk;
}

}  // namespace

EmulatedBus& EmulatedBus::Get(BusKind kind) {
  static EmulatedBus bus(kind);
  // The static is constructed with the first caller's kind only. A later call with another kind
  // still gets the existing bus, and the mismatch is kept as the problem. Leaving the argument out
  // counts as asking for kStandard, also after a first call with kDesk. An earlier problem is not
  // overwritten.
  if (kind != bus.kind_ && bus.problem_.empty()) {
    bus.problem_ = "the test process asked for two kinds of emulated bus";
  }
  return bus;
}

EmulatedBus::EmulatedBus(BusKind kind) : kind_(kind) {
  for (const DeviceSpec& spec : Specs(kind)) {
    // Devices are added in the order of the list, so one number picks both the device in bus_ and
    // its entry in Specs(kind_).
    bus_.Plug(bus_.Add(spec), false);
  }
}

EmulatedBus::~EmulatedBus() = default;

const std::string& EmulatedBus::Problem() const {
  return problem_.empty() ? bus_.Problem() : problem_;
}

void EmulatedBus::Reset(const PrinterState& state) {
  for (std::size_t device = 0; device < bus_.Count(); ++device) {
    bus_.Reset(device, state);
  }
}

DeviceRecord EmulatedBus::Record(Device device) const {
  return bus_.Record(device);
}

PrinterState EmulatedBus::PrinterStateOf(Device device) const {
  return bus_.PrinterStateOf(device);
}

VirtualIdentity EmulatedBus::IdentityOf(Device device) const {
  // Read from the constant specs, so Reset and the switches do not change it. The index is not
  // checked, and enumerators of different kinds share numbers (kLayout2 and kDeskTwin are both 1),
  // so the device must belong to this bus's kind.
  return Specs(kind_)[device].identity;
}

std::string EmulatedBus::DeviceIdOf(Device device) const {
  return bus_.DeviceIdOf(device);
}

std::uint8_t EmulatedBus::AddressOf(Device device) const {
  return Specs(kind_)[device].address;
}

std::string EmulatedBus::PortOf(Device device) const {
  return Specs(kind_)[device].sysname;
}

void EmulatedBus::SetAlternate(Device device, std::uint8_t setting) {
  bus_.SetAlternate(device, setting);
}

void EmulatedBus::Unbind(Device device) {
  bus_.Unbind(device);
}

void EmulatedBus::SetBusy(Device device, bool busy) {
  bus_.SetBusy(device, busy);
}

std::string EmulatedBus::NodePath(Device device) const {
  return bus_.NodePath(device);
}

std::string EmulatedBus::LpNodePath(Device device) const {
  return bus_.LpNodePath(device);
}

void EmulatedBus::HoldLpNode(Device device, bool hold) {
  bus_.HoldLpNode(device, hold);
}

namespace {

// Capabilities that let root open a file whatever its mode.
constexpr std::uint32_t kFileOverride = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;
// The capability that lets root open a terminal in exclusive mode.
constexpr std::uint32_t kExclusiveOverride = 1u << CAP_SYS_ADMIN;

bool ThreadCapabilities(__user_cap_data_struct (&data)[2]) {
  // Version 3 of the interface passes each set as two 32-bit words, hence the array of two. Pid 0
  // means the calling thread, so other threads keep their capabilities.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

bool SetThreadCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

// Drops `capabilities` from the calling thread's effective set; the set before, when
// it had any of them.
std::optional<std::uint32_t> DropCapabilities(std::uint32_t capabilities) {
  __user_cap_data_struct data[2]{};
  // Nothing is changed when the sets cannot be read or none of the capabilities is effective, as
  // for an ordinary user. The empty result then makes RestoreCapabilities do nothing.
  if (!ThreadCapabilities(data) || (data[0].effective & capabilities) == 0) {
    return std::nullopt;
  }
  const std::uint32_t saved = data[0].effective;
  // The first word holds capabilities 0 to 31, which include all those used here. Only the
  // effective bits are cleared: the permitted set keeps them, and without that the thread could
  // not raise them again.
  data[0].effective &= ~capabilities;
  SetThreadCapabilities(data);
  return saved;
}

void RestoreCapabilities(const std::optional<std::uint32_t>& saved) {
  __user_cap_data_struct data[2]{};
  // The sets are read afresh so that permitted and inheritable go back unchanged. The whole
  // effective word is replaced by the saved one, so nested guards must end in reverse order, each
  // on the thread that made it.
  if (saved && ThreadCapabilities(data)) {
    data[0].effective = *saved;
    SetThreadCapabilities(data);
  }
}

}  // namespace

ScopedNoAccess::ScopedNoAccess(Device device, Node node)
    : path_(node == Node::kUsbfs ? EmulatedBus::Get().NodePath(device)
                                 : EmulatedBus::Get().LpNodePath(device)) {
  ::chmod(path_.c_str(), 0);
  // Mode 0 alone would not stop root, which is why this step follows. The chmod comes first, while
  // the thread still has all its rights to reach the path.
  saved_effective_ = DropCapabilities(kFileOverride);
}

ScopedNoAccess::~ScopedNoAccess() {
  // Undone in reverse order, so the chmod runs with the rights the constructor's had. The mode is
  // set to a fixed 0644; the earlier one is not saved.
  RestoreCapabilities(saved_effective_);
  ::chmod(path_.c_str(), 0644);
}

ScopedLpHolder::ScopedLpHolder(Device device) : device_(device) {
  EmulatedBus::Get().HoldLpNode(device_, true);
  // Linux refuses to open a terminal in exclusive mode with EBUSY unless the opener has
  // CAP_SYS_ADMIN. The node is taken before the drop, so only what this thread does afterwards
  // runs without it.
  saved_effective_ = DropCapabilities(kExclusiveOverride);
}

ScopedLpHolder::~ScopedLpHolder() {
  // The capability returns before the node is let go, the reverse of the constructor, so the
  // release runs with the same rights as the hold.
  RestoreCapabilities(saved_effective_);
  EmulatedBus::Get().HoldLpNode(device_, false);
}

}  // namespace lx4170::emulated
