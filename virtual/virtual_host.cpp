// SPDX-License-Identifier: MIT

#include "virtual/virtual_host.h"

#include <algorithm>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "platform/log.h"
#include "usb/descriptors.h"
#include "virtual/state_cache.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = VirtualPrinter::Clock;

// Plays a USB host whose devices exist only in memory, so that code written against UsbHost can
// find, open and use them like real ones. VirtualHost reloads the printers' state and gives out an
// iterator over the devices present; the iterator makes interface objects, which check presence,
// claim and pipe and then pass the call to the Device they share. The alternate setting and the
// claim live in the Device, the open flag in the interface object. Bulk data of a PrinterDevice
// goes through its VirtualPrinter, while the base Device just records what it is sent. Callers
// enumerate, create an interface and open it before any bulk transfer; descriptor queries need no
// open.
constexpr std::uint8_t kConfigurationValue = 1;
constexpr std::uint8_t kInterfaceNumber = 0;
constexpr std::uint16_t kMaxPacketSize = 64;  // bulk, full speed
// The most DrainPipe() asks for in one read; it repeats the read until one comes back empty.
constexpr std::size_t kDrainRoom = kMaxPacketSize;

namespace desc = usb_descriptor;

// One alternate setting of the interface. Its number is not stored: it is the setting's place in
// the vector that holds it.
struct AltSetting {
  std::uint8_t interface_class;
  std::uint8_t subclass;
  std::uint8_t protocol;
  std::vector<PipeProperties> pipes;  // pipe reference = place + 1
};

// OUT comes first, so pipe reference 1 is the OUT pipe and 2 the IN pipe. PrinterAlts() relies on
// IN being last when it drops that pipe.
std::vector<PipeProperties> BulkPair(std::uint8_t out_number, std::uint8_t in_number) {
  return {{kDirectionOut, out_number, kTransferBulk, kMaxPacketSize, 0},
          {kDirectionIn, in_number, kTransferBulk, kMaxPacketSize, 0}};
}

// Gives an empty text string index 0, in step with StringDescriptor(), which has no descriptor for
// one: the host is not pointed at a string that is not there.
std::array<std::uint8_t, 18> DeviceDescriptor(UsbDeviceIds ids, const VirtualIdentity& identity) {
  const auto index = [](const std::string& text, std::uint8_t i) {
    return text.empty() ? std::uint8_t{0} : i;
  };
  desc::DeviceFields fields;
  fields.vendor = ids.vendor;
  fields.product = ids.product;
  fields.manufacturer = index(identity.manufacturer, desc::kManufacturerIndex);
  fields.productName = index(identity.product, desc::kProductIndex);
  fields.serial = index(identity.serial, desc::kSerialIndex);
  return desc::Device(fields);
}

// Every setting gets the same interface number, and its place in `alts` becomes its alternate
// number. SetAlternateInterface() uses that number as the index into the same vector, so the order
// must not differ between the two.
Bytes ConfigurationDescriptor(const std::vector<AltSetting>& alts) {
  std::vector<desc::Setting> settings;
  for (std::size_t alt = 0; alt < alts.size(); ++alt) {
    const AltSetting& setting = alts[alt];
    desc::Setting& out = settings.emplace_back();
    out.number = kInterfaceNumber;
    out.alternate = static_cast<std::uint8_t>(alt);
    out.interfaceClass = setting.interface_class;
    out.subClass = setting.subclass;
    out.protocol = setting.protocol;
    for (const PipeProperties& pipe : setting.pipes) {
      // The endpoint address carries the direction in bit 7: number 2 with direction 1 gives 0x82,
      // number 1 with direction 0 stays 0x01.
      out.endpoints.push_back({static_cast<std::uint8_t>(pipe.number | (pipe.direction << 7)),
                               pipe.transferType, pipe.maxPacketSize, pipe.interval});
    }
  }
  // Self-powered, 2 mA from the bus.
  return desc::Configuration({kConfigurationValue, 0xC0, 1}, settings);
}

// A string descriptor holding `text`; none when the text is empty (the device has no
// such string) or not UTF-8.
std::optional<Bytes> StringDescriptor(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  return desc::String(text);
}

