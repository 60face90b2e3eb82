// SPDX-License-Identifier: MIT

#pragma once

// The part every benchmark program shares: runs the registered Google Benchmarks with
// the suite's default flags, keeps the median of each benchmark, and prints the figure
// the program is about as a RESULT line that bench/run collects.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx4170::bench {

// The median over the repetitions of one benchmark.
struct Median {
  double seconds = 0;  // real (or manual) time per iteration
  std::map<std::string, double> counters;
};

class Results {
 public:
  // Runs every benchmark registered in the program. The defaults come before the
  // caller's arguments, so a flag given on the command line wins.
  static Results Run(int argc, char** argv, const std::vector<std::string>& defaults = {});

  // The median of the benchmark registered as `name` (e.g. "service_read/real_pause"),
  // whatever Google Benchmark appended to it; none if it did not run.
  std::optional<Median> Find(std::string_view name) const;
  // Every benchmark ran without error.
  bool ok() const { return ok_; }

 private:
  std::map<std::string, Median, std::less<>> medians_;
  bool ok_ = true;
};

// Prints
//   RESULT <id> <value> <unit> goal <= <goal> <met|missed>  <what>
// (or "info" instead of a goal) on standard output.
void PrintResult(std::string_view id, double value, std::string_view unit,
                 std::optional<double> goal, std::string_view what);

// Prints that a figure could not be measured and why:
//   RESULT <id> - - not-measured  <why>
void PrintNotMeasured(std::string_view id, std::string_view why);

}  // namespace lx4170::bench
