// SPDX-License-Identifier: MIT

#include "bench/bench_main.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>

namespace lx4170::bench {
namespace {

// The console report, plus the median (or the only run) of each benchmark.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  CollectingReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  // Repetitions of a benchmark arrive as separate runs plus aggregates such as mean and median.
  // Single runs overwrite each other under one name, so the last one stays in `singles`.
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      // A failed run leaves no figure, and `ok` stays false for the rest of the program's runs.
      if (run.error_occurred) {
        ok = false;
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) {
        continue;
      }
      Median figure;
      // The time is per iteration in the run's own unit; the multiplier is units per second, so
      // 250 microseconds / 1,000,000 gives 0.00025 s.
      figure.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [name, counter] : run.counters) {
        figure.counters[name] = counter.value;
      }
      (median ? medians : singles)[run.run_name.str()] = figure;
    }
  }

  std::map<std::string, Median, std::less<>> medians;
  std::map<std::string, Median, std::less<>> singles;
  bool ok = true;
};

}  // namespace

// The defaults go before the command line's words: flags are read in order and the last one wins,
// so a caller can override a default.
Results Results::Run(int argc, char** argv, const std::vector<std::string>& defaults) {
  std::vector<std::string> words;
  words.emplace_back(argc > 0 ? argv[0] : "bench");
  words.insert(words.end(), defaults.begin(), defaults.end());
  for (int i = 1; i < argc; ++i) {
    words.emplace_back(argv[i]);
  }
  // The pointers lead into `words`, which must not grow or go away from here until the library is
  // done with them.
  std::vector<char*> args;
  for (std::string& word : words) {
    args.push_back(word.data());
  }
  int count = static_cast<int>(args.size());
  // Ends the array as argv does; `count` was taken before, so it leaves this entry out.
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());

  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  Results results;
  results.ok_ = reporter.ok;
  results.medians_ = std::move(reporter.singles);
  // Written over the single runs, so a median wins where there is one and a lone run still gives a
  // figure.
  for (auto& [name, median] : reporter.medians) {
    results.medians_[name] = median;
  }
  std::fflush(stdout);
  return results;
}

std::optional<Median> Results::Find(std::string_view name) const {
  if (const auto found = medians_.find(name); found != medians_.end()) {
    return found->second;
  }
  // Google Benchmark adds what it was told, e.g. "/iterations:32/manual_time".
  for (const auto& [full, median] : medians_) {
    // "Get" finds "Get/iterations:32" but not "GetAll/iterations:32", where an "A" stands in place
    // of the slash. The size check keeps the index in range; of several matches the first in name
    // order is returned.
    if (full.size() > name.size() && full.starts_with(name) && full[name.size()] == '/') {
      return median;
    }
  }
  return std::nullopt;
}

// The views need not end in a null byte, so each is printed with its length. The goal is compared
// unrounded and inclusively: 5.0004 against 5 prints as 5.000 and is still "missed".
void PrintResult(std::string_view id, double value, std::string_view unit,
                 std::optional<double> goal, std::string_view what) {
  const int idLength = static_cast<int>(id.size());
  const int unitLength = static_cast<int>(unit.size());
  const int whatLength = static_cast<int>(what.size());
  if (goal) {
    std::printf("RESULT %.*s %.3f %.*s goal <= %.3f %s  %.*s\n", idLength, id.data(), value,
                unitLength, unit.data(), *goal, value <= *goal ? "met" : "missed", whatLength,
                what.data());
  } else {
    std::printf("RESULT %.*s %.3f %.*s info  %.*s\n", idLength, id.data(), value, unitLength,
                unit.data(), whatLength, what.data());
  }
  std::fflush(stdout);
}

// The two dashes stand in for value and unit, so the columns match those of PrintResult.
void PrintNotMeasured(std::string_view id, std::string_view why) {
  std::printf("RESULT %.*s - - not-measured  %.*s\n", static_cast<int>(id.size()), id.data(),
              static_cast<int>(why.size()), why.data());
  std::fflush(stdout);
}

}  // namespace lx4170::bench
