// SPDX-License-Identifier: MIT

// Runs inside the system-test VM, on the host side of the kernel's USB printer gadget:
// one setting read through the whole settings service (CUsbCom::GetSetting at
// start-up, over LibusbHost, with the transport's real pause) against the same USB
// transfers made with libusb alone, in turns. The service's pauses are timed as they
// happen, so that the goal "at most 1.05 times the bare program plus the pauses" can
// be checked: (service - pauses) / bare.
//
//   lx4170-bench-vm VENDOR:PRODUCT ROUNDS LABEL [--no-log] [--node] [--info]
//
// --no-log drops the service's log lines instead of sending them to syslog, to show
// what they cost. --node makes the bare program read through usblp's node, as the
// service does where usblp is bound. --info reports the ratio without the goal (a VM
// that the goal is not measured on).

#include <libusb.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/service_rig.h"
#include "bench/vm/bare_libusb.h"
#include "platform/log.h"
#include "platform/tick.h"
#include "usb/libusb/libusb_host.h"

namespace lx4170::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The real pause, timed.
class TimedPause final : public PauseHook {
 public:
  void Pause(int) override {
    const Clock::time_point start = Clock::now();
    WaitForTickChange();
    spent += Clock::now() - start;
  }
  Clock::duration spent{};
};

// CPU time of this process (all threads), in milliseconds.
double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class NoLog final : public LogSink {
 public:
  void Write(std::string_view) override {}
};

int Run(UsbId id, int rounds, const std::string& label, bool log, bool node, bool info) {
  const auto bareOnce = node ? BareNodeRead : BareLibusbRead;
  libusb_context* context = nullptr;
  if (const int status = libusb_init(&context); status != 0) {
    std::printf("RESULT vm_read_%s - - not-measured  libusb_init: %s\n", label.c_str(),
                libusb_error_name(status));
    return 1;
  }
  const std::vector<std::uint8_t> command = *GetCommand(ModePower);
  NoLog noLog;
  std::optional<ScopedLogSink> logScope;
  if (!log) {
    logScope.emplace(noLog);
  }
  LibusbHost host;
  ServiceRig rig(host);
  TimedPause pause;
  ScopedPauseHook hook(pause);

  std::vector<double> service;
  std::vector<double> pauses;
  std::vector<double> work;
  std::vector<double> bare;
  std::vector<double> serviceCpu;
  std::vector<double> bareCpu;
  int failures = 0;
  const auto serviceRead = [&] {
    pause.spent = {};
    const double cpu = CpuMs();
    const Clock::time_point start = Clock::now();
    const UsbResult result = rig.service().GetSetting(1, ModePower);
    const Clock::duration took = Clock::now() - start;
    serviceCpu.push_back(CpuMs() - cpu);
    if (result != 0 || rig.shown(ModePower).empty()) {
      ++failures;
      return;
    }
    service.push_back(Ms(took));
    pauses.push_back(Ms(pause.spent));
    work.push_back(Ms(took - pause.spent));
  };
  const auto bareRead = [&] {
    std::array<std::uint8_t, 32> reply{};
    const double cpu = CpuMs();
    const Clock::time_point start = Clock::now();
    const int status = bareOnce(context, id, command, reply);
    const Clock::duration took = Clock::now() - start;
    bareCpu.push_back(CpuMs() - cpu);
    if (status != 0) {
      std::printf("bare read: %s\n", libusb_error_name(status));
      ++failures;
      return;
    }
    bare.push_back(Ms(took));
  };
  // A first read of each, untimed: the device list and the caches are warm afterwards.
  rig.service().GetSetting(1, ModePower);
  std::array<std::uint8_t, 32> warm{};
  bareOnce(context, id, command, warm);
  // In turns, each first every other round.
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      serviceRead();
      bareRead();
    } else {
      bareRead();
      serviceRead();
    }
  }
  libusb_exit(context);

  std::printf("%s: %zu service reads, %zu bare reads, %d failed\n", label.c_str(), service.size(),
              bare.size(), failures);
  if (service.empty() || bare.empty() || failures > 0) {
    std::printf("RESULT vm_read_%s - - not-measured  reads failed (%d)\n", label.c_str(), failures);
    return 1;
  }
  const double ratio = Median(work) / Median(bare);
  // Without the log lines the figure only explains the real one: no goal for it.
  const std::string verdict = !log || info    ? "info"
                              : ratio <= 1.05 ? "goal <= 1.050 met"
                                              : "goal <= 1.050 missed";
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  std::printf(
      "RESULT vm_read_%s %.3f x %s  (service - pauses) / bare %s, one setting read in the "
      "VM (%s, %ld vCPU%s%s): service %.2f ms with %.2f ms of pauses, bare %.2f ms (medians "
      "of %d)\n",
      label.c_str(), ratio, verdict.c_str(), node ? "node program" : "libusb", label.c_str(), cpus,
      cpus == 1 ? "" : "s", log ? "" : ", log lines dropped", Median(service), Median(pauses),
      Median(bare), rounds);
  std::printf(
      "RESULT vm_read_%s_service %.2f ms info  one read through the service, pauses "
      "included\n",
      label.c_str(), Median(service));
  std::printf("RESULT vm_read_%s_bare %.2f ms info  the same transfers %s\n", label.c_str(),
              Median(bare), node ? "through usblp's node alone" : "with libusb alone");
  std::printf(
      "RESULT vm_read_%s_cpu %.2f ms info  CPU time of the process for one read through the "
      "service (the bare program: %.2f ms)\n",
      label.c_str(), Median(serviceCpu), Median(bareCpu));
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace lx4170::bench

int main(int argc, char** argv) {
  unsigned vendor = 0;
  unsigned product = 0;
  bool noLog = false;
  bool node = false;
  bool info = false;
  bool usage = argc < 4 || std::sscanf(argv[1], "%x:%x", &vendor, &product) != 2;
  for (int i = 4; !usage && i < argc; ++i) {
    const std::string_view option = argv[i];
    noLog = noLog || option == "--no-log";
    node = node || option == "--node";
    info = info || option == "--info";
    usage = option != "--no-log" && option != "--node" && option != "--info";
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: lx4170-bench-vm VENDOR:PRODUCT ROUNDS LABEL [--no-log] [--node] "
                 "[--info]\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[2]));
  return lx4170::bench::Run(
      {static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)}, rounds, argv[3],
      !noLog, node, info);
}
