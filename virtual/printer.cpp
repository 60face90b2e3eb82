// SPDX-License-Identifier: MIT

#include "virtual/printer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/fd.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/text.h"
#include "settings/setting_table.h"
#include "usb/transport_commands.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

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
constexpr std::size_t kLongestCommand = 6;

struct Command {
  std::array<int, kLongestCommand> bytes;
  std::size_t size;
  Kind kind;
  std::int8_t VirtualSettings::*setting;
};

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

static_assert(kVirtualSettingFields.size() == kSettingTable.size());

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

Match Compare(const Command& command, std::span<const std::uint8_t> bytes) {
  const std::size_t n = std::min(bytes.size(), command.size);
  for (std::size_t i = 0; i < n; ++i) {
    if (command.bytes[i] != kAny && command.bytes[i] != bytes[i]) {
      return Match::kNo;
    }
  }
  return n == command.size ? Match::kWhole : Match::kPrefix;
}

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

void FileWireLog::Line(std::string_view line) {
  if (gave_up_) {
    return;
  }
  std::string text(line);
  text += '\n';
  if (std::string error = Append(text); !error.empty() && error_.empty()) {
    error_ = EscapeControls(path_.string() + ": " + error);
    Log("virtual printer: cannot append to the wire log " + error_);
  }
}

std::string FileWireLog::Open() {
  file_ = Fd(::open(path_.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0666));
  if (!file_.valid()) {
    return errno == ELOOP ? "it is a symbolic link, and the wire log is not written through links"
                          : std::strerror(errno);
  }
  return "";
}

std::string FileWireLog::Append(std::string_view text) {
  constexpr int kAttempts = 100;  // opens of a file that other processes keep rotating
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!file_.valid()) {
      if (std::string error = Open(); !error.empty()) {
        return error;
      }
    }
    // The lock is held only for one write. A holder that never lets go costs one wait
    // of at most the state file's, and then the lines that follow.
    bool locked = false;
    auto pause = std::chrono::milliseconds(1);
    while (!locked) {
      locked = ::flock(file_.get(), LOCK_EX | LOCK_NB) == 0;
      if (!locked && errno != EWOULDBLOCK && errno != EINTR) {
        return std::strerror(errno);
      }
      if (!locked && lock_waited_ >= kStateFileLockWait) {
        gave_up_ = true;
        return "another program has held its lock for " +
               std::to_string(kStateFileLockWait.count()) + " seconds";
      }
      if (!locked) {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(pause);
        lock_waited_ += std::chrono::steady_clock::now() - start;
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
      }
    }
    bool reopen = false;
    const std::string error = AppendLocked(text, reopen);
    ::flock(file_.get(), LOCK_UN);
    if (!reopen) {
      return error;
    }
    file_ = Fd(-1);
  }
  return "it keeps being replaced";
}

std::string FileWireLog::AppendLocked(std::string_view text, bool& reopen) {
  struct stat st {};
  if (::fstat(file_.get(), &st) != 0) {
    return std::strerror(errno);
  }
  if (!S_ISREG(st.st_mode)) {
    return "it is not a regular file";
  }
  if (st.st_nlink > 1) {
    return "it has other names (hard links), and the wire log is not written into those";
  }
  // Rotated or removed by another process meanwhile: append to the file that has the
  // name.
  struct stat named {};
  if (st.st_nlink == 0 || ::lstat(path_.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
      named.st_ino != st.st_ino) {
    reopen = true;
    return "";
  }
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) + text.size() > max_size_) {
    std::filesystem::path older = path_;
    older += ".1";
    if (::rename(path_.c_str(), older.c_str()) != 0) {
      return std::strerror(errno);
    }
    reopen = true;
    return "";
  }
  // One write per line, so that readers never see part of one; a part written on a
  // full disk is cut off again, so that the next line does not join it.
  const ssize_t written = ::write(file_.get(), text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size())) {
    const std::string error = written < 0 ? std::strerror(errno) : "the disk is full";
    if (written > 0 && ::ftruncate(file_.get(), st.st_size) != 0) {
      return error + "; a part of a line is left: " + std::strerror(errno);
    }
    return error;
  }
  return "";
}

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
        state_ = *std::move(stored);
      } else {
        store_failed_ = true;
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
    reply[kStatusWidthByte] = kTapeWidthMm;
  }
  if (state_.status.cover_open) {
    reply[kStatusCoverByte] |= kCoverOpenBit;
  }
  return reply;
}

void VirtualPrinter::Answer(std::vector<std::uint8_t> reply, Clock::time_point now) {
  if (state_.faults.left_reply && !left_reply_sent_) {
    left_reply_sent_ = true;
    replies_.push_back(Reply{StatusReply(), 0, now});
  }
  Clock::time_point ready = now;
  ReplyFault fault = state_.faults.reply;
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
  return replies_.front().ready;
}

std::vector<std::uint8_t> VirtualPrinter::Read(std::size_t room, Clock::time_point now) {
  if (replies_.empty() || replies_.front().ready > now || room == 0) {
    return {};
  }
  Reply& reply = replies_.front();
  const std::size_t count = std::min(room, reply.bytes.size() - reply.sent);
  const auto first = reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.sent);
  std::vector<std::uint8_t> out(first, first + static_cast<std::ptrdiff_t>(count));
  reply.sent += count;
  if (reply.sent == reply.bytes.size()) {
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
  text += "CMD:ESC/P,RASTER,ZTEMPLATE;CLS:PRINTER;";
  if (!id.serial.empty()) {
    text += "SERN:" + ToMacRoman(id.serial) + ";";
  }
  return text;
}

}  // namespace lx4170
