// SPDX-License-Identifier: MIT

// The bare program that `lx4170ctl get --virtual STATEFILE` is measured against, as
// lean as the job allows: the state file read with libc and parsed as JSON (what the
// virtual printer needs to answer), and for each of the five settings the pause that
// the settings service makes for one read (one wait for the next tick, as the reply
// comes at once). Nothing else: no host layer, no service, no translations, no trace or
// log. Prints the five stored values of each printer.
//
// With several state files it stands for `lx4170ctl --all get`: the printers run in
// at most PARALLEL threads at a time (lx4170ctl's own cap, given by bench/cli), each
// thread taking the next printer when it is done with one.
//
//   bench_bare_get [--parallel PARALLEL] STATEFILE...

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/tick.h"

namespace {

constexpr std::array<const char*, 5> kSettings{"power", "command_mode", "length", "full_cut",
                                               "half_cut"};

// The five values of one printer, or false when its file cannot be read or parsed.
bool ReadPrinter(const char* path, std::array<int, 5>& values) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  std::string text;
  std::array<char, 4096> buffer;
  ssize_t n = 0;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  const nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
  if (n < 0 || state.is_discarded()) {
    return false;
  }
  const auto settings = state.find("settings");
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    lx4170::WaitForTickChange();  // the read cycle's pause
    values[i] = 0;
    if (settings != state.end() && settings->contains(kSettings[i])) {
      values[i] = (*settings)[kSettings[i]].get<int>();
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t parallel = 1;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--parallel") == 0) {
    parallel = std::strtoul(argv[2], nullptr, 10);
    first = 3;
  }
  if (first >= argc || parallel == 0) {
    std::fprintf(stderr, "usage: bench_bare_get [--parallel PARALLEL] STATEFILE...\n");
    return 2;
  }
  const auto count = static_cast<std::size_t>(argc - first);
  std::vector<std::array<int, 5>> values(count);
  std::vector<char> ok(count, 0);
  std::atomic<std::size_t> next = 0;
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      ok[i] = ReadPrinter(argv[first + static_cast<int>(i)], values[i]) ? 1 : 0;
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < std::min(count, parallel); ++i) {
    workers.emplace_back(worker);
  }
  worker();
  for (std::thread& thread : workers) {
    thread.join();
  }
  int status = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (ok[i] == 0) {
      status = 1;
    }
    std::printf("%d %d %d %d %d\n", values[i][0], values[i][1], values[i][2], values[i][3],
                values[i][4]);
  }
  return status;
}
