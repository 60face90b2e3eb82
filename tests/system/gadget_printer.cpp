// SPDX-License-Identifier: MIT

// The printer side of the system test: our virtual printer behind the kernel's USB
// printer gadget. Runs inside the test VM.
//
//   lx4170-gadget-printer serve STATEFILE [DEVICE] [--powered] [--slow MS]
//                                                     serve DEVICE (/dev/g_printer0)
//   lx4170-gadget-printer device-id STATEFILE         the IEEE 1284 device ID text
//   lx4170-gadget-printer strings STATEFILE           manufacturer, product, serial (a line each)
//
// What the host writes to the gadget's bulk OUT pipe arrives here by read(); the
// gadget joins host transfers, which the printer parses by its command grammar. Each
// reply goes back in one write(), so that it is one transfer on the bulk IN pipe.
// The device node exists only while the gadget is bound to a UDC and can be opened
// only once the host has configured it; when it goes away (unplug) the server waits
// for it to come back and starts again with a freshly loaded printer, as a printer
// that was switched off would; with --powered it keeps the printer and the replies it
// holds, as one whose cable alone was pulled, and only reloads the state file. With
// --slow the printer takes data slowly, as one busy printing: at most 4 KiB, then
// nothing for MS milliseconds, so the host's writes wait on the gadget's full queue.
//
// The kernel's gadget answers SOFT_RESET itself and flushes the replies queued in the
// kernel; this side is not told, so a reply it still holds (a late one) goes out after
// the reset: such a printer takes SOFT_RESET and still sends its old reply.

#include <fcntl.h>
#include <linux/usb/g_printer.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/fd.h"
#include "platform/log.h"
#include "virtual/printer.h"
#include "virtual/printer_state.h"
#include "virtual/state_file.h"

namespace lx4170 {
namespace {

using Clock = VirtualPrinter::Clock;

volatile sig_atomic_t stop_requested = 0;

void OnStopSignal(int) {
  stop_requested = 1;
}

// Log lines of the virtual printer go to standard error (the VM has no syslog reader
// of its own for this program).
class StderrLogSink : public LogSink {
 public:
  void Write(std::string_view line) override {
    std::fprintf(stderr, "gadget-printer: %.*s\n", static_cast<int>(line.size()), line.data());
  }
};

std::optional<PrinterState> Load(const std::filesystem::path& state_file) {
  StateResult result = LoadStateFile(state_file);
  if (!result.state) {
    std::fprintf(stderr, "gadget-printer: %s\n", result.error.c_str());
  }
  return result.state;
}

// The port status byte the gadget answers to GET_PORT_STATUS.
unsigned char PortStatus(const PrinterState& state) {
  unsigned char status = PRINTER_NOT_ERROR | PRINTER_SELECTED;
  if (state.status.no_tape) {
    status |= PRINTER_PAPER_EMPTY;
  }
  return status;
}

// How the serving of one opened device ended.
enum class Served { kStopped, kDeviceGone, kFailed };

// Whether `watch` (an inotify descriptor on the device's folder) reports that the node
// `name` was removed: the gadget was unbound from its UDC. The open descriptor would
// go on working after the gadget is bound again, so this is the only sure sign.
bool NodeRemoved(int watch, const std::string& name) {
  alignas(inotify_event) char events[4096];
  bool removed = false;
  for (;;) {
    const ssize_t count = ::read(watch, events, sizeof events);
    if (count <= 0) {
      return removed;
    }
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      removed = removed || (event->len > 0 && name == event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// Serves the opened device until a stop signal or until the device stops working.
Served ServeOpen(int fd, int watch, const std::string& node_name,
                 const std::filesystem::path& state_file, const PrinterState& state,
                 VirtualPrinter& printer, std::chrono::milliseconds slow) {
  printer.OnSettingsChanged([&state_file](const PrinterState& changed) {
    const std::string error = SaveStateFile(state_file, changed);
    if (!error.empty()) {
      std::fprintf(stderr, "gadget-printer: %s\n", error.c_str());
    }
  });

  unsigned char port_status = PortStatus(state);
  if (::ioctl(fd, GADGET_SET_PRINTER_STATUS, &port_status) != 0) {
    std::fprintf(stderr, "gadget-printer: cannot set the port status: %s\n", std::strerror(errno));
  }

  std::deque<std::vector<std::uint8_t>> outgoing;  // replies not yet taken by the gadget
  std::vector<std::uint8_t> buffer(16384);
  const std::size_t read_size = slow.count() > 0 ? 4096 : buffer.size();
  Clock::time_point read_after = Clock::now();  // a slow printer takes nothing before
  while (!stop_requested) {
    const Clock::time_point now = Clock::now();
    for (;;) {
      std::vector<std::uint8_t> reply = printer.Read(buffer.size(), now);
      if (reply.empty()) {
        break;
      }
      outgoing.push_back(std::move(reply));
    }
    while (!outgoing.empty()) {
      const std::vector<std::uint8_t>& reply = outgoing.front();
      const ssize_t written = ::write(fd, reply.data(), reply.size());
      if (written == static_cast<ssize_t>(reply.size())) {
        outgoing.pop_front();
        continue;
      }
      if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
        break;  // every request of the IN queue is in use: wait for POLLOUT
      }
      if (written >= 0) {
        std::fprintf(stderr, "gadget-printer: a reply went out in part (%zd of %zu bytes)\n",
                     written, reply.size());
        return Served::kFailed;
      }
      std::fprintf(stderr, "gadget-printer: write: %s\n", std::strerror(errno));
      return Served::kDeviceGone;
    }

    int timeout_ms = 500;  // also bounds how late a stop signal is noticed
    if (const auto next = printer.NextReplyTime(); next && outgoing.empty()) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
      timeout_ms = static_cast<int>(std::clamp<long long>(wait.count(), 0, timeout_ms));
    }
    const bool taking = Clock::now() >= read_after;
    if (!taking) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(read_after - Clock::now());
      timeout_ms = static_cast<int>(std::clamp<long long>(wait.count(), 0, timeout_ms));
    }
    pollfd poll_fds[2] = {
        {fd, static_cast<short>((taking ? POLLIN : 0) | (outgoing.empty() ? 0 : POLLOUT)), 0},
        {watch, POLLIN, 0},
    };
    const pollfd& poll_fd = poll_fds[0];
    const int ready = ::poll(poll_fds, 2, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      std::fprintf(stderr, "gadget-printer: poll: %s\n", std::strerror(errno));
      return Served::kFailed;
    }
    if ((poll_fds[1].revents & POLLIN) != 0 && NodeRemoved(watch, node_name)) {
      return Served::kDeviceGone;
    }
    if ((poll_fd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return Served::kDeviceGone;
    }
    if ((poll_fd.revents & POLLIN) != 0) {
      const ssize_t count = ::read(fd, buffer.data(), read_size);
      if (count > 0) {
        printer.Write(std::span(buffer.data(), static_cast<std::size_t>(count)), Clock::now());
        read_after = Clock::now() + slow;
      } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
        std::fprintf(stderr, "gadget-printer: read: %s\n", std::strerror(errno));
        return Served::kDeviceGone;
      }
    }
  }
  return Served::kStopped;
}

// `powered`: the printer stays switched on while its cable is out, so a reply it holds
// still goes out after it is plugged in again; otherwise each plug-in is a fresh printer.
// `slow`: the pause after each read of data.
int Serve(const std::filesystem::path& state_file, const std::string& device, bool powered,
          std::chrono::milliseconds slow) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  const std::filesystem::path node(device);
  const Fd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!watch.valid() ||
      ::inotify_add_watch(watch.get(), node.parent_path().c_str(), IN_DELETE) < 0) {
    std::fprintf(stderr, "gadget-printer: cannot watch %s: %s\n", node.parent_path().c_str(),
                 std::strerror(errno));
    return 1;
  }

