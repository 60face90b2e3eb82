// SPDX-License-Identifier: MIT

#pragma once

// The kernel printer driver's node of an interface, /dev/usb/lpN: the exchange's path
// where usblp is bound, so that nothing is detached or claimed and the node stays as it
// is. usblp allows one opener at a time, so a print job that opens the node meanwhile
// fails with EBUSY and tries again, and none is cut.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/fd.h"
#include "usb/host.h"

namespace lx4170::libusb_backend {

// The host status of a failed call on the node: EBUSY is kBusy (another program holds
// it), EACCES and EPERM kAccess, ENODEV kNoDevice, a time-out kTimeout.
HostStatus NodeStatus(int error);

class LpNode {
 public:
  LpNode() = default;

  // Opens the node read-write and non-blocking (each wait is a poll with its own
  // time-out), never as a controlling terminal. `error` gets errno of a failed open.
  HostStatus Open(const std::filesystem::path& node, int& error);
  bool IsOpen() const { return fd_.valid(); }
  void Close() { fd_ = Fd(-1); }

  // Writes all bytes, waiting at most `timeoutMs` for the driver to take each part.
  HostStatus Write(std::span<const std::uint8_t> bytes, unsigned timeoutMs);
  // One read of what the printer sent: nothing (status 0) when nothing arrives within
  // `timeoutMs`. Bytes beyond the buffer, of the same transfer, are dropped, as a bulk
  // read drops the rest of a packet longer than its buffer.
  HostStatus Read(std::span<std::uint8_t> buffer, unsigned timeoutMs, std::uint32_t& received);
  // Reads what is already queued until a read brings nothing within `timeoutMs`, at most
  // `reads` times. usblp keeps a read going from the open on and again as soon as a read
  // has taken what it held, so the time since then (or since the last write or SOFT_RESET)
  // counts towards the first wait: a drain after a pause waits only for the rest of
  // `timeoutMs`.
  HostStatus Drain(unsigned timeoutMs, int reads, std::uint32_t& discarded);
  // The printer class's GET_DEVICE_ID and SOFT_RESET, through usblp's ioctls.
  HostStatus GetDeviceId(std::span<std::uint8_t> buffer, std::uint32_t& received);
  HostStatus SoftReset();

 private:
  // Waits until the node is ready for `events`; kTimeout when it is not in time.
  HostStatus Wait(short events, unsigned timeoutMs);
  HostStatus WriteAll(std::span<const std::uint8_t> bytes, unsigned timeoutMs);

  Fd fd_{-1};
  // Since when usblp has been reading the IN pipe with nothing taken from it and nothing
  // asked of the printer: the open, or the end of the last read, write or SOFT_RESET.
  std::chrono::steady_clock::time_point listening_since_;
};

}  // namespace lx4170::libusb_backend