// The printer interface's settings for a layout of protocols: a unidirectional setting
// has the bulk OUT pipe only, a bidirectional one the bulk OUT and IN pipes. Without a
// layout, the virtual printer's own: both settings with both pipes.
std::vector<AltSetting> PrinterAlts(const std::optional<std::vector<std::uint8_t>>& protocols) {
  if (!protocols) {
    return {{7, 1, 1, BulkPair(1, 2)}, {7, 1, 2, BulkPair(1, 2)}};
  }
  std::vector<AltSetting> alts;
  for (const std::uint8_t protocol : *protocols) {
    std::vector<PipeProperties> pipes = BulkPair(1, 2);
    // Protocol 2 alone keeps the IN pipe; any other value loses it. A layout of {1, 2} gives
    // setting 0 one pipe and setting 1 two, with the OUT pipe at reference 1 in both.
    if (protocol != 2) {
      pipes.pop_back();
    }
    alts.push_back({7, 1, protocol, std::move(pipes)});
  }
  return alts;
}

// Copies what fits of `reply` into the request's data.
HostStatus Answer(DeviceRequest& request, std::span<const std::uint8_t> reply) {
  // Both limits count: wLength is what the host asked for, data.size() what the buffer can hold. A
  // reply cut short is still a success, since a host may ask for the first 9 bytes of a longer
  // descriptor to learn its full length; wLenDone is then 9.
  const std::size_t room = std::min<std::size_t>(request.wLength, request.data.size());
  const std::size_t count = std::min(room, reply.size());
  std::copy_n(reply.begin(), count, request.data.begin());
  request.wLenDone = static_cast<std::uint32_t>(count);
  return kHostSuccess;
}

}  // namespace

namespace virtual_host {

// One USB device with one interface. The base class receives bulk OUT transfers
// and never answers on its IN pipe.
class Device {
 public:
  Device(std::uint32_t handle, UsbDeviceIds ids, std::vector<AltSetting> alts)
      : handle_(handle), ids_(ids), alts_(std::move(alts)) {}
  virtual ~Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Asked again at each step rather than remembered, so a device can vanish between enumeration,
  // creating an interface and a transfer.
  virtual bool Present() const { return true; }
  // Where the device is plugged: a port of its own on bus 0.
  virtual std::string Location() const { return "0-" + std::to_string(handle_); }
  virtual VirtualIdentity Identity() const = 0;
  // The IEEE 1284 device ID text; none for a device that is not a printer.
  virtual std::optional<std::string> DeviceId() const { return std::nullopt; }

  // Keeps one entry per transfer, so the boundaries between transfers survive. The entries stay
  // for as long as the device lives.
  virtual void BulkOut(std::span<const std::uint8_t> bytes, Clock::time_point /*now*/) {
    received_.emplace_back(bytes.begin(), bytes.end());
  }
  // Returns at most `room` bytes, and an empty result when nothing is ready now. An override must
  // keep to `room`, because ReadPipe() copies the result into a buffer of that size without a
  // further check.
  virtual Bytes BulkIn(std::size_t /*room*/, Clock::time_point /*now*/) { return {}; }
  // When the next reply falls due, if one is on its way. ReadPipe() uses it to cut its wait short.
  virtual std::optional<Clock::time_point> NextIn() const { return std::nullopt; }
  // The device is in an I/O error: its reads fail.
  virtual bool Failed() const { return false; }
  // The device cannot be used at all (its state file cannot be read): it is on the bus
  // and tells its identity, but does not open.
  virtual bool Unusable() const { return false; }
  // The printer class's SOFT_RESET; false when the device stalls it.
  virtual bool SoftReset() { return false; }

