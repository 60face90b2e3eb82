// SPDX-License-Identifier: MIT

#pragma once

// What the tests hand to a run of the built lx4170ctl: its argument vector and an
// environment of their own, so that the machine's locale and virtual-printer settings
// never reach it.

#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace lx4170 {

// The tool's path followed by `args`.
inline std::vector<std::string> ToolArguments(const std::vector<std::string>& args) {
  std::vector<std::string> argv{LX4170CTL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// This process's environment without locale and LX4170_ variables, with LANG=C.UTF-8,
// then `extra` on top, as NAME=VALUE entries.
inline std::vector<std::string> ToolEnvironment(
    const std::map<std::string, std::string>& extra = {}) {
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::size_t equals = entry.find('=');
    const std::string name = entry.substr(0, equals);
    if (equals == std::string::npos || name.starts_with("LANG") || name.starts_with("LC_") ||
        name.starts_with("LX4170_")) {
      continue;
    }
    variables[name] = entry.substr(equals + 1);
  }
  variables["LANG"] = "C.UTF-8";
  for (const auto& [name, value] : extra) {
    variables[name] = value;
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) {
    environment.push_back(name + "=" + value);
  }
  return environment;
}

// The null-terminated pointer array of `texts`, as exec and posix_spawn take it; valid
// while `texts` lives unchanged.
inline std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace lx4170
