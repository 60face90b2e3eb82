// SPDX-License-Identifier: MIT

#include "virtual/printer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "platform/text.h"
#include "settings/setting_table.h"
#include "usb/transport_commands.h"

namespace lx4170 {
namespace {

// Plays the printer's end of the two bulk pipes in memory. A table built at compile time holds the
// command patterns; Write collects bytes, Parse cuts them into commands by that table, and Execute
// acts on each one. Status and get commands queue a reply through Answer, which applies the
// configured reply faults, and Read later hands the queue out in order once the front reply's time
// has come. Set commands change the settings, in the printer's own state or through the store, and
// queue no reply.
constexpr std::size_t kReplySize = 32;
constexpr std::size_t kShortReplySize = 16;
constexpr std::size_t kValueByte = 30;
constexpr std::size_t kStatusTapeByte = 8;    // bit 0: no tape
constexpr std::size_t kStatusCoverByte = 9;   // bit 4: cover open
constexpr std::size_t kStatusWidthByte = 10;  // tape width in mm, 0 without tape
constexpr std::uint8_t kNoTapeBit = 0x01;
constexpr std::uint8_t kCoverOpenBit = 0x10;
constexpr std::uint8_t kTapeWidthMm = 12;

enum class Kind { kOpening, kStatus, kGet, kSet, kTestPrint };

// A pattern byte is a fixed value, or kAny for a value byte.
constexpr int kAny = -1;
// Bounds the pattern array. A longer command would index past it while kCommands is built, which
// fails the compile rather than the run.
constexpr std::size_t kLongestCommand = 6;

struct Command {
  std::array<int, kLongestCommand> bytes;
  std::size_t size;
  Kind kind;
  std::int8_t VirtualSettings::*setting;
};

// Lays out head, then `values` wildcards, then tail. Execute takes a set command's value from the
// last byte received, so a set pattern has to end in its value byte.
constexpr Command Pattern(std::span<const std::uint8_t> head, int values,
                          std::span<const std::uint8_t> tail, Kind kind,
                          std::int8_t VirtualSettings::*setting = nullptr) {
  Command command{{}, 0, kind, setting};
  for (const std::uint8_t byte : head) {
    command.bytes[command.size++] = byte;
  }
  for (int i = 0; i < values; ++i) {
    command.bytes[command.size++] = kAny;
  }
  for (const std::uint8_t byte : tail) {
    command.bytes[command.size++] = byte;
  }
  return command;
}

constexpr Command Pattern(const CommandShape& shape, Kind kind,
                          std::int8_t VirtualSettings::*setting = nullptr) {
  return Pattern(shape.head, shape.values, shape.tail, kind, setting);
}

// Fields and table rows are paired by position below. This compares the counts alone; the order
// has to be kept in step by hand.
static_assert(kVirtualSettingFields.size() == kSettingTable.size());

// Sizes kCommands exactly. A spare entry would keep size 0, which Compare reports as a whole match
// of anything, and Parse would then loop without advancing.
constexpr std::size_t kTestPrintCount = static_cast<std::size_t>(
    std::count_if(kSettingTable.begin(), kSettingTable.end(),
                  [](const SettingRow& row) { return row.testPrint.has_value(); }));

// The printer's command grammar: the transport's own commands and each setting's get,
// set and test-print command. No command is a prefix of another.
constexpr auto kCommands = [] {
  std::array<Command, 3 + 2 * kSettingTable.size() + kTestPrintCount> commands{};
  std::size_t next = 0;
  commands[next++] = Pattern(kOpeningCommand1, 0, {}, Kind::kOpening);
  commands[next++] = Pattern(kOpeningCommand2, 0, {}, Kind::kOpening);
  commands[next++] = Pattern(kStatusRequest, 0, {}, Kind::kStatus);
  for (std::size_t slot = 0; slot < kSettingTable.size(); ++slot) {
    const SettingRow& row = kSettingTable[slot];
    commands[next++] = Pattern(row.get, Kind::kGet, kVirtualSettingFields[slot]);
    commands[next++] = Pattern(row.set, Kind::kSet, kVirtualSettingFields[slot]);
    if (row.testPrint) {
      commands[next++] = Pattern(row.testPrint->command, Kind::kTestPrint);
    }
  }
  return commands;
}();

// How far `bytes` agrees with `command`: the whole command, a beginning of it, or not.
enum class Match { kWhole, kPrefix, kNo };

// Compares just the bytes both sides have. With a three-byte command, two agreeing bytes give
// kPrefix, and three or more give kWhole whatever follows them.
Match Compare(const Command& command, std::span<const std::uint8_t> bytes) {
  const std::size_t n = std::min(bytes.size(), command.size);
  for (std::size_t i = 0; i < n; ++i) {
    if (command.bytes[i] != kAny && command.bytes[i] != bytes[i]) {
      return Match::kNo;
    }
  }
  return n == command.size ? Match::kWhole : Match::kPrefix;
}

// Two upper-case hex digits per byte: "out" with the bytes 0x1B 0x40 gives "out 1B 40".
std::string WireLine(std::string_view direction, std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line(direction);
  for (const std::uint8_t byte : bytes) {
    line += ' ';
    line += kHex[byte >> 4];
    line += kHex[byte & 0x0F];
  }
  return line;
}

// `text` in Mac Roman; a character that has no Mac Roman form becomes "?".
std::string ToMacRoman(std::string_view utf8) {
  // When converting the text as a whole fails, the fallback keeps the ASCII characters and writes
  // one "?" for each other character. Continuation bytes (10xxxxxx) are passed over, so the two
  // bytes C3 A9 give a single "?".
  if (auto converted = Utf8ToMacRoman(utf8)) {
    return *std::move(converted);
  }
  std::string out;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if ((byte & 0xC0) != 0x80) {
      out += '?';  // first byte of a multi-byte sequence
    }
  }
  return out;
}

}  // namespace