  // Answers the reads a device supports and stalls everything else with kPipe. Replies are built
  // anew from Identity(), DeviceId() and the settings, so a reloaded state shows in the next
  // request. For a descriptor, wValue holds the type and the index: 0x0302 is type 3 (string),
  // index 2.
  HostStatus Control(DeviceRequest& request) const {
    const std::uint8_t type = static_cast<std::uint8_t>(request.wValue >> 8);
    const std::uint8_t index = static_cast<std::uint8_t>(request.wValue & 0xFF);
    if (request.bmRequestType == desc::kDeviceToHost && request.bRequest == desc::kGetDescriptor) {
      if (type == desc::kDevice && index == 0) {
        return Answer(request, DeviceDescriptor(ids_, Identity()));
      }
      if (type == desc::kConfiguration && index == 0) {
        return Answer(request, ConfigurationDescriptor(alts_));
      }
      if (type == desc::kString) {
        // Every language ID gets the one language there is.
        if (const std::optional<Bytes> string = String(index)) {
          return Answer(request, *string);
        }
      }
      return host_error::kPipe;
    }
    if (request.bmRequestType == desc::kDeviceToHost &&
        request.bRequest == desc::kGetConfiguration) {
      return Answer(request, std::array{kConfigurationValue});
    }
    if (request.bmRequestType == desc::kInterfaceToHost &&
        request.bRequest == desc::kGetInterface && request.wIndex == kInterfaceNumber) {
      return Answer(request, std::array{alt_});
    }
    if (request.bmRequestType == desc::kClassInterfaceToHost &&
        request.bRequest == desc::kGetDeviceId) {
      // wValue: configuration index; wIndex: interface number, then alternate setting.
      const std::optional<std::string> id = DeviceId();
      // wValue counts configurations from 0 while configuration values start at 1, hence the minus
      // one. wIndex 0x0001 means interface 0, setting 1; the setting has to exist but need not be
      // the current one.
      if (id && request.wValue == kConfigurationValue - 1 &&
          (request.wIndex >> 8) == kInterfaceNumber && (request.wIndex & 0xFF) < alts_.size()) {
        // The two-byte length comes first, high byte leading, and counts itself. An ID of 300
        // characters gives 302, sent as 0x01 0x2E. The cap keeps the length within 16 bits, so the
        // text is cut after 65533 characters.
        const std::size_t length = std::min<std::size_t>(id->size() + 2, 0xFFFF);
        Bytes reply = {static_cast<std::uint8_t>(length >> 8),
                       static_cast<std::uint8_t>(length & 0xFF)};
        reply.insert(reply.end(), id->begin(),
                     id->begin() + static_cast<std::ptrdiff_t>(length - 2));
        return Answer(request, reply);
      }
    }
    return host_error::kPipe;
  }

  std::uint32_t handle() const { return handle_; }
  const std::vector<AltSetting>& alts() const { return alts_; }
  // Indexes without a check: alts_ must hold at least one setting and alt_ must stay below its
  // size.
  const AltSetting& current() const { return alts_[alt_]; }
  std::uint8_t alt() const { return alt_; }
  // Takes the number as it is; SetAlternateInterface() checks the range first.
  void set_alt(std::uint8_t alt) { alt_ = alt; }
  // A device with another layout: a setting that is gone leaves the device at setting 0.
  void set_alts(std::vector<AltSetting> alts) {
    // An empty layout is ignored and the former settings stay, because current() needs one to
    // point at.
    if (alts.empty()) {
      return;
    }
    alts_ = std::move(alts);
    // With setting 1 in use and a new layout of a single setting, the device falls back to 0. A
    // number that still exists is kept, even if its protocol has changed.
    if (alt_ >= alts_.size()) {
      alt_ = 0;
    }
  }
  // The address of the interface object that holds the claim, or null. It is compared and never
  // dereferenced.
  const void* claimed_by() const { return claimed_by_; }
  void set_claimed_by(const void* owner) { claimed_by_ = owner; }
  const std::vector<Bytes>& received() const { return received_; }

  // An unplugged device comes back at alternate setting 0 and unclaimed.
  void Unplugged() {
    alt_ = 0;
    claimed_by_ = nullptr;
  }

 private:
  // Index 0 is the list of languages, not a text. An empty result makes Control() stall the
  // request.
  std::optional<Bytes> String(std::uint8_t index) const {
    const VirtualIdentity identity = Identity();
    switch (index) {
      case 0:
        return Bytes(desc::kLanguages.begin(), desc::kLanguages.end());  // US English only
      case desc::kManufacturerIndex:
        return StringDescriptor(identity.manufacturer);
      case desc::kProductIndex:
        return StringDescriptor(identity.product);
      case desc::kSerialIndex:
        return StringDescriptor(identity.serial);
      default:
        return std::nullopt;
    }
  }

  std::uint32_t handle_;
  UsbDeviceIds ids_;
  std::vector<AltSetting> alts_;
  std::uint8_t alt_ = 0;
  const void* claimed_by_ = nullptr;
  std::vector<Bytes> received_;
};

// A device with a fixed identity and, for a printer, a fixed device ID.
class FixedDevice : public Device {
 public:
  FixedDevice(std::uint32_t handle, UsbDeviceIds ids, std::vector<AltSetting> alts,
              VirtualIdentity identity, std::optional<std::string> device_id)
      : Device(handle, ids, std::move(alts)),
        identity_(std::move(identity)),
        device_id_(std::move(device_id)) {}
  VirtualIdentity Identity() const override { return identity_; }
  std::optional<std::string> DeviceId() const override { return device_id_; }

 private:
  VirtualIdentity identity_;
  std::optional<std::string> device_id_;
};

// The virtual LX-4170QDW: its bulk pipes lead into a VirtualPrinter.
class PrinterDevice : public Device {
 public:
  // The base class is initialised before printer_, so the layout is read from `state` before the
  // move takes its contents.
  PrinterDevice(std::uint32_t handle, PrinterState state, WireLog* wire_log)
      : Device(handle, kVirtualPrinterUsbIds, PrinterAlts(state.usb.alternate_settings)),
        printer_(std::move(state), wire_log) {}

