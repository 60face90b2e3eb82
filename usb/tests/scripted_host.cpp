// SPDX-License-Identifier: MIT

#include "usb/tests/scripted_host.h"

#include <algorithm>
#include <cstring>

#include "platform/format.h"
#include "platform/text.h"
#include "usb/descriptors.h"

namespace lx4170::scripted {
namespace {

namespace desc = usb_descriptor;

// Plays the part of a USB host from data: an interface call is written to the host's call list,
// counted by name on its device, checked against the device's faults and then answered from the
// device's fields. The state sits in the device, not in the interface object, so two objects made
// on one device share its open flag, current setting and reply queue. The iterator walks the
// host's devices in order. It and the interface objects keep references to the host, which must
// outlive them. The functions at the end read the record back and build the devices' answers.
class ScriptedInterface : public UsbInterface {
 public:
  // The index must name an existing device. The devices sit in a deque, so adding more at its end
  // leaves this reference valid.
  ScriptedInterface(ScriptedHost& host, std::size_t index)
      : host_(host), index_(index), device_(host.devices[index]) {
    ++device_.made;
  }

  ~ScriptedInterface() override {
    ++device_.released;
    // Kept as it was at this moment, so that a test can tell a release after a close from one that
    // left the interface open.
    device_.openWhenReleased = device_.open;
    Note("release");
  }

  HostStatus GetInterfaceClass(std::uint8_t& value) override {
    return Answer("GetInterfaceClass", value, device_.interfaceClass);
  }
  HostStatus GetInterfaceSubClass(std::uint8_t& value) override {
    return Answer("GetInterfaceSubClass", value, device_.interfaceSubClass);
  }
  HostStatus GetInterfaceProtocol(std::uint8_t& value) override {
    return Answer("GetInterfaceProtocol", value, Current().protocol);
  }

  // Accept gives no status, so it skips Call: no fault can hit it and it is not in the device's
  // counts, but Count still finds it in the call list.
  void Accept() override { Note("Accept"); }

  HostStatus USBInterfaceOpen() override {
    if (const HostStatus status = Call("USBInterfaceOpen")) {
      return status;
    }
    device_.open = true;
    return kHostSuccess;
  }
  HostStatus USBInterfaceClose() override {
    if (const HostStatus status = Call("USBInterfaceClose")) {
      return status;
    }
    if (!device_.open) {
      return kStatusNotOpen;
    }
    device_.open = false;
    return kHostSuccess;
  }

  HostStatus GetAlternateSetting(std::uint8_t& value) override {
    return Answer("GetAlternateSetting", value, device_.current);
  }
  HostStatus SetAlternateInterface(std::uint8_t setting) override {
    if (const HostStatus status = Call("SetAlternateInterface", Format(" %d", setting))) {
      return status;
    }
    // With three settings, 0 to 2 are taken; 3 is refused and the current setting stays, though
    // the attempt is already in the call list.
    if (setting >= device_.settings.size()) {
      return kStatusNotFound;
    }
    device_.current = setting;
    return kHostSuccess;
  }
  HostStatus GetConfigurationValue(std::uint8_t& value) override {
    return Answer("GetConfigurationValue", value, device_.configuration);
  }
  HostStatus GetInterfaceNumber(std::uint8_t& value) override {
    return Answer("GetInterfaceNumber", value, device_.interfaceNumber);
  }
  HostStatus GetDevice(std::uint32_t& value) override {
    return Answer("GetDevice", value, device_.handle);
  }

  HostStatus GetNumEndpoints(std::uint8_t& count) override {
    return Answer("GetNumEndpoints", count, static_cast<std::uint8_t>(Current().pipes.size()));
  }
  HostStatus GetPipeProperties(std::uint8_t pipe, PipeProperties& properties) override {
    if (const HostStatus status = Call("GetPipeProperties", Format(" %d", pipe))) {
      return status;
    }
    // Pipes count from 1, with 0 the control pipe: pipe 2 is pipes[1], whatever endpoint number
    // that entry carries.
    if (pipe == 0 || pipe > Current().pipes.size()) {
      return kStatusBadArgument;
    }
    properties = Current().pipes[pipe - 1];
    return kHostSuccess;
  }
  HostStatus GetPipeStatus(std::uint8_t pipe) override {
    if (const HostStatus status = Call("GetPipeStatus", Format(" %d", pipe))) {
      return status;
    }
    return Usable(pipe);
  }

