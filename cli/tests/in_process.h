// SPDX-License-Identifier: MIT

#pragma once

// lx4170ctl run in the test's own process, where an emulated USB bus lives, with its
// standard output and standard error captured through files in `dir`.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/ctl.h"
#include "cli/tests/output.h"
#include "platform/tests/files.h"

namespace lx4170 {

inline Output RunInProcess(std::vector<std::string> args, const std::filesystem::path& dir) {
  args.insert(args.begin(), "lx4170ctl");
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  const std::filesystem::path out = dir / "out";
  const std::filesystem::path err = dir / "err";
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out_fd, STDOUT_FILENO);
  dup2(err_fd, STDERR_FILENO);
  Output result;
  result.exit = RunLx4170ctl(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  for (const int fd : {saved_out, saved_err, out_fd, err_fd}) {
    close(fd);
  }
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

}  // namespace lx4170