  // Backed by a state file: the settings are written back after each change.
  explicit PrinterDevice(std::uint32_t handle, std::filesystem::path state_file)
      : Device(handle, kVirtualPrinterUsbIds, PrinterAlts(std::nullopt)),
        state_file_(std::in_place, std::move(state_file)),
        file_log_(std::make_unique<FileWireLog>(WireLogPath(state_file_->file().path()))),
        printer_({}, file_log_.get()) {
    // Capturing `this` is sound because the device can be neither copied nor moved, and the
    // printer that is given the callback is its own member. The callback hands back the state that
    // Update() returns, or nothing when the change could not be stored.
    printer_.StoreChangesIn(
        [this](const VirtualPrinter::Change& change) -> std::optional<PrinterState> {
          StateResult result = state_file_->Update(change);
          if (!result.state) {
            Logf("virtual printer: %s", result.error.c_str());
            // Copy first, then move: after the move result.error no longer holds the text. A later
            // successful store clears store_error_ alone, while state_error_ stays until a reload
            // succeeds.
            store_error_ = result.error;
            state_error_ = std::move(result.error);
          } else {
            store_error_.clear();
          }
          return result.state;
        });
  }

  // Plugged in or not is part of the printer's state, so a reloaded state file can unplug the
  // printer or bring it back.
  bool Present() const override { return printer_.state().faults.connected; }
  // A state file's printer is where its file is.
  std::string Location() const override {
    return state_file_ ? state_file_->file().resolved().string() : Device::Location();
  }
  VirtualIdentity Identity() const override { return printer_.state().identity; }
  std::optional<std::string> DeviceId() const override { return printer_.DeviceId(); }

  void BulkOut(std::span<const std::uint8_t> bytes, Clock::time_point now) override {
    printer_.Write(bytes, now);
  }
  Bytes BulkIn(std::size_t room, Clock::time_point now) override {
    return printer_.Read(room, now);
  }
  std::optional<Clock::time_point> NextIn() const override { return printer_.NextReplyTime(); }
  bool Failed() const override { return printer_.store_failed(); }
  bool Unusable() const override { return load_failed_; }
  bool SoftReset() override { return printer_.SoftReset(); }

  // Reads the state file again; keeps the state it has when the file cannot be used.
  // The layout follows the state.
  HostStatus Reload() {
    const HostStatus status = ReloadState();
    // Looks at the state the printer holds now, whether or not a file was read, so a printer
    // without a file also picks up a changed layout.
    if (printer_.state().usb.alternate_settings != layout_) {
      layout_ = printer_.state().usb.alternate_settings;
      set_alts(PrinterAlts(layout_));
    }
    return status;
  }

  VirtualPrinter& printer() { return printer_; }
  const std::string& state_error() const { return state_error_; }
  const std::string& store_error() const { return store_error_; }
  std::string wire_log_error() const { return file_log_ ? file_log_->error() : std::string(); }

 private:
  HostStatus ReloadState() {
    if (!state_file_) {
      return kHostSuccess;
    }
    StateResult result = state_file_->Load();
    // Set on failure and success alike, so the first good read makes the printer usable again.
    // Until then USBInterfaceOpen() refuses with kIo.
    load_failed_ = !result.state;
    if (!result.state) {
      Logf("virtual printer: %s", result.error.c_str());
      state_error_ = std::move(result.error);
      return host_error::kIo;
    }
    // Also clears an error left here by a failed store; store_error_ keeps its own copy.
    state_error_.clear();
    printer_.SetState(*result.state);
    return kHostSuccess;
  }

  // The layout Reload() applied last. The settings are rebuilt only when the state's layout
  // differs from it.
  std::optional<std::vector<std::uint8_t>> layout_;
  // The order of these three members matters. file_log_ takes its path from state_file_, and
  // printer_ is given a raw pointer to file_log_; members are built in this order and destroyed in
  // reverse, so the log outlives the printer.
  std::optional<CachedStateFile> state_file_;
  std::unique_ptr<FileWireLog> file_log_;
  VirtualPrinter printer_;
  std::string state_error_;
  std::string store_error_;  // of the last change, kept by later reloads
  bool load_failed_ = false;
};

}  // namespace virtual_host

