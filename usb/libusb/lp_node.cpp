// SPDX-License-Identifier: MIT

#include "usb/libusb/lp_node.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace lx4170::libusb_backend {
namespace {

// usblp's ioctls: type 'P', GET_DEVICE_ID number 1 with the buffer's length, SOFT_RESET
// number 7.
constexpr unsigned long GetDeviceIdRequest(std::size_t length) {
  return _IOC(_IOC_READ, 'P', 1, length);
}
constexpr unsigned long kSoftResetRequest = _IOC(_IOC_NONE, 'P', 7, 0);
// _IOC's size field has 14 bits.
constexpr std::size_t kMaxIoctlSize = (1u << _IOC_SIZEBITS) - 1;
// More than usblp's read buffer: one read gives the whole rest of one transfer.
constexpr std::size_t kReadBounce = 8192;

}  // namespace

HostStatus NodeStatus(int error) {
  switch (error) {
    case EBUSY:
      return host_error::kBusy;
    case EACCES:
    case EPERM:
      return host_error::kAccess;
    case ENODEV:
    case ENXIO:
    case ENOENT:
      return host_error::kNoDevice;
    case ETIMEDOUT:
    case EAGAIN:
      return host_error::kTimeout;
    case EINTR:
      return host_error::kInterrupted;
    case EPIPE:
      return host_error::kPipe;
    case ENOMEM:
      return host_error::kNoMem;
    default:
      return host_error::kIo;
  }
}

HostStatus LpNode::Open(const std::filesystem::path& node, int& error) {
  Fd fd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  error = fd.valid() ? 0 : errno;
  if (!fd.valid()) {
    return NodeStatus(error);
  }
  fd_ = std::move(fd);
  listening_since_ = std::chrono::steady_clock::now();
  return 0;
}

HostStatus LpNode::Wait(short events, unsigned timeoutMs) {
  pollfd entry{.fd = fd_.get(), .events = events, .revents = 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, static_cast<int>(timeoutMs));
    if (ready > 0) {
      if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (entry.revents & events) == 0) {
        return host_error::kNoDevice;
      }
      return 0;
    }
    if (ready == 0) {
      return host_error::kTimeout;
    }
    if (errno != EINTR) {
      return NodeStatus(errno);
    }
  }
}

// usblp takes a non-blocking write at once and sends it; it is ready for the next one
// (POLLOUT) when that transfer has ended. So each part waits for the one before, and the
// last one is waited for too: the bytes are on the wire when Write returns.
HostStatus LpNode::Write(std::span<const std::uint8_t> bytes, unsigned timeoutMs) {
  if (!IsOpen()) {
    return host_error::kNotFound;
  }
  const HostStatus status = WriteAll(bytes, timeoutMs);
  // What the printer sends in answer may come from now on.
  listening_since_ = std::chrono::steady_clock::now();
  return status;
}

HostStatus LpNode::WriteAll(std::span<const std::uint8_t> bytes, unsigned timeoutMs) {
  std::size_t done = 0;
  do {
    if (const HostStatus status = Wait(POLLOUT, timeoutMs); status != 0) {
      return status;
    }
    if (done == bytes.size()) {
      break;
    }
    const ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        continue;
      }
      return NodeStatus(errno);
    }
    done += static_cast<std::size_t>(n);
  } while (true);
  return 0;
}

HostStatus LpNode::Read(std::span<std::uint8_t> buffer, unsigned timeoutMs,
                        std::uint32_t& received) {
  received = 0;
  if (!IsOpen()) {
    return host_error::kNotFound;
  }
  if (buffer.empty()) {
    return 0;
  }
  const HostStatus waited = Wait(POLLIN, timeoutMs);
  if (waited != 0) {
    if (waited == host_error::kTimeout) {
      listening_since_ = std::chrono::steady_clock::now();
      return 0;
    }
    return waited;
  }
  std::array<std::uint8_t, kReadBounce> bounce{};
  const ssize_t n = ::read(fd_.get(), bounce.data(), bounce.size());
  // The bounce holds more than usblp's buffer: the read took all of it, and usblp reads on.
  listening_since_ = std::chrono::steady_clock::now();
  if (n < 0) {
    return errno == EAGAIN || errno == EINTR ? 0 : NodeStatus(errno);
  }
  const std::size_t kept = std::min(static_cast<std::size_t>(n), buffer.size());
  std::copy_n(bounce.begin(), kept, buffer.begin());
  received = static_cast<std::uint32_t>(kept);
  return 0;
}

HostStatus LpNode::Drain(unsigned timeoutMs, int reads, std::uint32_t& discarded) {
  discarded = 0;
  std::array<std::uint8_t, kReadBounce> bounce{};
  const auto listened = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - listening_since_);
  const auto full = std::chrono::milliseconds(timeoutMs);
  unsigned wait =
      static_cast<unsigned>((full - std::clamp(listened, decltype(full){}, full)).count());
  for (int read = 0; read < reads; ++read, wait = timeoutMs) {
    std::uint32_t received = 0;
    if (const HostStatus status = Read(bounce, wait, received); status != 0) {
      return status;
    }
    if (received == 0) {
      return 0;
    }
    discarded += received;
  }
  return 0;
}

HostStatus LpNode::GetDeviceId(std::span<std::uint8_t> buffer, std::uint32_t& received) {
  received = 0;
  if (!IsOpen()) {
    return host_error::kNotFound;
  }
  const std::size_t length = std::min(buffer.size(), kMaxIoctlSize);
  if (::ioctl(fd_.get(), GetDeviceIdRequest(length), buffer.data()) < 0) {
    return NodeStatus(errno);
  }
  // usblp copies the ID as far as its length prefix says, cut to the buffer.
  const std::size_t announced = length >= 2 ? (std::size_t{buffer[0]} << 8 | buffer[1]) : 0;
  received = static_cast<std::uint32_t>(std::min(announced, length));
  return 0;
}

HostStatus LpNode::SoftReset() {
  if (!IsOpen()) {
    return host_error::kNotFound;
  }
  const HostStatus status = ::ioctl(fd_.get(), kSoftResetRequest) < 0 ? NodeStatus(errno) : 0;
  // A printer that takes it may still send what it held.
  listening_since_ = std::chrono::steady_clock::now();
  return status;
}

}  // namespace lx4170::libusb_backend
