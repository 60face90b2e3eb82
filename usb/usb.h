// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "usb/host.h"
#include "usb/reply_record.h"

namespace lx4170 {

struct FoundIdentity;

// Result code of the transport and of the exchanges built on it.
using UsbResult = std::uint32_t;
inline constexpr UsbResult kUsbSuccess = 0;
inline constexpr UsbResult kUsbNoPrinter = 1;           // no printer interface accepted
inline constexpr UsbResult kUsbOpenFailed = 2;          // a host call of the open failed
inline constexpr UsbResult kUsbReadFailed = 3;          // read failed or its budget ran out
inline constexpr UsbResult kUsbWriteFailed = 4;         // write failed
inline constexpr UsbResult kUsbCommandWriteFailed = 5;  // the command whose reply is read
inline constexpr UsbResult kUsbFirstWriteFailed = 6;    // the first command of a write exchange

// The statuses the transport gives an exchange's osError itself, beside the host's.
enum TransportStatus : HostStatus {
  // An open (code 2) fails because a text converter that the identity compare needs is
  // missing: without it no printer could ever match.
  kUtf16ConverterMissing = -1001,
  kMacRomanConverterMissing = -1002,
  // A read (code 3) whose replies could not be told from replies to other requests: no
  // two reads in a row agreed without stray bytes between them.
  kRepliesUndecided = -1003,
};

// Tells the charset of a missing text converter, or empty (MissingTextConverter).
using ConverterCheck = std::string_view (*)();

// Every reader passes this budget; each read cycle counts 100 against it.
inline constexpr std::uint32_t kReadBudget = 4000;

// The state of one USB connection, a local of one exchange.
struct USBIOContext {
  std::uint32_t device = 0;                      // the accepted interface's device
  std::unique_ptr<UsbInterface> intf;            // the accepted interface; null while none is held
  std::uint8_t outPipe = 0;                      // bulk OUT pipe reference; 0 while none is known
  std::uint8_t inPipe = 0;                       // bulk IN pipe reference; 0 while none is known
  std::optional<std::string_view> manufacturer;  // targets, borrowed for the exchange
  std::optional<std::string_view> product;
  std::optional<std::string_view> serial;
  // The one place the search looks, when set: only the device there is a candidate.
  std::optional<std::string_view> location;
  std::uint32_t osError = 0;  // host status of the last failure, or 0
};

// A printer interface whose identity satisfies the targets, as the search identifies
// it: from its string descriptors and, for what they do not give, its device ID. A
// value is absent when the device gave none, or none that converts to text.
struct FoundPrinter {
  std::string location;      // GetLocation; empty when the backend cannot tell
  std::uint32_t device = 0;  // GetDevice
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
  std::optional<std::string> serial;
  std::optional<std::uint16_t> release;  // bcdDevice, e.g. 0x0123 for release 1.23
  std::optional<std::string> deviceId;   // the IEEE 1284 device ID text
};

struct PrinterSearch {
  HostStatus status = kHostSuccess;  // of the host's master port or iterator
  std::vector<FoundPrinter> printers;
  // Where a printer interface did not say who it is: its identity requests failed twice
  // (GetLocation's text; empty when the backend cannot tell).
  std::vector<std::string> unidentified;
};

// The commands of one exchange (CUsb::Exchange).
struct ExchangeCommands {
  std::optional<std::span<const std::uint8_t>> first;    // written first; no reply is read
  std::optional<std::span<const std::uint8_t>> command;  // written next; its reply is read
  // The result of a write of `command` that fails.
  UsbResult commandWriteFailed = kUsbCommandWriteFailed;
};

// The steps of an exchange after which its caller acts (a pause, the progress bar).
enum class ExchangeStep { kOpened, kFirstWritten, kCommandWritten, kRead };
// Told each step taken, with its result.
using ExchangeObserver = std::function<void(ExchangeStep, UsbResult)>;

// The transport object: search and open, transfers, and complete transactions with
// their pauses. It keeps a target identity of its own, the last failure, and the reply
// bytes each printer still owes it.
class CUsb {
 public:
  // `missingConverter` stands in for the system's converters only in tests.
  explicit CUsb(UsbHost& host, ConverterCheck missingConverter = MissingTextConverter);
  ~CUsb();
  CUsb(const CUsb&) = delete;
  CUsb& operator=(const CUsb&) = delete;