namespace {

using virtual_host::Device;

// One caller's handle on a device. Several can exist for the same device, but one at a time holds
// the claim, and a setting changed through one shows in all of them.
class VirtualInterface : public UsbInterface {
 public:
  VirtualInterface(std::shared_ptr<Device> device, std::chrono::milliseconds read_timeout)
      : device_(std::move(device)), read_timeout_(read_timeout) {}
  ~VirtualInterface() override {
    // Gives back its own claim only: destroying an object that never opened must not release the
    // interface under another that did.
    if (device_->claimed_by() == this) {
      device_->set_claimed_by(nullptr);
    }
  }
  VirtualInterface(const VirtualInterface&) = delete;
  VirtualInterface& operator=(const VirtualInterface&) = delete;

  // Class, subclass, protocol, numbers and endpoints come from the descriptors and
  // need no device.
  HostStatus GetInterfaceClass(std::uint8_t& value) override {
    value = device_->current().interface_class;
    return kHostSuccess;
  }
  HostStatus GetInterfaceSubClass(std::uint8_t& value) override {
    value = device_->current().subclass;
    return kHostSuccess;
  }
  HostStatus GetInterfaceProtocol(std::uint8_t& value) override {
    value = device_->current().protocol;
    return kHostSuccess;
  }
  HostStatus GetConfigurationValue(std::uint8_t& value) override {
    value = kConfigurationValue;
    return kHostSuccess;
  }
  HostStatus GetInterfaceNumber(std::uint8_t& value) override {
    value = kInterfaceNumber;
    return kHostSuccess;
  }
  HostStatus GetNumEndpoints(std::uint8_t& count) override {
    // Control pipe 0 is not counted, so valid pipe references run from 1 to this count.
    count = static_cast<std::uint8_t>(device_->current().pipes.size());
    return kHostSuccess;
  }
  HostStatus GetPipeProperties(std::uint8_t pipe, PipeProperties& properties) override {
    const PipeProperties* found = Pipe(pipe);
    if (found == nullptr) {
      return host_error::kInvalidParam;
    }
    properties = *found;
    return kHostSuccess;
  }

  // The walk over alternate settings claims the interface, as IOKit's open does: the
  // virtual bus has no kernel driver to disturb, so accepting changes nothing.
  void Accept() override {}

  // An unplugged device is reported before an unreadable state file, and that before a claim held
  // elsewhere. Opening twice through the same object succeeds and is not counted: one close ends
  // it.
  HostStatus USBInterfaceOpen() override {
    if (!device_->Present()) {
      return host_error::kNoDevice;
    }
    if (device_->Unusable()) {
      return host_error::kIo;
    }
    if (device_->claimed_by() != nullptr && device_->claimed_by() != this) {
      return host_error::kBusy;
    }
    device_->set_claimed_by(this);
    open_ = true;
    return kHostSuccess;
  }
  HostStatus USBInterfaceClose() override {
    // Presence is not checked, so an interface can still be closed after its device was unplugged.
    if (!open_) {
      return host_error::kNotFound;
    }
    open_ = false;
    // The claim may have been dropped by Unplugged() and taken by another object since; that one
    // must keep it.
    if (device_->claimed_by() == this) {
      device_->set_claimed_by(nullptr);
    }
    return kHostSuccess;
  }

  HostStatus GetAlternateSetting(std::uint8_t& value) override {
    if (!device_->Present()) {
      return host_error::kNoDevice;
    }
    value = device_->alt();
    return kHostSuccess;
  }
  HostStatus SetAlternateInterface(std::uint8_t setting) override {
    if (const HostStatus status = Usable(); status != kHostSuccess) {
      return status;
    }
    // With two settings, 0 and 1 are accepted and 2 is not.
    if (setting >= device_->alts().size()) {
      return host_error::kNotFound;
    }
    device_->set_alt(setting);
    return kHostSuccess;
  }

  HostStatus GetDevice(std::uint32_t& device) override {
    if (!device_->Present()) {
      return host_error::kNoDevice;
    }
    device = device_->handle();
    return kHostSuccess;
  }

  HostStatus GetLocation(std::string& location) override {
    location = device_->Location();
    return kHostSuccess;
  }

  // Tells whether the pipe exists in the current setting; it does not look at the device's I/O
  // error state.
  HostStatus GetPipeStatus(std::uint8_t pipe) override {
    if (const HostStatus status = Usable(); status != kHostSuccess) {
      return status;
    }
    return Pipe(pipe) != nullptr ? kHostSuccess : host_error::kInvalidParam;
  }