  HostStatus WritePipe(std::uint8_t pipe, std::span<const std::uint8_t> bytes) override {
    std::string args = Format(" %d", pipe);
    // The bytes become part of the entry: 1B 40 on pipe 1 is recorded as "WritePipe 1 1B 40".
    for (const std::uint8_t byte : bytes) {
      args += Format(" %02X", byte);
    }
    if (const HostStatus status = Call("WritePipe", args)) {
      return status;
    }
    if (const HostStatus status = Usable(pipe)) {
      return status;
    }
    device_.written.emplace_back(bytes.begin(), bytes.end());
    return kHostSuccess;
  }
  HostStatus ReadPipe(std::uint8_t pipe, std::span<std::uint8_t> buffer,
                      std::uint32_t& received) override {
    device_.readRoom.push_back(buffer.size());
    if (const HostStatus status = Call("ReadPipe", Format(" %d %zu", pipe, buffer.size()))) {
      return status;
    }
    if (const HostStatus status = Usable(pipe)) {
      return status;
    }
    received = 0;
    if (device_.replies.empty()) {
      return kHostSuccess;
    }
    const ReadCycle cycle = device_.replies.front();
    device_.replies.pop_front();
    if (cycle.status != kHostSuccess) {
      return cycle.status;
    }
    // A reply longer than the buffer is cut and its rest is lost: 32 bytes into room for 20 store
    // 20, and received is 20, or 32 with overReports.
    const std::size_t stored = std::min(buffer.size(), cycle.bytes.size());
    std::copy_n(cycle.bytes.begin(), stored, buffer.begin());
    received = static_cast<std::uint32_t>(device_.overReports ? cycle.bytes.size() : stored);
    return kHostSuccess;
  }

  HostStatus DrainPipe(std::uint8_t pipe, std::uint32_t& discarded) override {
    discarded = 0;
    if (const HostStatus status = Call("DrainPipe", Format(" %d", pipe))) {
      return status;
    }
    if (const HostStatus status = Usable(pipe)) {
      return status;
    }
    discarded = static_cast<std::uint32_t>(device_.stale.size());
    device_.stale.clear();
    return kHostSuccess;
  }

  HostStatus ControlRequest(std::uint8_t pipe, DeviceRequest& request) override {
    device_.requests.push_back(
        {request.bmRequestType, request.bRequest, request.wValue, request.wIndex, request.wLength});
    const std::vector<std::uint8_t>* answer = nullptr;
    std::string kind = "ControlRequest";
    const bool getDescriptor =
        request.bmRequestType == desc::kDeviceToHost && request.bRequest == desc::kGetDescriptor;
    if (getDescriptor && request.wValue == desc::kDevice << 8) {
      kind = "GetDeviceDescriptor";
      answer = &device_.deviceDescriptor;
    } else if (getDescriptor && request.wValue >> 8 == desc::kString) {
      kind = "GetStringDescriptor";
      // The high byte of wValue gave the descriptor type; the low byte is the string's index. The
      // language in wIndex plays no part in the choice.
      const auto found = device_.strings.find(static_cast<std::uint8_t>(request.wValue & 0xFF));
      answer = found == device_.strings.end() ? nullptr : &found->second;
    } else if (request.bmRequestType == desc::kClassInterfaceToHost &&
               request.bRequest == desc::kGetDeviceId) {
      kind = "GetDeviceId";
      // A wLength of 256 still gets the first answer; 257 gets longDeviceId if the device has one.
      answer = request.wLength > 256 && device_.longDeviceId ? &*device_.longDeviceId
                                                             : &device_.deviceId;
    }
    // Must follow the choice of kind, because faults and counts go by that name. A request that
    // matches no kind keeps "ControlRequest" and stalls below.
    if (const HostStatus status = Call(kind, Format(" %d %04X %04X %d", pipe, request.wValue,
                                                    request.wIndex, request.wLength))) {
      return status;
    }
    if (pipe != 0 || answer == nullptr || answer->empty()) {
      return kStatusNotResponding;  // the device stalls the request
    }
    const std::size_t size =
        std::min({answer->size(), request.data.size(), std::size_t{request.wLength}});
    std::copy_n(answer->begin(), size, request.data.begin());
    request.wLenDone = static_cast<std::uint32_t>(size);
    return kHostSuccess;
  }

