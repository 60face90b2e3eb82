// SPDX-License-Identifier: MIT

#pragma once

// What a valid command line asks for, and the check of a value typed for a setting.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/texts.h"
#include "settings/command_set.h"
#include "settings/profile.h"

namespace lx4170::ctl {

// What a valid command line asks for.
struct Request {
  std::vector<SettingMode> modes;     // get: the settings; set, test-print: one; reset: the group
  int index = -1;                     // set, test-print: the entry of the value
  std::vector<ProfileEntry> profile;  // in the order of kSettings
  bool check = false;                 // apply --check
  // Whether it looks at the printers: a completion script for a shell needs no printer,
  // nor the virtual printers' state files.
  bool needsPrinters = true;
  // --all: a printer that gives no answer to a read is asked nothing more, so that it
  // holds up the run of every printer by one read budget, not by one per setting.
  bool stopWhenSilent = false;
};

struct Checked {
  std::optional<Request> request;
  Message error;
  std::optional<std::string> setting;  // the setting the error concerns
};

Checked Fail(Message message, std::optional<std::string> setting = std::nullopt);

// The entry of `mode`'s list that `value` names, or the usage error that says it does not.
Checked CheckValue(SettingMode mode, std::string_view value, const Texts& texts, Request request);

}  // namespace lx4170::ctl
