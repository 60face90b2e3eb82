// SPDX-License-Identifier: MIT

// The bare program that `lx4170ctl get --virtual STATEFILE` is measured against: the
// same five reads, each the host-layer calls the settings service makes for it with the
// same pauses (host_calls.cpp), over the same virtual printer kept in the same state
// file, and nothing around them: no service, no translations, no Qt, no trace or log.
// Prints the five stored values.
//
//   bench_bare_get STATEFILE

#include <cstdio>
#include <filesystem>

#include "bench/host_calls.h"
#include "settings/command_set.h"
#include "virtual/virtual_host.h"

int main(int argc, char** argv) {
  using namespace lx4170;
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_bare_get STATEFILE\n");
    return 2;
  }
  VirtualHost host{std::filesystem::path(argv[1])};
  int status = 0;
  for (const SettingMode mode : {ModePower, ModeCommand, ModeLength, ModeFullcut, ModeHalfcut}) {
    std::array<std::uint8_t, 32> reply{};
    if (!bench::ReadWithHostCalls(host, *GetCommand(mode), reply)) {
      status = 1;
    }
    std::printf("%d\n", static_cast<std::int8_t>(reply[30]));
  }
  return status;
}
