// SPDX-License-Identifier: MIT

#pragma once

// The profile that apply reads: a file of settings checked as a request, or the usage
// error that says what is wrong with it, by the rule the window follows too.

#include <string>

#include "cli/request.h"
#include "cli/texts.h"
#include "settings/profile.h"

namespace lx4170::ctl {

// This program's choice lists as a profile's values are matched against them.
ProfileLists ProgramLists(const Texts& texts);

// `request` with the values of the profile in `file` (or standard input for "-").
Checked CheckProfile(const std::string& file, const Texts& texts, Request request);

}  // namespace lx4170::ctl
