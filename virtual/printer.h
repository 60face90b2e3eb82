#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "virtual/printer_state.h"

namespace lx4170 {

// Receives a line for each bulk transfer: "out 1B 40" for the bytes of one OUT
// transfer ("out" alone for a zero-length write), "in 00 … 07 00" for one reply sent.
class WireLog {
 public:
  virtual ~WireLog() = default;
  virtual void Line(std::string_view line) = 0;
};

// Appends lines to a file (STATEFILE.wire); opened and closed per line so that
// other tools can read it at any time. A failure to append is logged once.
class FileWireLog : public WireLog {
 public:
  explicit FileWireLog(std::filesystem::path path) : path_(std::move(path)) {}
  void Line(std::string_view line) override;

 private:
  std::filesystem::path path_;
  bool failure_logged_ = false;
};

// Keeps the lines in memory (tests).
class RecordingWireLog : public WireLog {
 public:
  void Line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The protocol side of a virtual LX-4170QDW: takes what is written to its bulk OUT
// pipe, parsed by the command grammar (commands may be joined in one transfer or
// split across transfers), and produces what the printer puts on its bulk IN pipe.
class VirtualPrinter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit VirtualPrinter(PrinterState state = {}, WireLog* wire_log = nullptr);

  // The bytes of one bulk OUT transfer.
  void Write(std::span<const std::uint8_t> bytes, Clock::time_point now = Clock::now());

  // At most `room` bytes of reply that the printer has sent by `now`; empty when none.
  // One call returns bytes of one reply only; what does not fit stays queued.
  std::vector<std::uint8_t> Read(std::size_t room, Clock::time_point now = Clock::now());

  // When the next queued reply becomes readable; none when no reply is queued.
  std::optional<Clock::time_point> NextReplyTime() const;

  // Called after each change of the stored settings (the state file is written back).
  void OnSettingsChanged(std::function<void(const PrinterState&)> callback);

  const PrinterState& state() const { return state_; }
  // Replaces the whole state (the owner reloaded it); queued bytes and replies stay.
  void SetState(const PrinterState& state) { state_ = state; }

  // Every command recognised, each as its bytes, in the order received.
  const std::vector<std::vector<std::uint8_t>>& commands() const { return commands_; }
  // Test-print commands received, each as its bytes.
  const std::vector<std::vector<std::uint8_t>>& test_prints() const { return test_prints_; }
  // Bytes that began no command and were skipped to find the next one.
  std::size_t skipped_bytes() const { return skipped_bytes_; }
  // The IEEE 1284 device ID text (without its two length bytes), in Mac Roman.
  std::string DeviceId() const;

 private:
  struct Reply {
    std::vector<std::uint8_t> bytes;
    std::size_t sent = 0;  // bytes already read
    Clock::time_point ready;
  };

  // Handles complete commands at the front of pending_; keeps an incomplete one.
  void Parse(Clock::time_point now);
  // `index` is the command's place in the grammar, `bytes` the command as received.
  void Execute(std::size_t index, std::span<const std::uint8_t> bytes, Clock::time_point now);
  void Answer(std::vector<std::uint8_t> reply, Clock::time_point now);

  PrinterState state_;
  WireLog* wire_log_;
  std::function<void(const PrinterState&)> on_settings_changed_;
  std::vector<std::uint8_t> pending_;  // received bytes not yet making a whole command
  std::deque<Reply> replies_;
  std::vector<std::vector<std::uint8_t>> commands_;
  std::vector<std::vector<std::uint8_t>> test_prints_;
  std::size_t skipped_bytes_ = 0;
};

}  // namespace lx4170