  HostStatus WritePipe(std::uint8_t pipe, std::span<const std::uint8_t> bytes) override {
    if (const HostStatus status = Usable(); status != kHostSuccess) {
      return status;
    }
    // The pipe is looked up in the current setting, so a reference can be valid in one setting and
    // not in another. The whole span goes on as one transfer, not split into packets.
    if (!IsBulk(pipe, kDirectionOut)) {
      return host_error::kInvalidParam;
    }
    device_->BulkOut(bytes, Clock::now());
    return kHostSuccess;
  }

  HostStatus ReadPipe(std::uint8_t pipe, std::span<std::uint8_t> buffer,
                      std::uint32_t& received) override {
    // Cleared before any check, so a failed read reports no bytes.
    received = 0;
    if (const HostStatus status = Usable(); status != kHostSuccess) {
      return status;
    }
    if (!IsBulk(pipe, kDirectionIn)) {
      return host_error::kInvalidParam;
    }
    if (device_->Failed()) {
      return host_error::kIo;
    }
    // Without room no reply could be taken, so this returns at once instead of waiting for the
    // time-out.
    if (buffer.empty()) {
      return kHostSuccess;
    }
    Bytes bytes = device_->BulkIn(buffer.size(), Clock::now());
    if (bytes.empty()) {
      // Wait for a reply that is due within the time-out, else for the time-out.
      const Clock::time_point deadline = Clock::now() + read_timeout_;
      const std::optional<Clock::time_point> next = device_->NextIn();
      // With a time-out of 100 ms, a reply due in 30 ms ends the sleep after 30 ms, while one due
      // in 250 ms leaves it at 100 ms and the second read finds nothing. A due time already past
      // does not sleep at all. The sleep blocks the calling thread and is not cut short by a reply
      // that is scheduled meanwhile.
      std::this_thread::sleep_until(next && *next < deadline ? *next : deadline);
      bytes = device_->BulkIn(buffer.size(), Clock::now());
    }
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    received = static_cast<std::uint32_t>(bytes.size());
    return kHostSuccess;
  }

  HostStatus DrainPipe(std::uint8_t pipe, std::uint32_t& discarded) override {
    discarded = 0;
    if (const HostStatus status = Usable(); status != kHostSuccess) {
      return status;
    }
    if (!IsBulk(pipe, kDirectionIn)) {
      return host_error::kInvalidParam;
    }
    // Only what has been sent by now: a reply still on its way is not waited for.
    for (Bytes bytes = device_->BulkIn(kDrainRoom, Clock::now()); !bytes.empty();
         bytes = device_->BulkIn(kDrainRoom, Clock::now())) {
      discarded += static_cast<std::uint32_t>(bytes.size());
    }
    return kHostSuccess;
  }

  HostStatus ControlRequest(std::uint8_t pipe, DeviceRequest& request) override {
    // Cleared first, so a request that fails or carries no data reports no bytes.
    request.wLenDone = 0;
    if (!device_->Present()) {
      return host_error::kNoDevice;
    }
    // Control requests go to pipe 0 alone; the bulk pipes take none.
    if (pipe != 0) {
      return host_error::kInvalidParam;
    }
    if (request.bmRequestType == desc::kClassHostToInterface &&
        request.bRequest == desc::kSoftReset) {
      // A request to the interface needs it claimed, as with libusb.
      if (!open_) {
        return host_error::kNotFound;
      }
      // The device is reset only if both fields are right, since && stops at the first mismatch. A
      // malformed request and a refused reset both end as a stall.
      return request.wValue == 0 && request.wIndex == kInterfaceNumber && device_->SoftReset()
                 ? kHostSuccess
                 : host_error::kPipe;
    }
    return device_->Control(request);
  }

 private:
  // Transfers and setting changes need the device present and the interface open.
  HostStatus Usable() const {
    // Checked before open_, so an interface that was open when its device went away reports
    // kNoDevice rather than kNotFound.
    if (!device_->Present()) {
      return host_error::kNoDevice;
    }
    return open_ ? kHostSuccess : host_error::kNotFound;
  }

  // Turns a reference counted from 1 into an index; 0 and numbers past the end give null. The
  // pointer leads into the device's settings and is invalid once set_alts() replaces them, so use
  // it at once.
  const PipeProperties* Pipe(std::uint8_t pipe) const {
    const auto& pipes = device_->current().pipes;
    return pipe >= 1 && pipe <= pipes.size() ? &pipes[pipe - 1] : nullptr;
  }

  bool IsBulk(std::uint8_t pipe, std::uint8_t direction) const {
    const PipeProperties* found = Pipe(pipe);
    return found != nullptr && found->transferType == kTransferBulk &&
           found->direction == direction;
  }

