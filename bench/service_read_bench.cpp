// SPDX-License-Identifier: MIT

// One setting read through the whole settings service (CUsbCom::GetSetting at start-up,
// isStartup 1) against the same read made straight on the host layer, both over the
// same virtual printer with the transport's real pause.
//
// The pause ends at the next 1/60 s tick, so how long a read takes depends on where in
// the tick it starts. Each timed read therefore starts at another point of the tick,
// 16 points spread over it, the same points for both; the mean over them is what a
// read costs when it starts at an arbitrary moment.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/bench_main.h"
#include "bench/host_calls.h"
#include "bench/host_recorder.h"
#include "bench/service_rig.h"
#include "platform/tick.h"
#include "virtual/virtual_host.h"

namespace lx4170::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPhases = 16;
constexpr std::chrono::nanoseconds kTick{1'000'000'000 / 60};

const std::vector<std::uint8_t>& PowerCommand() {
  static const std::vector<std::uint8_t> command = *GetCommand(ModePower);
  return command;
}

// Sleeps until point `i` of the next tick.
void WaitForPhase(int i) {
  const std::uint64_t next = TicksAt(Clock::now()) + 1;
  std::this_thread::sleep_until(TickStart(next) + kTick * (i % kPhases) / kPhases);
}

class NoPause final : public PauseHook {
 public:
  void Pause(int) override {}
};

template <typename Read>
void TimeReads(benchmark::State& state, bool realPause, Read read) {
  NoPause noPause;
  std::optional<ScopedPauseHook> hook;
  if (!realPause) {
    hook.emplace(noPause);
  }
  int i = 0;
  for (auto _ : state) {
    if (realPause) {
      WaitForPhase(i++);
    }
    const Clock::time_point start = Clock::now();
    const bool ok = read();
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!ok) {
      state.SkipWithError("the read failed");
      break;
    }
    state.SetIterationTime(took.count());
  }
}

void ServiceRead(benchmark::State& state, bool realPause) {
  VirtualHost host;
  ServiceRig rig(host);
  TimeReads(state, realPause, [&] { return rig.service().GetSetting(1, ModePower) == 0; });
}

void HostCalls(benchmark::State& state, bool realPause) {
  VirtualHost host;
  std::array<std::uint8_t, 32> reply{};
  TimeReads(state, realPause, [&] { return ReadWithHostCalls(host, PowerCommand(), reply); });
}

// Both ways of reading make the same host-layer calls and pauses, or nothing is timed:
// a first read on a new printer (which selects the bidirectional setting) and a second.
bool SameCalls() {
  CallLog service;
  CallLog baseline;
  std::string shown;
  {
    VirtualHost host;
    RecordingHost recording(host, service);
    RecordingPause pause(service);
    ScopedPauseHook scope(pause);
    ServiceRig rig(recording);
    for (int read = 0; read < 2; ++read) {
      rig.service().GetSetting(1, ModePower);
    }
    shown = rig.shown(ModePower);
  }
  {
    VirtualHost host;
    RecordingHost recording(host, baseline);
    RecordingPause pause(baseline);
    ScopedPauseHook scope(pause);
    std::array<std::uint8_t, 32> reply{};
    for (int read = 0; read < 2; ++read) {
      ReadWithHostCalls(recording, PowerCommand(), reply);
    }
  }
  const std::string difference = FirstDifference(service, baseline);
  if (!difference.empty()) {
    std::fprintf(stderr, "the baseline does not make the service's host-layer calls: %s\n",
                 difference.c_str());
    return false;
  }
  if (shown != "OFF") {
    std::fprintf(stderr, "the service showed \"%s\", not the printer's OFF\n", shown.c_str());
    return false;
  }
  std::printf("service and baseline make the same host-layer calls and pauses: %zu for two reads\n",
              service.size());
  return true;
}

}  // namespace
}  // namespace lx4170::bench

int main(int argc, char** argv) {
  using namespace lx4170::bench;
  if (!SameCalls()) {
    return 1;
  }
  for (const bool real : {true, false}) {
    const std::string suffix = real ? "/real_pause" : "/no_pause";
    auto* service = benchmark::RegisterBenchmark(("service_read" + suffix).c_str(),
                                                 [real](auto& s) { ServiceRead(s, real); });
    auto* baseline = benchmark::RegisterBenchmark(("host_calls" + suffix).c_str(),
                                                  [real](auto& s) { HostCalls(s, real); });
    for (auto* b : {service, baseline}) {
      b->UseManualTime()->Unit(real ? benchmark::kMillisecond : benchmark::kMicrosecond);
      if (real) {
        b->Iterations(2 * kPhases);
      }
    }
  }
  const Results results =
      Results::Run(argc, argv,
                   {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                    "--benchmark_report_aggregates_only=true"});
  const auto service = results.Find("service_read/real_pause");
  const auto baseline = results.Find("host_calls/real_pause");
  if (service && baseline) {
    PrintResult("service_read_vs_host_calls", service->seconds / baseline->seconds, "x", 1.1,
                "one setting read through CUsbCom vs the same host-layer calls and pause "
                "(virtual printer, real pause)");
  } else {
    PrintNotMeasured("service_read_vs_host_calls", "a benchmark did not run");
  }
  const auto serviceWork = results.Find("service_read/no_pause");
  const auto baselineWork = results.Find("host_calls/no_pause");
  if (serviceWork && baselineWork) {
    PrintResult("service_read_work_vs_host_calls", serviceWork->seconds / baselineWork->seconds,
                "x", std::nullopt,
                "the same without the pause: the computing the service adds to the calls");
    PrintResult("service_read_work", serviceWork->seconds * 1e6, "us", std::nullopt,
                "one read through the service without its pause");
  }
  return results.ok() ? 0 : 1;
}
