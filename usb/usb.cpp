// SPDX-License-Identifier: MIT

#include "usb/usb.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/optional_text.h"
#include "platform/tick.h"
#include "platform/trace.h"
#include "usb/descriptors.h"
#include "usb/identity.h"
#include "usb/transport_commands.h"

namespace lx4170 {
namespace {

using usb_descriptor::kPrinterClass;
using usb_descriptor::kPrinterSubClass;
using usb_descriptor::kProtocolBidirectional;
using usb_descriptor::kProtocolUnidirectional;

// Alternate settings are numbered with 8 bits: a walk over them visits each at most once,
// even on a device that accepts every setting it is asked for.
constexpr int kMaxAlternateSettings = 256;
constexpr std::uint32_t kReadCycle = 100;
constexpr int kStepPause = 200;
constexpr int kFirstPause = 100;

// The status of an open for which the converter of `charset` is missing.
HostStatus ConverterMissing(std::string_view charset) {
  return charset == kMacRomanCharset ? kMacRomanConverterMissing : kUtf16ConverterMissing;
}

// The pause between the steps of a transaction and after each read cycle.
int sleep(std::int32_t n) {
  Pause(n);
  return 0;
}

// The transport's own transactions pause after each step but a failed open.
void PauseAfter(ExchangeStep step, UsbResult result) {
  if (step != ExchangeStep::kOpened || result == kUsbSuccess) {
    sleep(kStepPause);
  }
}

// Closes and releases the context's interface, if it holds one.
void close(USBIOContext& context) {
  if (context.intf) {
    context.intf->USBInterfaceClose();
    context.intf.reset();
  }
}

// Looks for a bidirectional alternate setting; failing that, the last unidirectional one
// found stays selected.
void ChooseAlternateSetting(UsbInterface& intf, std::uint8_t protocol) {
  if (intf.USBInterfaceOpen() == kHostSuccess) {
    std::uint8_t remembered = 0;
    for (int step = 0; protocol != kProtocolBidirectional && step < kMaxAlternateSettings; ++step) {
      std::uint8_t current = 0;
      if (intf.GetAlternateSetting(current) != kHostSuccess) {
        break;
      }
      const auto next = static_cast<std::uint8_t>(current + 1);
      if (intf.SetAlternateInterface(next) != kHostSuccess) {
        break;
      }
      std::uint8_t read = 0;
      if (intf.GetInterfaceProtocol(read) != kHostSuccess) {
        break;
      }
      protocol = read;
      if (protocol == kProtocolUnidirectional) {
        remembered = next;
      }
    }
    if (protocol != kProtocolBidirectional && remembered != 0) {
      intf.SetAlternateInterface(remembered);
    }
  }
  intf.USBInterfaceClose();
}

// True for an interface of the printer class and subclass, whose alternate setting is
// then chosen, unless that setting is IPP over USB. For a printer interface `openStatus` takes the
// final protocol query's.
bool IsPrinterInterface(UsbInterface& intf, HostStatus& openStatus) {
  std::uint8_t interfaceClass = 0;
  std::uint8_t subClass = 0;
  std::uint8_t protocol = 0;
  HostStatus status = intf.GetInterfaceClass(interfaceClass);
  Tracef("open  GetInterfaceClass = 0x%X = %d\n", Hex(status), status);
  if (status == kHostSuccess) {
    status = intf.GetInterfaceSubClass(subClass);
  }
  Tracef("open  GetInterfaceSubClass = 0x%X = %d\n", Hex(status), status);
  if (status == kHostSuccess) {
    status = intf.GetInterfaceProtocol(protocol);
  }
  Tracef("class %d subclass %d protocol %d\n", interfaceClass, subClass, protocol);
  if (status != kHostSuccess || interfaceClass != kPrinterClass || subClass != kPrinterSubClass) {
    return false;
  }
  if (protocol != kProtocolBidirectional) {
    ChooseAlternateSetting(intf, protocol);
  }
  openStatus = intf.GetInterfaceProtocol(protocol);
  Tracef("GetInterfaceProtocol = 0x%X = %d\n", Hex(openStatus), openStatus);
  Tracef("\tprotocol %d\n", protocol);
  // IPP over USB belongs to an IPP-over-USB daemon and driverless printing: a printer
  // with it has its command set on another interface.
  return protocol != usb_descriptor::kProtocolIppOverUsb;
}

// Whether the candidate is the device at the context's location, when one is set.
bool AtLocation(UsbInterface& candidate, const USBIOContext& context) {
  if (!context.location) {
    return true;
  }
  std::string location;
  const HostStatus status = candidate.GetLocation(location);
  if (TraceListens()) {
    Tracef("open  GetLocation = 0x%X = %d, %s\n", Hex(status), status,
           EscapeControls(location).c_str());
  }
  return status == kHostSuccess && location == *context.location;
}

// A printer whose strings, as the kernel read them, already fail the compare is passed
// over without a request: the identity procedure would read the same strings and fail
// the same way. Without the kernel's strings the procedure decides.
bool RuledOutByKernel(UsbInterface& candidate, const USBIOContext& context) {
  KernelStrings strings;
  if (candidate.GetKernelStrings(strings) != kHostSuccess ||
      !RuledOutByKernelStrings(context, strings)) {
    return false;
  }
  Trace("open  GetKernelStrings: the kernel's strings do not match, passed over\n");
  return true;
}

// Takes candidates in the host's order and offers each printer interface at the
// context's location whose identity matches the targets to `take`, which keeps it in
// the context (ending the search) or lets it go. Returns the open status.
template <typename Take>
HostStatus Search(UsbInterfaceIterator& iterator, USBIOContext& context, HostStatus openStatus,
                  Take take, std::vector<std::string>& unidentified) {
  while (iterator.Next()) {
    std::unique_ptr<UsbInterface> candidate;
    openStatus = iterator.CreateInterface(candidate);
    Tracef("open  IOCreatePlugInInterfaceForService = 0x%X = %d\n", Hex(openStatus), openStatus);
    if (openStatus != kHostSuccess) {
      continue;
    }
    Trace("open QueryInterface");
    if (candidate && AtLocation(*candidate, context) &&
        IsPrinterInterface(*candidate, openStatus) && !RuledOutByKernel(*candidate, context)) {
      FoundIdentity found = ReadIdentity(*candidate);
      // A busy printer may stall a request or let it time out once: it is asked again
      // before it is passed over for want of a value.
      if (IdentityIncomplete(context, found)) {
        Tracef("open identity request failed = 0x%X = %d, asked again\n", Hex(*found.failed),
               *found.failed);
        found = ReadIdentity(*candidate);
        if (IdentityIncomplete(context, found)) {
          std::string location;
          candidate->GetLocation(location);
          unidentified.push_back(std::move(location));
        }
      }
      if (MatchesTargets(context, found) && take(candidate, found, openStatus)) {
        return openStatus;
      }
    }
    Trace("not open USBInterfaceOpen\n");
  }
  return openStatus;
}

// The search through the host; returns the open status of the last call that sets it.
// `hostStatus` gets the status of the master port or the iterator, which the candidates
// do not change.
// `unidentified` gets the location of each printer interface whose identity could not be
// read, twice.
template <typename Take>
HostStatus SearchHost(UsbHost& host, USBIOContext& context, Take take, HostStatus& hostStatus,
                      std::vector<std::string>& unidentified) {
  HostStatus openStatus = host.MasterPort();
  Tracef("open IOMasterPort = 0x%X = %d\n", Hex(openStatus), openStatus);
  if (openStatus == kHostSuccess) {
    if (!host.MakeMatching()) {
      Trace("USBMatchi Error");
    } else {
      std::unique_ptr<UsbInterfaceIterator> iterator;
      openStatus = host.GetMatchingServices(iterator);
      Tracef("open  IOServiceGetMatchingServices = 0x%X = %d\n", Hex(openStatus), openStatus);
      if (openStatus == kHostSuccess && iterator) {
        hostStatus = kHostSuccess;
        return Search(*iterator, context, openStatus, take, unidentified);
      }
    }
  }
  hostStatus = openStatus;
  return openStatus;
}

std::optional<std::string> FoundText(const FoundValue& value) {
  return value.present ? value.text : std::nullopt;
}

// Opens the accepted interface and finds its bulk pipes.
UsbResult OpenPipes(USBIOContext& context) {
  UsbInterface& intf = *context.intf;
  HostStatus status = intf.USBInterfaceOpen();
  Tracef("open_pipes USBInterfaceOpen = 0x%X = %d\n", Hex(status), status);
  const bool opened = status == kHostSuccess;
  std::uint8_t count = 0;
  if (opened) {
    status = intf.GetNumEndpoints(count);
    Tracef("open_pipes GetNumEndpoints = 0x%X = %d\n", Hex(status), status);
  }
  for (int pipe = 1; status == kHostSuccess && pipe <= count; ++pipe) {
    const auto ref = static_cast<std::uint8_t>(pipe);
    PipeProperties properties;
    status = intf.GetPipeProperties(ref, properties);
    Tracef("open_pipes GetPipeProperties = 0x%X = %d\n", Hex(status), status);
    if (status != kHostSuccess) {
      break;
    }
    if (properties.transferType == kTransferBulk) {
      if (properties.direction == kDirectionIn) {
        context.inPipe = ref;
        Tracef("Bulk In %d: dir=%d\n", pipe, kDirectionIn);
      } else if (properties.direction == kDirectionOut) {
        context.outPipe = ref;
        Tracef("Bulk Out %d: dir=%d\n", pipe, kDirectionOut);
      }
    }
    Tracef("pipe %d: dir=%d, num=%d, tt=%d, maxPacketSize=%d, interval=%d numPipes=%d\n", pipe,
           properties.direction, properties.number, properties.transferType,
           properties.maxPacketSize, properties.interval, count);
  }
  if (status != kHostSuccess) {
    context.osError = Hex(status);
    Tracef("Can't open USB printer, err = 0x%X = %d\n", Hex(status), status);
    // The caller never closes a failed open: give the printer back here.
    if (opened) {
      intf.USBInterfaceClose();
    }
    context.intf.reset();
    return kUsbOpenFailed;
  }
  return kUsbSuccess;
}

}  // namespace

CUsb::CUsb(UsbHost& host, ConverterCheck missingConverter)
    : host_(host), missing_converter_(missingConverter) {}

CUsb::~CUsb() = default;

UsbResult CUsb::UsbOpen(USBIOContext& context, std::optional<std::string_view> manufacturer,
                        std::optional<std::string_view> product,
                        std::optional<std::string_view> serial) {
  context.manufacturer = manufacturer;
  context.product = product;
  context.serial = serial;
  context.device = 0;
  suspect_ = false;
  clean_ = true;
  context.intf.reset();
  context.outPipe = 0;
  context.inPipe = 0;

  // Without the converters no identity compares equal: say which one is missing rather
  // than that there is no printer.
  if (const std::string_view missing = missing_converter_(); !missing.empty()) {
    const HostStatus status = ConverterMissing(missing);
    Tracef("open text converter %.*s missing\n", static_cast<int>(missing.size()), missing.data());
    context.osError = Hex(status);
    Tracef("Can't open USB printer, err = 0x%X = %d\n", Hex(status), status);
    return kUsbOpenFailed;
  }

  if (StopRequested()) {
    Trace("open stopped\n");
    context.osError = Hex(host_error::kInterrupted);
    return kUsbOpenFailed;
  }

  context.location = View(location_);
  recorded_.reset();
  HostStatus hostStatus = kHostSuccess;
  std::vector<std::string> unidentified;
  const HostStatus openStatus = SearchHost(
      host_, context,
      [this, &context](std::unique_ptr<UsbInterface>& candidate, const FoundIdentity& found,
                       HostStatus& status) {
        candidate->Accept();
        status = candidate->GetDevice(context.device);
        Trace("open GetDevice\n");
        RecordKey(*candidate, found);
        context.intf = std::move(candidate);
        Trace("open USBInterfaceOpen\n");
        return true;
      },
      hostStatus, unidentified);
  Tracef("open_pipes open = 0x%X = %d\n", Hex(openStatus), openStatus);

  if (openStatus != kHostSuccess) {
    context.osError = Hex(openStatus);
    Tracef("Can't open USB printer, err = 0x%X = %d\n", Hex(openStatus), openStatus);
    context.intf.reset();  // an accepted interface whose device could not be had
    return kUsbOpenFailed;
  }
  if (!context.intf) {
    context.osError = 0;
    Tracef("Can't open USB printer, err = 0x%X = %d\n", Hex(openStatus), openStatus);
    return kUsbNoPrinter;
  }
  if (recorded_) {
    recorded_->device = context.device;
  }
  device_ = context.device;
  const UsbResult result = OpenPipes(context);
  if (result != kUsbSuccess) {
    return result;
  }
  // A reply that came after an earlier exchange gave up waiting is queued on the IN
  // pipe, or still on its way; taken for the answer to this exchange's command, it
  // would show another setting's value.
  if (context.inPipe != 0) {
    Resynchronize(context);
  }
  UsbWrite(context, kOpeningCommand1);
  UsbWrite(context, kOpeningCommand2);
  return kUsbSuccess;
}

void CUsb::RecordKey(UsbInterface& accepted, const FoundIdentity& found) {
  if (!record_.folder() || !host_.DevicesShared()) {
    return;
  }
  RecordedDevice device;
  if (accepted.GetLocation(device.location) == kHostSuccess && !device.location.empty()) {
    device.serial = FoundText(found.serial).value_or("");
    recorded_ = std::move(device);
  }
}

ReplyDebt CUsb::LoadDebt(std::uint32_t device) {
  if (recorded_) {
    if (const std::optional<ReplyDebt> debt = record_.Load(*recorded_)) {
      if (*debt != ReplyDebt{}) {
        Tracef("open_pipes recorded owed %u, unsure %d\n", debt->owed, debt->unsure ? 1 : 0);
      }
      debts_[device] = *debt;
      return *debt;
    }
  }
  const auto entry = debts_.find(device);
  return entry != debts_.end() ? entry->second : ReplyDebt{};
}

void CUsb::StoreDebt(std::uint32_t device, ReplyDebt debt) {
  const auto entry = debts_.find(device);
  const ReplyDebt before = entry != debts_.end() ? entry->second : ReplyDebt{};
  if (debt == ReplyDebt{}) {
    if (entry != debts_.end()) {
      debts_.erase(entry);
    }
  } else {
    debts_[device] = debt;
  }
  if (recorded_ && debt != before && !record_.Store(*recorded_, debt)) {
    Trace("open_pipes the record of owed replies cannot be written\n");
  }
}

// Bytes a device owes are asked away with the printer class's SOFT_RESET. A printer that
// takes it should have flushed its buffers, but some still send what they held: from
// then on the device is unsure until a value is confirmed. One that refuses it keeps its
// replies and may send them at any time; they stay owed, counted exactly. Then what is
// already queued on the IN pipe is dropped (a reply that came after an earlier exchange,
// of this process or another, or another program's, stopped waiting); queued bytes are
// the oldest, so they pay off what is owed first, and the rest are stray.
void CUsb::Resynchronize(USBIOContext& context) {
  UsbInterface& intf = *context.intf;
  ReplyDebt debt = LoadDebt(context.device);
  suspect_ = debt.owed > 0 || debt.unsure;
  clean_ = debt.owed == 0;
  if (debt.owed > 0) {
    std::uint8_t number = 0;
    HostStatus status = intf.GetInterfaceNumber(number);
    if (status == kHostSuccess) {
      DeviceRequest request;
      request.bmRequestType = usb_descriptor::kClassHostToInterface;
      request.bRequest = usb_descriptor::kSoftReset;
      request.wIndex = number;
      status = intf.ControlRequest(0, request);
    }
    Tracef("open_pipes SOFT_RESET = 0x%X = %d, owed %u\n", Hex(status), status, debt.owed);
    if (status == kHostSuccess) {
      debt = {.owed = 0, .unsure = true};
    }
  }
  std::uint32_t discarded = 0;
  const HostStatus drained = intf.DrainPipe(context.inPipe, discarded);
  if (drained != kHostSuccess || discarded != 0) {
    Tracef("open_pipes DrainPipe = 0x%X = %d, discarded %u\n", Hex(drained), drained, discarded);
  }
  if (discarded > 0) {
    const std::uint32_t paid = std::min(debt.owed, discarded);
    debt.owed -= paid;
    suspect_ = true;
    clean_ = false;
    Tracef("open_pipes owed %u\n", debt.owed);
    if (discarded > paid) {
      // Stray bytes: more of what they belong to may still be on its way.
      debt.unsure = true;
      ++strays_;
    }
  }
  StoreDebt(context.device, debt);
}

void CUsb::Confirmed() {
  const auto entry = debts_.find(device_);
  if (entry != debts_.end() && entry->second.unsure) {
    StoreDebt(device_, {.owed = entry->second.owed, .unsure = false});
  }
  suspect_ = false;
}

UsbResult CUsb::UsbWrite(USBIOContext& context, std::span<const std::uint8_t> bytes) {
  Trace("WriteStart\n");
  if (!context.intf) {
    context.osError = 0;
    return kUsbWriteFailed;
  }
  if (StopRequested()) {
    Trace("WriteStopped\n");
    context.osError = Hex(host_error::kInterrupted);
    return kUsbWriteFailed;
  }
  HostStatus status = context.intf->GetPipeStatus(context.outPipe);
  if (status != kHostSuccess) {
    Tracef("OutPipe %08x\n", Hex(status));
  } else {
    status = context.intf->WritePipe(context.outPipe, bytes);
    if (status != kHostSuccess) {
      Tracef("WritePipe failed err = 0x%X = %d\n", Hex(status), status);
    }
  }
  if (status != kHostSuccess) {
    context.osError = Hex(status);
    return kUsbWriteFailed;
  }
  if (TraceListens()) {
    std::string text = "SendCommand";
    for (const std::uint8_t byte : bytes) {
      text +=
          Format("[%X]", static_cast<unsigned>(static_cast<int>(static_cast<std::int8_t>(byte))));
    }
    text += '\n';
    Trace(text);
  }
  return kUsbSuccess;
}

UsbResult CUsb::UsbRead(USBIOContext& context, std::span<std::uint8_t> buffer,
                        std::uint32_t& length, std::uint32_t budget) {
  const auto wanted = static_cast<std::uint32_t>(std::min<std::size_t>(length, buffer.size()));
  Tracef("ReceiveStart %d\n", static_cast<int>(wanted));
  // The printer answers in order: bytes it owes from earlier reads come before this reply.
  const auto entry = debts_.find(context.device);
  const ReplyDebt debt = entry != debts_.end() ? entry->second : ReplyDebt{};
  const std::uint32_t owed = wanted > 0 ? debt.owed : 0;
  std::vector<std::uint8_t> incoming(std::size_t{owed} + wanted);
  std::uint32_t remaining = owed + wanted;
  std::uint64_t elapsed = 0;
  HostStatus status = kHostSuccess;
  bool stopped = false;
  while (remaining > 0 && context.intf) {
    if (StopRequested()) {
      Trace("ReceiveStopped\n");
      stopped = true;
      break;
    }
    status = context.intf->GetPipeStatus(context.inPipe);
    if (status != kHostSuccess) {
      Tracef("inPipe %08x\n", Hex(status));
      break;
    }
    std::uint32_t received = 0;
    status = context.intf->ReadPipe(
        context.inPipe, std::span(incoming).subspan(incoming.size() - remaining, remaining),
        received);
    if (status != kHostSuccess) {
      Tracef("ReadPipe failed err = 0x%X = %d\n", Hex(status), status);
      break;
    }
    sleep(static_cast<std::int32_t>(kReadCycle));
    elapsed += kReadCycle;
    // A reply longer than the room left is cut to it.
    remaining -= std::min(received, remaining);
    if (elapsed > budget) {
      break;
    }
  }
  const std::uint32_t arrived = owed + wanted - remaining;
  const std::uint32_t dropped = std::min(arrived, owed);
  if (owed > 0) {
    Tracef("ReceiveOwed %u, discarded %u\n", owed, dropped);
  }
  // Unless the read succeeds, which of these bytes answer this command cannot be told.
  length = arrived - dropped;
  std::copy_n(incoming.begin() + dropped, length, buffer.begin());
  if (TraceListens()) {
    std::string text = Format("ReceiveData %d\n", static_cast<int>(length));
    for (const std::uint8_t byte : buffer.first(length)) {
      text += Format("[%d]", static_cast<int>(static_cast<std::int8_t>(byte)));
    }
    text += '\n';
    Trace(text);
  }
  if (dropped > 0) {
    // Bytes taken for the owed ones may have been anything: this value is suspect.
    suspect_ = true;
    clean_ = false;
  }
  // What is missing may still come, ahead of the replies to later commands.
  if (remaining == 0) {
    ReplyDebt after{.owed = 0, .unsure = debt.unsure};
    if (wanted > 0 && context.intf) {
      // Bytes right behind the reply: it, or a reply before it, answered another request
      // (another program's, or one given up on), and the answer to this one came after.
      std::uint32_t extra = 0;
      const HostStatus drained = context.intf->DrainPipe(context.inPipe, extra);
      if (drained != kHostSuccess || extra != 0) {
        Tracef("ReceiveAfter DrainPipe = 0x%X = %d, discarded %u\n", Hex(drained), drained, extra);
      }
      if (extra > 0) {
        suspect_ = true;
        clean_ = false;
        ++strays_;
        after.unsure = true;
      }
    }
    StoreDebt(context.device, after);
  } else if (wanted > 0) {
    StoreDebt(context.device, {.owed = remaining, .unsure = debt.unsure});
    Tracef("ReceiveOwed now %u\n", remaining);
  }
  if (status != kHostSuccess) {
    context.osError = Hex(status);
    return kUsbReadFailed;
  }
  if (remaining == 0) {
    return kUsbSuccess;
  }
  context.osError = stopped ? Hex(host_error::kInterrupted) : 0;
  return kUsbReadFailed;
}

UsbResult CUsb::UsbClose(USBIOContext& context) {
  close(context);
  return kUsbSuccess;
}

UsbResult CUsb::Exchange(USBIOContext& context, std::optional<std::string_view> manufacturer,
                         std::optional<std::string_view> product,
                         std::optional<std::string_view> serial, const ExchangeCommands& commands,
                         std::span<std::uint8_t> reply, const ExchangeObserver& after) {
  UsbResult result = UsbOpen(context, manufacturer, product, serial);
  after(ExchangeStep::kOpened, result);
  if (result != kUsbSuccess) {
    return result;
  }
  if (commands.first) {
    result = UsbWrite(context, *commands.first) == kUsbSuccess ? kUsbSuccess : kUsbFirstWriteFailed;
    after(ExchangeStep::kFirstWritten, result);
  }
  if (result == kUsbSuccess && commands.command) {
    result = UsbWrite(context, *commands.command) == kUsbSuccess ? kUsbSuccess
                                                                 : commands.commandWriteFailed;
    after(ExchangeStep::kCommandWritten, result);
    if (result == kUsbSuccess) {
      std::uint32_t length = kPrinterReplySize;
      result = UsbRead(context, reply, length, kReadBudget);
      after(ExchangeStep::kRead, result);
    }
  }
  close(context);
  return result;
}

void CUsb::SetLocation(std::optional<std::string_view> location) {
  location_ = Copy(location);
}

PrinterSearch CUsb::FindPrinters(std::optional<std::string_view> manufacturer,
                                 std::optional<std::string_view> product,
                                 std::optional<std::string_view> serial) {
  USBIOContext context;
  context.manufacturer = manufacturer;
  context.product = product;
  context.serial = serial;
  context.location = View(location_);
  PrinterSearch search;
  if (const std::string_view missing = missing_converter_(); !missing.empty()) {
    search.status = ConverterMissing(missing);
    return search;
  }
  SearchHost(
      host_, context,
      [&search](std::unique_ptr<UsbInterface>& candidate, const FoundIdentity& found, HostStatus&) {
        FoundPrinter printer;
        candidate->GetDevice(printer.device);
        candidate->GetLocation(printer.location);
        const bool known = std::any_of(
            search.printers.begin(), search.printers.end(),
            [&printer](const FoundPrinter& other) { return other.device == printer.device; });
        if (!known) {
          printer.manufacturer = FoundText(found.manufacturer);
          printer.product = FoundText(found.product);
          printer.serial = FoundText(found.serial);
          printer.release = found.release;
          printer.deviceId = found.deviceId;
          search.printers.push_back(std::move(printer));
        }
        return false;
      },
      search.status, search.unidentified);
  return search;
}

void CUsb::SetDeviceInf(std::optional<std::string_view> manufacturer,
                        std::optional<std::string_view> product,
                        std::optional<std::string_view> serial) {
  mManufacturer = Copy(manufacturer);
  mProduct = Copy(product);
  mSerial = Copy(serial);
}

UsbResult CUsb::GetSettings(std::span<const std::uint8_t> command, std::span<std::uint8_t> reply) {
  USBIOContext context;
  sleep(kStepPause);
  const UsbResult result = Exchange(context, View(mManufacturer), View(mProduct), View(mSerial),
                                    {.first = std::nullopt, .command = command}, reply, PauseAfter);
  if (result != kUsbSuccess) {
    Record(result, context.osError);
  }
  sleep(kStepPause);
  return result;
}

UsbResult CUsb::GetStatus(std::span<std::uint8_t> reply) {
  return GetSettings(kStatusRequest, reply);
}

UsbResult CUsb::SetSettings(std::span<const std::uint8_t> command1,
                            std::optional<std::span<const std::uint8_t>> command2,
                            std::span<std::uint8_t> reply) {
  USBIOContext context;
  sleep(kFirstPause);
  const UsbResult result = Exchange(context, View(mManufacturer), View(mProduct), View(mSerial),
                                    {.first = command1, .command = command2}, reply, PauseAfter);
  if (result != kUsbSuccess) {
    Record(result, context.osError);
  }
  return result;
}

UsbResult CUsb::TestPrint(std::span<const std::uint8_t> command) {
  return SetSettings(command, std::nullopt, {});
}

}  // namespace lx4170
