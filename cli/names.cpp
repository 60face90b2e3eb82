// SPDX-License-Identifier: MIT

#include "cli/names.h"

namespace lx4170::ctl {

// Scans kSettings for the mode; one with no entry gives an empty string.
std::string NameOf(SettingMode mode) {
  for (const Name& entry : kSettings) {
    if (entry.mode == mode) {
      return std::string(entry.name);
    }
  }
  return {};
}

}  // namespace lx4170::ctl