  std::shared_ptr<Device> device_;
  std::chrono::milliseconds read_timeout_;
  bool open_ = false;
};

// Walks a list fixed at enumeration. It starts before the first device, so Next() has to succeed
// before CreateInterface() can. Shared ownership keeps the devices alive even if the host goes
// first.
class VirtualIterator : public UsbInterfaceIterator {
 public:
  VirtualIterator(std::vector<std::shared_ptr<Device>> devices,
                  std::chrono::milliseconds read_timeout)
      : devices_(std::move(devices)), read_timeout_(read_timeout) {}

  bool Next() override {
    if (next_ >= devices_.size()) {
      // Forgets the last device, so CreateInterface() after the end fails instead of opening that
      // one again.
      current_ = nullptr;
      return false;
    }
    current_ = devices_[next_++];
    return true;
  }

  HostStatus CreateInterface(std::unique_ptr<UsbInterface>& out) override {
    if (current_ == nullptr) {
      return host_error::kInvalidParam;
    }
    // The printer may have been unplugged since the list was made.
    if (!current_->Present()) {
      return host_error::kNoDevice;
    }
    out = std::make_unique<VirtualInterface>(current_, read_timeout_);
    return kHostSuccess;
  }

 private:
  std::vector<std::shared_ptr<Device>> devices_;
  std::chrono::milliseconds read_timeout_;
  std::size_t next_ = 0;
  std::shared_ptr<Device> current_;
};

// Both pairs differ from kVirtualPrinterUsbIds in vendor and product, so the IDs alone tell the
// devices apart.
constexpr UsbDeviceIds kMassStorageIds{0x3F7C, 0x0801};
constexpr UsbDeviceIds kOtherPrinterIds{0x3F7B, 0x0020};

// Both pipes use endpoint number 1 and differ in the direction bit of the address. Without a
// device ID, the device stalls GET_DEVICE_ID.
std::shared_ptr<Device> MakeMassStorage() {
  return std::make_shared<virtual_host::FixedDevice>(
      1, kMassStorageIds, std::vector<AltSetting>{{8, 6, 0x50, BulkPair(1, 1)}},
      VirtualIdentity{"Kestrel Data", "DataStick 8", "DS0000008"}, std::nullopt);
}

// Answers GET_DEVICE_ID as a printer does, but sends nothing on its IN pipe, so a read from it
// runs into the time-out.
std::shared_ptr<Device> MakeOtherPrinter() {
  return std::make_shared<virtual_host::FixedDevice>(
      2, kOtherPrinterIds, std::vector<AltSetting>{{7, 1, 2, BulkPair(1, 2)}},
      VirtualIdentity{"Orvald", "TP-20", "OR0020-0042"},
      "MFG:Orvald;MDL:TP-20;CMD:TPCL;CLS:PRINTER;SERN:OR0020-0042;");
}

// Handles 1 and 2 belong to the two fixed devices. Printers count up from here: the second state
// file's printer gets 4.
constexpr std::uint32_t kPrinterHandle = 3;

}  // namespace

// Uses the same builder as Device::Control(), so other backends get the bytes this host would
// answer for the same identity.
std::array<std::uint8_t, 18> VirtualPrinterDeviceDescriptor(const VirtualIdentity& identity) {
  return DeviceDescriptor(kVirtualPrinterUsbIds, identity);
}

std::vector<std::uint8_t> VirtualPrinterConfigurationDescriptor(
    const std::optional<std::vector<std::uint8_t>>& alternate_settings) {
  return ConfigurationDescriptor(PrinterAlts(alternate_settings));
}

VirtualHost::VirtualHost(PrinterState state, std::chrono::milliseconds read_timeout,
                         WireLog* wire_log)
    : read_timeout_(read_timeout),
      shared_(false),
      non_printer_(MakeMassStorage()),
      other_printer_(MakeOtherPrinter()),
      printer_(std::make_shared<virtual_host::PrinterDevice>(kPrinterHandle, std::move(state),
                                                             wire_log)) {}

// The result of the first read is dropped on purpose of control flow: construction succeeds with
// an unreadable file, state_error() holds the reason, and the next MasterPort() or
// GetMatchingServices() tries again.
VirtualHost::VirtualHost(const std::filesystem::path& state_file,
                         std::chrono::milliseconds read_timeout)
    : read_timeout_(read_timeout),
      non_printer_(MakeMassStorage()),
      other_printer_(MakeOtherPrinter()),
      printer_(std::make_shared<virtual_host::PrinterDevice>(kPrinterHandle, state_file)) {
  Reload();
}

