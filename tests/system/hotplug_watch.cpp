// SPDX-License-Identifier: MIT

// lx4170-hotplug-watch [SECONDS]: runs the libusb backend's hotplug monitor on a poll(2)
// loop, as the window's event loop would, and prints one line per event:
//
//   started
//   arrived PORT BUS ADDRESS SERIAL MATCH CS
//   left PORT BUS ADDRESS SERIAL MATCH CS
//
// SERIAL is "-" when the device has none, MATCH "model" or "unnamed", CS the time of
// the Dispatch in hundredths of a second since boot (as /proc/uptime counts). Ends
// after SECONDS (default 60), or at once with exit 1 and the reason when the monitor
// cannot start.

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "usb/libusb/hotplug_monitor.h"

namespace {

long long BootCentiseconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<long long>(now.tv_sec) * 100 + now.tv_nsec / 10'000'000;
}

class Printer : public lx4170::HotplugListener {
 public:
  void OnHotplug(const lx4170::HotplugEvent& event) override {
    const lx4170::HotplugPrinter& p = event.printer;
    std::printf("%s %s %u %u %s %s %lld\n",
                event.change == lx4170::HotplugChange::kArrived ? "arrived" : "left",
                p.port.c_str(), p.bus, p.address, p.serial ? p.serial->c_str() : "-",
                p.match == lx4170::HotplugMatch::kModel ? "model" : "unnamed", BootCentiseconds());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  Printer printer;
  lx4170::LibusbHotplugMonitor monitor(printer);
  if (const lx4170::HostStatus status = monitor.Start(); status != 0) {
    std::fprintf(stderr, "lx4170-hotplug-watch: %s\n", lx4170::HotplugProblem(status).c_str());
    return 1;
  }
  std::printf("started\n");
  std::fflush(stdout);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (true) {
    monitor.Dispatch();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return 0;
    }
    std::vector<pollfd> fds;
    for (const lx4170::PollFd& fd : monitor.PollFds()) {
      fds.push_back({fd.fd, fd.events, 0});
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) > 0) {
      if (const lx4170::HostStatus status = monitor.HandleEvents(); status != 0) {
        std::fprintf(stderr, "lx4170-hotplug-watch: libusb event handling failed: %d\n", status);
        return 1;
      }
    }
  }
}