 private:
  const AltSetting& Current() const {
    // Static because a reference to it is returned. A device without settings thus reads as
    // protocol 2 with no pipes.
    static const AltSetting none;
    return device_.current < device_.settings.size() ? device_.settings[device_.current] : none;
  }

  void Note(std::string_view entry) {
    host_.calls.push_back(Format("%zu ", index_) + std::string(entry));
  }

  // Records the call and gives the status a fault sets for it, or 0.
  HostStatus Call(const std::string& name, const std::string& args = {}) {
    Note(name + args);
    // A new name starts at 0, so its first call is number 1, as Fault::occurrence counts.
    // Arguments are not in the key: writes to two pipes share one count.
    const int number = ++device_.counts[name];
    for (const Fault& fault : device_.faults) {
      // The first matching fault in the list decides, so an entry with occurrence 0 hides later
      // ones for the same call.
      if (fault.call == name && (fault.occurrence == 0 || fault.occurrence == number)) {
        return fault.status;
      }
    }
    return kHostSuccess;
  }

  // T is deduced from both parameters, so the field and the output must have the same type. On a
  // fault the output is left untouched.
  template <typename T>
  HostStatus Answer(const std::string& name, T& out, T value) {
    if (const HostStatus status = Call(name)) {
      return status;
    }
    out = value;
    return kHostSuccess;
  }

  // Transfers need the interface open and a pipe of the current setting.
  HostStatus Usable(std::uint8_t pipe) const {
    if (!device_.open) {
      return kStatusNotOpen;
    }
    if (pipe == 0 || pipe > Current().pipes.size()) {
      return kStatusBadArgument;
    }
    return kHostSuccess;
  }

  ScriptedHost& host_;
  std::size_t index_;
  ScriptedDevice& device_;
};

// Starts before the first device: next_ is one more than the index of the current one, so
// CreateInterface needs a Next that returned true before it. With two devices the third Next sets
// 3 and returns false.
class ScriptedIterator : public UsbInterfaceIterator {
 public:
  explicit ScriptedIterator(ScriptedHost& host) : host_(host) {}

  bool Next() override {
    host_.calls.emplace_back("Next");
    ++next_;
    return next_ <= host_.devices.size();
  }
  HostStatus CreateInterface(std::unique_ptr<UsbInterface>& out) override {
    const std::size_t index = next_ - 1;
    // No device index leads this entry, so CallsOf does not take it for a call on the device.
    host_.calls.push_back(Format("CreateInterface %zu", index));
    const ScriptedDevice& device = host_.devices[index];
    if (device.createStatus != kHostSuccess) {
      return device.createStatus;
    }
    if (!device.createsNoInterface) {
      out = MakeInterface(host_, index);
    }
    return kHostSuccess;
  }

 private:
  ScriptedHost& host_;
  std::size_t next_ = 0;
};

}  // namespace

HostStatus ScriptedHost::MasterPort() {
  calls.emplace_back("MasterPort");
  return masterPortStatus;
}

bool ScriptedHost::MakeMatching() {
  calls.emplace_back("MakeMatching");
  return makesMatching;
}

HostStatus ScriptedHost::GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) {
  calls.emplace_back("GetMatchingServices");
  if (servicesStatus != kHostSuccess) {
    return servicesStatus;
  }
  out = std::make_unique<ScriptedIterator>(*this);
  return kHostSuccess;
}

std::vector<std::string> ScriptedHost::CallsOf(std::size_t index) const {
  // The space ends the number, so that device 1 does not collect the entries of device 10.
  const std::string prefix = Format("%zu ", index);
  std::vector<std::string> out;
  for (const std::string& call : calls) {
    if (call.starts_with(prefix)) {
      out.push_back(call.substr(prefix.size()));
    }
  }
  return out;
}

