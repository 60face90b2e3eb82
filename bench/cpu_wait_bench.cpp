// SPDX-License-Identifier: MIT

// How much of the processor a read takes while it waits for a printer that answers
// after 500 ms: the process's CPU time (all threads, CLOCK_PROCESS_CPUTIME_ID) over the
// wall time of the whole exchange, CUsbCom::GetSetting through the transport with its
// real pause over the virtual printer.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

#include "bench/bench_main.h"
#include "bench/service_rig.h"
#include "virtual/virtual_host.h"

namespace lx4170::bench {
namespace {

constexpr int kLateMs = 500;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void LateRead(benchmark::State& state) {
  PrinterState printer;
  printer.faults.reply = ReplyFault::kLate;
  printer.faults.late_ms = kLateMs;
  VirtualHost host(printer);
  ServiceRig rig(host);
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpuStart = ProcessCpuSeconds();
    const double wallStart = WallSeconds();
    const UsbResult result = rig.service().GetSetting(1, ModePower);
    const double wallTook = WallSeconds() - wallStart;
    cpu += ProcessCpuSeconds() - cpuStart;
    wall += wallTook;
    if (result != 0 || rig.shown(ModePower) != "OFF") {
      state.SkipWithError("the late reply was not read");
      break;
    }
    if (wallTook < kLateMs * 1e-3) {
      state.SkipWithError("the read did not wait for the late reply");
      break;
    }
    state.SetIterationTime(wallTook);
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
}

}  // namespace
}  // namespace lx4170::bench

int main(int argc, char** argv) {
  using namespace lx4170::bench;
  benchmark::RegisterBenchmark("late_reply_read", LateRead)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  const Results results = Results::Run(
      argc, argv, {"--benchmark_repetitions=7", "--benchmark_report_aggregates_only=true"});
  if (const auto read = results.Find("late_reply_read")) {
    PrintResult("late_reply_cpu_over_wall", read->counters.at("cpu_percent"), "%", 2.0,
                "CPU time over wall time of a read from a printer that answers after 500 ms");
    PrintResult("late_reply_read_wall", read->seconds * 1e3, "ms", std::nullopt,
                "how long that read takes");
  } else {
    PrintNotMeasured("late_reply_cpu_over_wall", "the benchmark did not run");
  }
  return results.ok() ? 0 : 1;
}