// at(0) throws std::out_of_range for an empty list. The delegated constructor has loaded the first
// printer by the time the loop adds and loads the others.
VirtualHost::VirtualHost(const std::vector<std::filesystem::path>& state_files,
                         std::chrono::milliseconds read_timeout)
    : VirtualHost(state_files.at(0), read_timeout) {
  for (std::size_t i = 1; i < state_files.size(); ++i) {
    more_printers_.push_back(std::make_shared<virtual_host::PrinterDevice>(
        kPrinterHandle + static_cast<std::uint32_t>(i), state_files[i]));
    more_printers_.back()->Reload();
  }
}

VirtualHost::~VirtualHost() = default;

HostStatus VirtualHost::Reload() {
  // A state file that cannot be used is its printer's problem while another printer's
  // can be: that one is on the bus and does not open.
  HostStatus status = printer_->Reload();
  bool usable = status == kHostSuccess;
  for (const auto& printer : more_printers_) {
    const HostStatus reloaded = printer->Reload();
    // Reload() runs before the result is combined, so each printer is read again even when an
    // earlier one succeeded or failed.
    usable |= reloaded == kHostSuccess;
    if (status == kHostSuccess) {
      status = reloaded;
    }
  }
  // If the first of three files cannot be read and the others can, `status` holds kIo but the call
  // succeeds. Only when all fail does the first failure go back to the caller.
  return usable ? kHostSuccess : status;
}

HostStatus VirtualHost::MasterPort() {
  return Reload();
}

HostStatus VirtualHost::GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) {
  // Reads the state again first, so presence and layout are current in the list below. On failure
  // `out` is left as it was.
  if (const HostStatus status = Reload(); status != kHostSuccess) {
    return status;
  }
  std::vector<std::shared_ptr<Device>> present = {non_printer_, other_printer_};
  std::vector<std::shared_ptr<virtual_host::PrinterDevice>> printers = {printer_};
  printers.insert(printers.end(), more_printers_.begin(), more_printers_.end());
  for (const auto& printer : printers) {
    if (printer->Present()) {
      present.push_back(printer);
    } else {
      // An unplugged printer loses its claim and alternate setting here, at enumeration, not at
      // the moment its state changes.
      printer->Unplugged();
    }
  }
  out = std::make_unique<VirtualIterator>(std::move(present), read_timeout_);
  return kHostSuccess;
}

// Always the first printer, also when there are several state files.
VirtualPrinter& VirtualHost::printer() {
  return printer_->printer();
}

const VirtualPrinter& VirtualHost::printer() const {
  return printer_->printer();
}

const std::vector<std::vector<std::uint8_t>>& VirtualHost::other_printer_received() const {
  return other_printer_->received();
}

const std::vector<std::vector<std::uint8_t>>& VirtualHost::non_printer_received() const {
  return non_printer_->received();
}

// The first printer's error wins; a later printer's is returned only while the first has none. The
// reference leads into the device, so its text changes with later stores.
const std::string& VirtualHost::store_error() const {
  for (const auto& printer : more_printers_) {
    if (printer_->store_error().empty() && !printer->store_error().empty()) {
      return printer->store_error();
    }
  }
  return printer_->store_error();
}

std::string VirtualHost::wire_log_error() const {
  std::string error = printer_->wire_log_error();
  for (const auto& printer : more_printers_) {
    if (error.empty()) {
      error = printer->wire_log_error();
    }
  }
  return error;
}

std::string VirtualHost::state_error_at(std::string_view location) const {
  return Problems(location).Foremost();
}

// The location must equal the device's Location() character for character. One that belongs to no
// LX-4170QDW, such as "0-1", gives three empty texts.
HostProblems VirtualHost::Problems(std::optional<std::string_view> location) const {
  if (!location) {
    // Each text is picked on its own, so with several printers the three can come from different
    // ones.
    return {.state = state_error(), .store = store_error(), .wireLog = wire_log_error()};
  }
  std::vector<std::shared_ptr<virtual_host::PrinterDevice>> printers = {printer_};
  printers.insert(printers.end(), more_printers_.begin(), more_printers_.end());
  for (const auto& printer : printers) {
    if (printer->Location() == *location) {
      return {.state = printer->state_error(),
              .store = printer->store_error(),
              .wireLog = printer->wire_log_error()};
    }
  }
  return {};
}

const std::string& VirtualHost::state_error() const {
  for (const auto& printer : more_printers_) {
    if (printer_->state_error().empty() && !printer->state_error().empty()) {
      return printer->state_error();
    }
  }
  return printer_->state_error();
}

}  // namespace lx4170
