// SPDX-License-Identifier: MIT

#include "bench/host_calls.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/tick.h"
#include "usb/descriptors.h"
#include "usb/model.h"

namespace lx4170::bench {
namespace {

using usb_descriptor::kPrinterClass;
using usb_descriptor::kPrinterSubClass;
constexpr std::uint8_t kUnidirectional = usb_descriptor::kProtocolUnidirectional;
constexpr std::uint8_t kBidirectional = usb_descriptor::kProtocolBidirectional;
// Room for the first attempt at the device ID; IsTheModel asks again with a larger buffer when the
// ID's own length prefix exceeds it.
constexpr std::uint16_t kIdRoom = 256;
constexpr std::uint32_t kBudget = 4000;
constexpr std::uint32_t kCycle = 100;
constexpr std::array<std::uint8_t, 2> kOpening1{0x1B, 0x40};
constexpr std::array<std::uint8_t, 4> kOpening2{0x1B, 0x69, 0x61, 0x01};

// kAbsent is kept apart from kOther because only a missing string may be replaced by the value in
// the device ID; a string that differs settles the matter.
enum class Found { kAbsent, kSame, kOther };

std::span<const std::uint8_t> Received(const DeviceRequest& r) {
  // Limited to wLength because a span must not be cut longer than it is; the buffer has to hold at
  // least wLength bytes.
  return std::span<const std::uint8_t>(r.data).first(std::min<std::size_t>(r.wLenDone, r.wLength));
}

// A string descriptor compared with an ASCII text, as UTF-16LE code units.
Found StringIs(UsbInterface& intf, std::uint8_t index, std::string_view want) {
  if (index == 0) {
    return Found::kAbsent;
  }
  std::array<std::uint8_t, 256> buffer{};
  // The high byte of wValue is descriptor type 3, a string, and the low byte its index.
  DeviceRequest r{.bmRequestType = 0x80,
                  .bRequest = 6,
                  .wValue = static_cast<std::uint16_t>(0x0300 + index),
                  .wIndex = 0,
                  .wLength = 256,
                  .data = buffer};
  if (intf.ControlRequest(0, r) != 0 || r.wLenDone == 0) {
    return Found::kAbsent;
  }
  const auto got = Received(r);
  // The descriptor's own length counts, but no further than what arrived. With a length of 12
  // there are five characters after the two-byte header; if only 8 bytes came, there are three.
  const std::size_t units = got[0] >= 2 ? (std::min<std::size_t>(got[0], got.size()) - 2) / 2 : 0;
  // Comparing the lengths first keeps both the text and the received bytes in range in the loop
  // below.
  if (units != want.size()) {
    return Found::kOther;
  }
  for (std::size_t i = 0; i < units; ++i) {
    if (got[2 + 2 * i] != static_cast<std::uint8_t>(want[i]) || got[3 + 2 * i] != 0) {
      return Found::kOther;
    }
  }
  return Found::kSame;
}

// The value after `key` in a device ID compared with `want`.
Found IdValueIs(std::string_view id, std::string_view key, std::string_view want) {
  const std::size_t at = id.find(key);
  if (at == std::string_view::npos) {
    return Found::kAbsent;
  }
  std::size_t start = at + key.size();
  while (start < id.size() && id[start] == ' ') {
    ++start;
  }
  // Without a closing semicolon find returns npos and the value runs to the end. In "MFG:
  // Quillon;MDL:QP-20;" the key "MFG:" gives "Quillon", its leading space skipped.
  const std::size_t end = std::min(id.find(';', start), id.size());
  return id.substr(start, end - start) == want ? Found::kSame : Found::kOther;
}

// The identity requests of a printer-class candidate, compared with the model.
bool IsTheModel(UsbInterface& intf) {
  std::array<std::uint8_t, 18> descriptor{};
  DeviceRequest r{.bmRequestType = 0x80,
                  .bRequest = 6,
                  .wValue = 0x0100,
                  .wIndex = 0,
                  .wLength = 18,
                  .data = descriptor};
  if (intf.ControlRequest(0, r) != 0) {
    return false;
  }
  // A byte that did not arrive reads as 0, so a cut descriptor looks like one without that string.
  // Offsets 14, 15 and 16 hold the indices of manufacturer, product and serial number.
  const auto index = [&](std::size_t at) -> std::uint8_t {
    return at < r.wLenDone ? descriptor[at] : 0;
  };
  // The order of the requests is part of the baseline, which must make the same calls as the
  // service; that also holds for the serial number, whose result is dropped.
  Found product = StringIs(intf, index(15), model::kProduct);
  Found manufacturer = StringIs(intf, index(14), model::kManufacturer);
  StringIs(intf, index(16), {});  // the serial number: any value matches

  std::uint8_t configuration = 1;
  std::uint8_t number = 0;
  std::uint8_t alternate = 0;
  std::uint8_t protocol = 0;
  // Stops at the first call that fails. The device ID is then not requested and the strings alone
  // decide.
  const bool located =
      intf.GetConfigurationValue(configuration) == 0 && intf.GetInterfaceNumber(number) == 0 &&
      intf.GetAlternateSetting(alternate) == 0 && intf.GetInterfaceProtocol(protocol) == 0;
  if (located) {
    std::array<std::uint8_t, kIdRoom> buffer{};
    // The request takes the configuration counted from zero, and the interface number in the high
    // byte of wIndex with the alternate setting in the low one: configuration 1, interface 2,
    // alternate 1 gives wValue 0 and wIndex 0x0201.
    DeviceRequest id{.bmRequestType = 0xA1,
                     .bRequest = 0,
                     .wValue = static_cast<std::uint16_t>(configuration - 1),
                     .wIndex = static_cast<std::uint16_t>(number * 256 + alternate),
                     .wLength = kIdRoom,
                     .data = buffer};
    std::vector<std::uint8_t> large;
    bool have = intf.ControlRequest(0, id) == 0 && id.wLenDone > 1;
    // The big-endian length at the start of the ID, itself included. It reads through id.data, so
    // after the second request it sees the larger buffer. Needs two received bytes, hence the
    // tests for wLenDone > 1.
    const auto prefix = [&] { return static_cast<std::size_t>(id.data[0] << 8 | id.data[1]); };
    // A prefix of 0x01, 0x2C announces 300 bytes, so the whole ID is asked for again with that
    // length. If this second request fails, the first part is not used either.
    if (have && prefix() > kIdRoom) {
      large.resize(prefix());
      id.wLength = static_cast<std::uint16_t>(large.size());
      id.data = large;
      id.wLenDone = 0;
      have = intf.ControlRequest(0, id) == 0 && id.wLenDone > 1;
    }
    if (have) {
      const auto got = Received(id);
      // Neither a prefix larger than the answer nor bytes behind the announced end get into the
      // text.
      const std::size_t length = std::min(prefix(), got.size());
      const std::string_view text(reinterpret_cast<const char*>(got.data()) + 2,
                                  length >= 2 ? length - 2 : 0);
      if (manufacturer == Found::kAbsent) {
        manufacturer = IdValueIs(text, "MFG:", model::kManufacturer);
      }
      if (product == Found::kAbsent) {
        product = IdValueIs(text, "MDL:", model::kProduct);
      }
    }
  }
  return manufacturer == Found::kSame && product == Found::kSame;
}

// A bidirectional alternate setting when the current one is not.
void ChooseSetting(UsbInterface& intf, std::uint8_t protocol) {
  if (intf.USBInterfaceOpen() == 0) {
    std::uint8_t remembered = 0;
    // Tries one alternate setting after another until one is bidirectional or a call fails, as it
    // may past the last setting. The bound ends the walk even if the numbers wrap from 255 to 0.
    for (int step = 0; protocol != kBidirectional && step < 256; ++step) {
      std::uint8_t current = 0;
      std::uint8_t read = 0;
      const auto next = [&] { return static_cast<std::uint8_t>(current + 1); };
      if (intf.GetAlternateSetting(current) != 0 || intf.SetAlternateInterface(next()) != 0 ||
          intf.GetInterfaceProtocol(read) != 0) {
        break;
      }
      protocol = read;
      if (protocol == kUnidirectional) {
        // `current` was read before the switch, so next() is the setting that has just been
        // selected.
        remembered = next();
      }
    }
    // Nothing bidirectional was found, so the last unidirectional setting seen on the way is
    // selected again. Zero means that none was seen.
    if (protocol != kBidirectional && remembered != 0) {
      intf.SetAlternateInterface(remembered);
    }
  }
  intf.USBInterfaceClose();
}

std::unique_ptr<UsbInterface> FindPrinter(UsbHost& host) {
  if (host.MasterPort() != 0 || !host.MakeMatching()) {
    return nullptr;
  }
  std::unique_ptr<UsbInterfaceIterator> iterator;
  if (host.GetMatchingServices(iterator) != 0 || !iterator) {
    return nullptr;
  }
  while (iterator->Next()) {
    std::unique_ptr<UsbInterface> candidate;
    if (iterator->CreateInterface(candidate) != 0 || !candidate) {
      continue;
    }
    std::uint8_t interfaceClass = 0;
    std::uint8_t subClass = 0;
    std::uint8_t protocol = 0;
    if (candidate->GetInterfaceClass(interfaceClass) != 0 ||
        candidate->GetInterfaceSubClass(subClass) != 0 ||
        candidate->GetInterfaceProtocol(protocol) != 0 || interfaceClass != kPrinterClass ||
        subClass != kPrinterSubClass) {
      continue;
    }
    if (protocol != kBidirectional) {
      ChooseSetting(*candidate, protocol);
    }
    // ChooseSetting got the protocol by value, so this reads it from the interface anew.
    candidate->GetInterfaceProtocol(protocol);
    if (IsTheModel(*candidate)) {
      candidate->Accept();
      std::uint32_t device = 0;
      // A failure here ends the whole search, although the printer has been recognised; no further
      // candidate is tried.
      if (candidate->GetDevice(device) != 0) {
        return nullptr;
      }
      return candidate;
    }
  }
  return nullptr;
}

bool Write(UsbInterface& intf, std::uint8_t pipe, std::span<const std::uint8_t> bytes) {
  // The write is not attempted when the pipe's status is bad.
  return intf.GetPipeStatus(pipe) == 0 && intf.WritePipe(pipe, bytes) == 0;
}

}  // namespace

bool ReadWithHostCalls(UsbHost& host, std::span<const std::uint8_t> command,
                       std::array<std::uint8_t, 32>& reply) {
  const std::unique_ptr<UsbInterface> printer = FindPrinter(host);
  if (!printer) {
    return false;
  }
  std::uint8_t outPipe = 0;
  std::uint8_t inPipe = 0;
  std::uint8_t count = 0;
  HostStatus status = printer->USBInterfaceOpen();
  const bool opened = status == 0;
  if (opened) {
    status = printer->GetNumEndpoints(count);
  }
  // Pipes are numbered from 1. If several bulk pipes share a direction the last one is taken, and
  // a pipe that is not found stays 0.
  for (int pipe = 1; status == 0 && pipe <= count; ++pipe) {
    PipeProperties properties;
    status = printer->GetPipeProperties(static_cast<std::uint8_t>(pipe), properties);
    if (status == 0 && properties.transferType == kTransferBulk) {
      (properties.direction == kDirectionIn ? inPipe : outPipe) = static_cast<std::uint8_t>(pipe);
    }
  }
  if (status != 0) {
    if (opened) {
      printer->USBInterfaceClose();
    }
    return false;
  }
  if (inPipe != 0) {
    std::uint32_t discarded = 0;
    printer->DrainPipe(inPipe, discarded);  // a late reply of an earlier exchange
  }
  // The results of both opening writes are ignored; only the write of the command decides whether
  // a reply is awaited.
  Write(*printer, outPipe, kOpening1);
  Write(*printer, outPipe, kOpening2);

  std::uint32_t remaining = 0;
  if (Write(*printer, outPipe, command)) {
    remaining = static_cast<std::uint32_t>(reply.size());
    std::uint32_t elapsed = 0;
    while (remaining > 0) {
      std::uint32_t received = 0;
      // The part of the reply still empty: with 20 of 32 bytes missing, the next read goes to
      // offset 12.
      const auto room = std::span(reply).subspan(reply.size() - remaining);
      if (printer->GetPipeStatus(inPipe) != 0 || printer->ReadPipe(inPipe, room, received) != 0) {
        break;
      }
      // Follows each successful read, even the one that completes the reply, so a whole exchange
      // contains at least one pause.
      Pause(static_cast<int>(kCycle));
      elapsed += kCycle;
      remaining -= std::min(received, remaining);
      // Counts the nominal pauses, not the clock. After 40 cycles the sum equals the budget and
      // the loop goes on; the 41st ends it.
      if (elapsed > kBudget) {
        break;
      }
    }
  } else {
    // Any value but zero would do: it makes the final test report failure though no reply was
    // awaited.
    remaining = 1;
  }
  printer->USBInterfaceClose();
  return remaining == 0;
}

}  // namespace lx4170::bench
