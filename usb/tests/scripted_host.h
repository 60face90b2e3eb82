// SPDX-License-Identifier: MIT

#pragma once

// A scripted USB host for the transport's tests: each device's answers, the status of
// each call and the data it delivers are set per test case, and every call is recorded.
// It is a test double by nature: the failure of each single host call, at each point of
// the open, cannot be produced by a real device.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usb/host.h"

namespace lx4170::scripted {

// Statuses the double answers with (IOKit-style values and a libusb-style negative one).
inline constexpr HostStatus kStatusError = static_cast<HostStatus>(0xE00002BC);
inline constexpr HostStatus kStatusNotFound = static_cast<HostStatus>(0xE00002F0);
inline constexpr HostStatus kStatusNotOpen = static_cast<HostStatus>(0xE00002CD);
inline constexpr HostStatus kStatusBadArgument = static_cast<HostStatus>(0xE00002C2);
inline constexpr HostStatus kStatusNotResponding = static_cast<HostStatus>(0xE00002ED);
inline constexpr HostStatus kStatusAccess = -3;

struct AltSetting {
  std::uint8_t protocol = 2;
  std::vector<PipeProperties> pipes;
};

// The `occurrence`-th call (counted from 1 on this device) named `call` answers `status`;
// occurrence 0 makes every such call fail. Control requests are named by their kind:
// "GetDeviceDescriptor", "GetStringDescriptor", "GetDeviceId".
struct Fault {
  std::string call;
  int occurrence = 0;
  HostStatus status = kStatusError;
};

// One ReadPipe call's answer.
struct ReadCycle {
  HostStatus status = kHostSuccess;
  std::vector<std::uint8_t> bytes;
};

struct ScriptedDevice {
  // The candidate's interface as the iterator makes it.
  HostStatus createStatus = kHostSuccess;
  bool createsNoInterface = false;  // CreateInterface succeeds but gives no object
  std::uint8_t interfaceClass = 7;
  std::uint8_t interfaceSubClass = 1;
  std::vector<AltSetting> settings;
  std::uint8_t configuration = 1;
  std::uint8_t interfaceNumber = 0;
  std::uint32_t handle = 0x1234;

  // Control request answers, each as the device sends it (empty: the request stalls).
  std::vector<std::uint8_t> deviceDescriptor;
  std::map<std::uint8_t, std::vector<std::uint8_t>> strings;
  std::vector<std::uint8_t> deviceId;
  // The device ID answer of a second fetch (a request with wLength above 256), when it
  // differs from the first.
  std::optional<std::vector<std::uint8_t>> longDeviceId;

  std::vector<Fault> faults;
  std::deque<ReadCycle> replies;    // one per ReadPipe; when none is left, 0 bytes
  std::vector<std::uint8_t> stale;  // queued before the exchange; DrainPipe drops it
  bool overReports = false;         // ReadPipe reports a reply's full size even when cut

  // State, changed by the calls.
  std::uint8_t current = 0;
  bool open = false;
  int made = 0;  // interface objects made on this device
  int released = 0;
  bool openWhenReleased = false;
  std::map<std::string, int> counts;
  std::vector<std::vector<std::uint8_t>> written;
  std::vector<std::size_t> readRoom;  // buffer size of each ReadPipe
  struct Request {
    std::uint8_t bmRequestType, bRequest;
    std::uint16_t wValue, wIndex, wLength;
  };
  std::vector<Request> requests;
};

class ScriptedHost : public UsbHost {
 public:
  HostStatus masterPortStatus = kHostSuccess;
  bool makesMatching = true;
  HostStatus servicesStatus = kHostSuccess;
  std::deque<ScriptedDevice> devices;
  // Every call in order: host calls by name, interface calls as "<device> <call>[ args]".
  std::vector<std::string> calls;

  ScriptedDevice& Add(ScriptedDevice device) { return devices.emplace_back(std::move(device)); }

  HostStatus MasterPort() override;
  bool MakeMatching() override;
  HostStatus GetMatchingServices(std::unique_ptr<UsbInterfaceIterator>& out) override;

  // The calls made on device `index`, without the index.
  std::vector<std::string> CallsOf(std::size_t index) const;
  int Count(std::size_t index, std::string_view call) const;
};

// What a failed or finished exchange left held: "" when every interface object made was
// released and no interface is open, otherwise a description of what is held.
std::string Held(const ScriptedHost& host);

// An interface object on `device`, for tests that start from an open context.
std::unique_ptr<UsbInterface> MakeInterface(ScriptedHost& host, std::size_t index);

// Building blocks of a device.
PipeProperties BulkOut(std::uint8_t number);
PipeProperties BulkIn(std::uint8_t number);
PipeProperties InterruptIn(std::uint8_t number);
std::vector<std::uint8_t> StringDescriptor(std::string_view utf8);
std::vector<std::uint8_t> DeviceId(std::string_view text);  // the length prefix added
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values);

// A printer-class device with one bidirectional setting (bulk OUT 1, bulk IN 2), whose
// string descriptors (index 1, 2, 3) give each value that is present.
ScriptedDevice Printer(std::optional<std::string_view> manufacturer = "Varnesk",
                       std::optional<std::string_view> product = "LX-4170QDW",
                       std::optional<std::string_view> serial = "000000000001");

}  // namespace lx4170::scripted
