// SPDX-License-Identifier: MIT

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
#include "virtual/wire_log.h"

namespace lx4170 {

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

  // The printer class's SOFT_RESET: with `faults.soft_reset` "flush" the printer drops
  // every reply it holds or has queued and the command bytes not yet parsed, and
  // returns true; with "refuse" it keeps them and returns false (the request stalls);
  // with "send-held" it drops the command bytes, keeps the replies and returns true.
  bool SoftReset();

  // Called after each change of the stored settings (the state file is written back).
  void OnSettingsChanged(std::function<void(const PrinterState&)> callback);

  // Where a change of the settings is stored: the store applies the change it is given
  // to the state it holds and returns the state held afterwards, or none when the
  // change could not be stored. The change returns false when it changes nothing.
  // Without a store the printer changes its own state.
  using Change = std::function<bool(PrinterState&)>;
  using Store = std::function<std::optional<PrinterState>(const Change&)>;
  void StoreChangesIn(Store store);

  // A change could not be stored: the printer is in an I/O error, as a device that
  // fails to keep a setting is, until its state is set again.
  bool store_failed() const { return store_failed_; }

  const PrinterState& state() const { return state_; }
  // Replaces the whole state (the owner reloaded it) and ends an I/O error; queued
  // bytes and replies stay.
  void SetState(const PrinterState& state) {
    state_ = state;
    store_failed_ = false;
  }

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
  std::vector<std::uint8_t> StatusReply() const;

  PrinterState state_;
  WireLog* wire_log_;
  std::function<void(const PrinterState&)> on_settings_changed_;
  Store store_;
  bool store_failed_ = false;
  bool reply_fault_used_ = false;      // a `reply_once` fault has hit its reply
  bool left_reply_sent_ = false;       // a `left_reply` has gone ahead of a reply
  std::vector<std::uint8_t> pending_;  // received bytes not yet making a whole command
  std::deque<Reply> replies_;
  std::vector<std::vector<std::uint8_t>> commands_;
  std::vector<std::vector<std::uint8_t>> test_prints_;
  std::size_t skipped_bytes_ = 0;
};

}  // namespace lx4170