// The log is borrowed and may be null; otherwise it must outlive the printer.
VirtualPrinter::VirtualPrinter(PrinterState state, WireLog* wire_log)
    : state_(std::move(state)), wire_log_(wire_log) {}

void VirtualPrinter::OnSettingsChanged(std::function<void(const PrinterState&)> callback) {
  on_settings_changed_ = std::move(callback);
}

void VirtualPrinter::StoreChangesIn(Store store) {
  store_ = std::move(store);
}

void VirtualPrinter::Write(std::span<const std::uint8_t> bytes, Clock::time_point now) {
  if (wire_log_ != nullptr) {
    wire_log_->Line(WireLine("out", bytes));
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  Parse(now);
}

void VirtualPrinter::Parse(Clock::time_point now) {
  std::size_t start = 0;
  while (start < pending_.size()) {
    // This span points into pending_, which must stay untouched until the erase after the loop.
    // The store and the settings callback run inside Execute, so neither may call Write or
    // SoftReset on this printer.
    const std::span<const std::uint8_t> rest(pending_.data() + start, pending_.size() - start);
    std::optional<std::size_t> whole;
    bool prefix = false;
    for (std::size_t i = 0; i < kCommands.size() && !whole; ++i) {
      const Match match = Compare(kCommands[i], rest);
      if (match == Match::kWhole) {
        whole = i;
      }
      prefix = prefix || match == Match::kPrefix;
    }
    // A whole match is tested before a prefix, so a complete command runs at once and doesn't wait
    // for more bytes.
    if (whole) {
      const std::size_t size = kCommands[*whole].size;
      Execute(*whole, rest.first(size), now);
      start += size;
    } else if (prefix) {
      break;  // the rest of this command comes with a later transfer
    } else {
      ++skipped_bytes_;  // not the start of a command: resynchronise on the next byte
      ++start;
    }
  }
  // Drops what was consumed or skipped in one go; after a break, the incomplete command moves to
  // the front for the next Write.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
}

void VirtualPrinter::Execute(std::size_t index, std::span<const std::uint8_t> bytes,
                             Clock::time_point now) {
  const Command& command = kCommands[index];
  commands_.emplace_back(bytes.begin(), bytes.end());
  switch (command.kind) {
    case Kind::kOpening:
      break;
    case Kind::kStatus:
      Answer(StatusReply(), now);
      break;
    case Kind::kGet: {
      std::vector<std::uint8_t> reply(kReplySize, 0);
      // The signed setting travels as its two's complement byte: -1 is sent as 0xFF, and the set
      // command below turns 0xFF back into -1.
      reply[kValueByte] = static_cast<std::uint8_t>(state_.settings.*command.setting);
      Answer(std::move(reply), now);
      break;
    }
    case Kind::kSet: {
      const auto value = static_cast<std::int8_t>(bytes.back());
      bool changed = false;
      // The faults and the old value are those of the state the change is applied to.
      const Change change = [&](PrinterState& state) {
        std::int8_t& stored = state.settings.*command.setting;
        changed = !state.faults.ignore_set && stored != value;
        if (changed) {
          stored = value;
        }
        return changed;
      };
      if (!store_) {
        change(state_);
      } else if (std::optional<PrinterState> stored = store_(change)) {
        // Takes over the store's whole state, so other edits made there, faults included, arrive
        // too, even when this change altered nothing.
        state_ = *std::move(stored);
      } else {
        store_failed_ = true;
        // The change may have run before storing failed. Clearing the flag keeps the callback from
        // reporting a value that state_ doesn't hold.
        changed = false;
      }
      if (changed && on_settings_changed_) {
        on_settings_changed_(state_);
      }
      break;
    }
    case Kind::kTestPrint:
      test_prints_.emplace_back(bytes.begin(), bytes.end());
      break;
  }
}

std::vector<std::uint8_t> VirtualPrinter::StatusReply() const {
  std::vector<std::uint8_t> reply(kReplySize, 0);
  if (state_.status.no_tape) {
    reply[kStatusTapeByte] |= kNoTapeBit;
  } else {
    // The width is filled in only with tape present; without it the byte stays 0.
    reply[kStatusWidthByte] = kTapeWidthMm;
  }
  if (state_.status.cover_open) {
    reply[kStatusCoverByte] |= kCoverOpenBit;
  }
  return reply;
}

void VirtualPrinter::Answer(std::vector<std::uint8_t> reply, Clock::time_point now) {
  // Queues one extra status reply ahead of the real one, so the reader gets it first. It goes out
  // even when the fault below suppresses the real reply.
  if (state_.faults.left_reply && !left_reply_sent_) {
    left_reply_sent_ = true;
    replies_.push_back(Reply{StatusReply(), 0, now});
  }
  Clock::time_point ready = now;
  ReplyFault fault = state_.faults.reply;
  // The first answer takes the fault and later ones are normal. The flag is set by any answer
  // given while `reply_once` is on, even if no fault was chosen.
  if (state_.faults.reply_once) {
    fault = reply_fault_used_ ? ReplyFault::kNormal : fault;
    reply_fault_used_ = true;
  }
  switch (fault) {
    case ReplyFault::kNormal:
      break;
    case ReplyFault::kNone:
      return;
    case ReplyFault::kLate:
      ready += std::chrono::milliseconds(state_.faults.late_ms);
      break;
    case ReplyFault::kShort:
      // Cuts 32 bytes to 16: a get reply loses its value at byte 30, while the status bytes 8 to
      // 10 survive.
      reply.resize(kShortReplySize);
      break;
  }
  replies_.push_back(Reply{std::move(reply), 0, ready});
}

bool VirtualPrinter::SoftReset() {
  const SoftResetFault fault = state_.faults.soft_reset;
  if (wire_log_ != nullptr) {
    wire_log_->Line(fault == SoftResetFault::kRefuse ? "reset refused" : "reset");
  }
  // A refusal returns before anything is cleared, so a half-received command can still be
  // completed.
  if (fault == SoftResetFault::kRefuse) {
    return false;
  }
  if (fault == SoftResetFault::kFlush) {
    replies_.clear();
  }
  pending_.clear();
  return true;
}

std::optional<VirtualPrinter::Clock::time_point> VirtualPrinter::NextReplyTime() const {
  if (replies_.empty()) {
    return std::nullopt;
  }
  // Replies leave in queue order, so a late one at the front also holds back those behind it that
  // are already due. The time may lie in the past.
  return replies_.front().ready;
}

std::vector<std::uint8_t> VirtualPrinter::Read(std::size_t room, Clock::time_point now) {
  if (replies_.empty() || replies_.front().ready > now || room == 0) {
    return {};
  }
  Reply& reply = replies_.front();
  // A 32-byte reply read with room for 20 gives 20 bytes, then 12 on the next call, and is then
  // removed.
  const std::size_t count = std::min(room, reply.bytes.size() - reply.sent);
  const auto first = reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.sent);
  std::vector<std::uint8_t> out(first, first + static_cast<std::ptrdiff_t>(count));
  reply.sent += count;
  if (reply.sent == reply.bytes.size()) {
    // Ends the life of what `reply` refers to; the bytes were copied to `out` before this.
    replies_.pop_front();
  }
  if (wire_log_ != nullptr) {
    wire_log_->Line(WireLine("in", out));
  }
  return out;
}

std::string VirtualPrinter::DeviceId() const {
  const VirtualIdentity& id = state_.identity;
  std::string text;
  // A value the printer does not have is left out, as a device without it would.
  if (!id.manufacturer.empty()) {
    text += "MFG:" + ToMacRoman(id.manufacturer) + ";";
  }
  if (!id.product.empty()) {
    text += "MDL:" + ToMacRoman(id.product) + ";";
  }
  // These fields don't depend on the identity, so the text is never empty.
  text += "CMD:ESC/P,RASTER,ZTEMPLATE;CLS:PRINTER;";
  if (!id.serial.empty()) {
    text += "SERN:" + ToMacRoman(id.serial) + ";";
  }
  return text;
}

}  // namespace lx4170