  // Search, identity matching, opening and the two opening commands.
  UsbResult UsbOpen(USBIOContext& context, std::optional<std::string_view> manufacturer,
                    std::optional<std::string_view> product,
                    std::optional<std::string_view> serial);
  UsbResult UsbWrite(USBIOContext& context, std::span<const std::uint8_t> bytes);
  // `length`: in, the bytes wanted (buffer.size() at most); out, the bytes received.
  // Bytes the device still owes from earlier reads come first and are dropped; a read
  // that does not receive them and the whole reply fails.
  UsbResult UsbRead(USBIOContext& context, std::span<std::uint8_t> buffer, std::uint32_t& length,
                    std::uint32_t budget);
  UsbResult UsbClose(USBIOContext& context);
  // One exchange: opens the printer of the targets, writes the first command when there
  // is one, then the command and reads its reply when there is one, and closes. It stops
  // at the first failure: the open's result, kUsbFirstWriteFailed,
  // `commands.commandWriteFailed` or the read's; its osError stays in `context`, for the
  // caller to record.
  UsbResult Exchange(USBIOContext& context, std::optional<std::string_view> manufacturer,
                     std::optional<std::string_view> product,
                     std::optional<std::string_view> serial, const ExchangeCommands& commands,
                     std::span<std::uint8_t> reply, const ExchangeObserver& after);

  void SetDeviceInf(std::optional<std::string_view> manufacturer,
                    std::optional<std::string_view> product,
                    std::optional<std::string_view> serial);
  // Every later open considers only the device at `location` (GetLocation's text);
  // none: every device.
  void SetLocation(std::optional<std::string_view> location);
  const std::optional<std::string>& location() const { return location_; }

  // Every printer interface whose identity satisfies the targets, in the host's order,
  // each device once, found as the open finds its candidates (the same tests, the same
  // trace) but opening none of them. Honours the location set with SetLocation.
  PrinterSearch FindPrinters(std::optional<std::string_view> manufacturer,
                             std::optional<std::string_view> product,
                             std::optional<std::string_view> serial);

  // Direct transactions; each opens and closes its own connection.
  UsbResult GetSettings(std::span<const std::uint8_t> command, std::span<std::uint8_t> reply);
  UsbResult GetStatus(std::span<std::uint8_t> reply);
  // `command2` absent: open, write command 1, close. `reply` is empty when there is no
  // command 2.
  UsbResult SetSettings(std::span<const std::uint8_t> command1,
                        std::optional<std::span<const std::uint8_t>> command2,
                        std::span<std::uint8_t> reply);
  UsbResult TestPrint(std::span<const std::uint8_t> command);

  std::uint32_t GetLastOSError() const { return mLastOSError; }
  UsbResult GetLastError() const { return mLastError; }
  // Stores a failed exchange's result and its context's osError; the settings
  // service records its own exchanges' failures through this.
  void Record(UsbResult result, std::uint32_t osError) {
    mLastError = result;
    mLastOSError = osError;
  }

  // Whether the reply of the exchange opened last may answer another request: the
  // printer owed bytes or may still send some, or stray bytes were found around it.
  // Such a value is to be confirmed before it is used.
  bool ExchangeSuspect() const { return suspect_; }
  // Whether that exchange met nothing out of step itself: no SOFT_RESET, no bytes
  // dropped before or found behind its reply. Only such a reply confirms another.
  bool ExchangeClean() const { return clean_; }
  // Counts the moments stray bytes were found: bytes beyond all that was owed, before a
  // command or right behind its reply. A value read before the count last changed may
  // have been another request's.
  std::uint64_t Strays() const { return strays_; }
  // The reply just read was confirmed by another that agreed with it: the printer
  // opened last is in step again (unless it still owes counted bytes).
  void Confirmed();
  // Where the debts are kept between processes (tests); none: in this process only.
  void SetRecordFolder(std::optional<std::filesystem::path> folder) {
    record_ = ReplyRecord(std::move(folder));
  }

 private:
  UsbHost& host_;
  ConverterCheck missing_converter_;
  std::optional<std::string> mManufacturer;
  std::optional<std::string> mProduct;
  std::optional<std::string> mSerial;
  std::optional<std::string> location_;
  UsbResult mLastError = 0;
  std::uint32_t mLastOSError = 0;
  // Notes the accepted device as the record knows it, where it keeps one.
  void RecordKey(UsbInterface& accepted, const FoundIdentity& found);
  ReplyDebt LoadDebt(std::uint32_t device);
  void StoreDebt(std::uint32_t device, ReplyDebt debt);
  void Resynchronize(USBIOContext& context);

  // What each device (by its handle, from GetDevice) may still send: the printer may
  // send it at any later moment, ahead of the replies to later commands.
  std::map<std::uint32_t, ReplyDebt> debts_;
  ReplyRecord record_;
  // The device opened last, as the record knows it; none where it keeps no record.
  std::optional<RecordedDevice> recorded_;
  std::uint32_t device_ = 0;  // the device opened last
  bool suspect_ = false;
  bool clean_ = true;
  std::uint64_t strays_ = 0;
};

}  // namespace lx4170
