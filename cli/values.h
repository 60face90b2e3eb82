// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/command_set.h"

namespace lx4170 {

// The entry of a setting's choice list (`titles`) that `value` names, or -1. A title
// counts as written, or in other letter case when that is the only such title. For
// length and the cuts a number also counts when it denotes exactly one entry: the sign,
// the decimals and the unit may be left out ("1%", "+1" and "1.0%" name "+1.0%"; "0.5mm"
// and "+0.5" name "+0.5mm"; "0" the zero entry).
int FindValue(SettingMode mode, const std::vector<std::string>& titles, std::string_view value);

}  // namespace lx4170