int ScriptedHost::Count(std::size_t index, std::string_view call) const {
  int count = 0;
  for (const std::string& entry : CallsOf(index)) {
    // The name must be the whole entry or be followed by a space, so counting "GetDevice" leaves
    // out "GetDeviceId 0 ...".
    if (entry == call || entry.starts_with(std::string(call) + " ")) {
      ++count;
    }
  }
  return count;
}

std::string Held(const ScriptedHost& host) {
  std::string held;
  for (std::size_t i = 0; i < host.devices.size(); ++i) {
    const ScriptedDevice& device = host.devices[i];
    // Releasing an object does not clear the flag, so an interface released while open is still
    // reported.
    if (device.open) {
      held += Format("device %zu open; ", i);
    }
    if (device.made != device.released) {
      held += Format("device %zu: %d made, %d released; ", i, device.made, device.released);
    }
  }
  return held;
}

std::unique_ptr<UsbInterface> MakeInterface(ScriptedHost& host, std::size_t index) {
  return std::make_unique<ScriptedInterface>(host, index);
}

PipeProperties BulkOut(std::uint8_t number) {
  return {.direction = kDirectionOut,
          .number = number,
          .transferType = kTransferBulk,
          .maxPacketSize = 64,
          .interval = 0};
}

PipeProperties BulkIn(std::uint8_t number) {
  return {.direction = kDirectionIn,
          .number = number,
          .transferType = kTransferBulk,
          .maxPacketSize = 64,
          .interval = 0};
}

PipeProperties InterruptIn(std::uint8_t number) {
  return {.direction = kDirectionIn,
          .number = number,
          .transferType = kTransferInterrupt,
          .maxPacketSize = 8,
          .interval = 10};
}

// The first byte counts the two header bytes as well: "Vk" gives 06 03 56 00 6B 00. It is a single
// byte, so the text may have at most 126 UTF-16 units.
std::vector<std::uint8_t> StringDescriptor(std::string_view utf8) {
  const std::string units = Utf8ToUtf16Le(utf8).value();
  std::vector<std::uint8_t> out(2 + units.size());
  out[0] = static_cast<std::uint8_t>(out.size());
  out[1] = 3;
  std::copy(units.begin(), units.end(), out.begin() + 2);
  return out;
}

// The length goes high byte first and includes its own two bytes: 7 characters give 00 09, 300
// give 01 2E.
std::vector<std::uint8_t> DeviceId(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() + 2);
  out[0] = static_cast<std::uint8_t>(out.size() >> 8);
  out[1] = static_cast<std::uint8_t>(out.size() & 0xFF);
  std::copy(text.begin(), text.end(), out.begin() + 2);
  return out;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (const int value : values) {
    out.push_back(static_cast<std::uint8_t>(value));
  }
  return out;
}

ScriptedDevice Printer(std::optional<std::string_view> manufacturer,
                       std::optional<std::string_view> product,
                       std::optional<std::string_view> serial) {
  ScriptedDevice device;
  device.settings = {{.protocol = 2, .pipes = {BulkOut(1), BulkIn(2)}}};
  // The three conditional entries are the string indexes and must agree with the keys filled in
  // below; 0 says that the device has no such string.
  device.deviceDescriptor = Bytes({18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x34, 0x12, 0x78, 0x56, 0x00,
                                   0x01, manufacturer ? 1 : 0, product ? 2 : 0, serial ? 3 : 0, 1});
  if (manufacturer) {
    device.strings[1] = StringDescriptor(*manufacturer);
  }
  if (product) {
    device.strings[2] = StringDescriptor(*product);
  }
  if (serial) {
    device.strings[3] = StringDescriptor(*serial);
  }
  // The same for any arguments, so a device with other strings still has this ID unless the test
  // replaces it.
  device.deviceId = DeviceId("MFG:Varnesk;CMD:ESC/P;MDL:LX-4170QDW;CLS:PRINTER;");
  return device;
}

}  // namespace lx4170::scripted
