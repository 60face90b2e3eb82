#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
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
// other tools can read it at any time.
class FileWireLog : public WireLog {
 public:
  explicit FileWireLog(std::filesystem::path path) : path_(std::move(path)) {}
  void Line(std::string_view line) override;

 private:
  std::filesystem::path path_;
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
  std::vector<std::uint8_t> Read(std::size_t room, Clock::time_point now = Clock::now());

  // Called after each change of the stored settings (the state file is written back).
  void OnSettingsChanged(std::function<void(const PrinterState&)> callback);

  const PrinterState& state() const { return state_; }
  // Test-print commands received, each as its bytes.
  const std::vector<std::vector<std::uint8_t>>& test_prints() const { return test_prints_; }
  // The IEEE 1284 device ID text (without its two length bytes).
  std::string DeviceId() const;

 private:
  // ... implementation-defined members
  PrinterState state_;
  WireLog* wire_log_;
  std::vector<std::vector<std::uint8_t>> test_prints_;
};

}  // namespace lx4170