  std::optional<FileWireLog> kept_log;
  std::optional<VirtualPrinter> kept;
  bool waiting_reported = false;
  while (!stop_requested) {
    NodeRemoved(watch.get(), node.filename().string());  // removals before this open
    // Open fails while the gadget is unbound (no node) or not yet configured by the
    // host (ENODEV): retry.
    Fd fd(::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
      if (!waiting_reported) {
        std::fprintf(stderr, "gadget-printer: waiting for %s: %s\n", device.c_str(),
                     std::strerror(errno));
        waiting_reported = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    waiting_reported = false;
    // The state is read at each open: the case may have changed it while unplugged.
    const std::optional<PrinterState> state = Load(state_file);
    if (!state) {
      return 1;
    }
    std::optional<FileWireLog> fresh_log;
    std::optional<VirtualPrinter> fresh;
    if (powered && kept) {
      kept->SetState(*state);  // its queued replies stay
    } else {
      std::optional<FileWireLog>& log = powered ? kept_log : fresh_log;
      log.emplace(WireLogPath(state_file));
      (powered ? kept : fresh).emplace(*state, &*log);
    }
    VirtualPrinter& printer = powered ? *kept : *fresh;
    std::printf("serving %s\n", device.c_str());
    std::fflush(stdout);
    const Served served = ServeOpen(fd.get(), watch.get(), node.filename().string(), state_file,
                                    *state, printer, slow);
    if (served == Served::kFailed) {
      return 1;
    }
    if (served == Served::kDeviceGone) {
      std::printf("lost %s\n", device.c_str());
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return 0;
}

int Usage() {
  std::fputs(
      "usage: lx4170-gadget-printer serve STATEFILE [DEVICE] [--powered] [--slow MS]\n"
      "       lx4170-gadget-printer device-id STATEFILE\n"
      "       lx4170-gadget-printer strings STATEFILE\n",
      stderr);
  return 2;
}

int Main(int argc, char** argv) {
  if (argc < 3) {
    return Usage();
  }
  const std::string_view command = argv[1];
  const std::filesystem::path state_file = argv[2];
  StderrLogSink log_sink;
  ScopedLogSink scoped_log_sink(log_sink);
  if (command == "serve") {
    std::string device = "/dev/g_printer0";
    bool powered = false;
    std::chrono::milliseconds slow{0};
    for (int i = 3; i < argc; ++i) {
      if (std::string_view(argv[i]) == "--powered") {
        powered = true;
      } else if (std::string_view(argv[i]) == "--slow" && i + 1 < argc) {
        char* end = nullptr;
        const long ms = std::strtol(argv[++i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || ms < 1 || ms > 10000) {
          return Usage();
        }
        slow = std::chrono::milliseconds(ms);
      } else if (i == 3) {
        device = argv[i];
      } else {
        return Usage();
      }
    }
    return Serve(state_file, device, powered, slow);
  }
  if (argc != 3) {
    return Usage();
  }
  const std::optional<PrinterState> state = Load(state_file);
  if (!state) {
    return 1;
  }
  if (command == "device-id") {
    const std::string id = VirtualPrinter(*state).DeviceId();
    std::fwrite(id.data(), 1, id.size(), stdout);
    return 0;
  }
  if (command == "strings") {
    std::printf("%s\n%s\n%s\n", state->identity.manufacturer.c_str(),
                state->identity.product.c_str(), state->identity.serial.c_str());
    return 0;
  }
  return Usage();
}

}  // namespace
}  // namespace lx4170

int main(int argc, char** argv) {
  return lx4170::Main(argc, argv);
}
