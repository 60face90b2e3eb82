// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/command_set.h"

namespace lx4170 {

// What a value typed for a setting names in its choice list.
struct ValueLookup {
  int index = -1;  // the entry named, or -1
  // The titles that `value` begins when it begins more than one of them.
  std::vector<std::string> candidates;
};

// The entry of a setting's choice list (`titles`) that `value` names, compared on what
// was typed: blanks (spaces and tabs) around it are left out, ASCII letters count in any
// case when that names only one title, and any other byte must be the title's own. For
// power and command mode a title also counts when `value` begins it and no other title
// ("esc" names "ESC/P", "zim" "Zimbrel Template"). For length and the cuts a number
// counts when it denotes exactly one entry: the sign, the leading zero, the decimals and
// the unit may be left out, and a decimal comma stands for the point ("1%", "+1", "1,0"
// and "1.0%" name "+1.0%"; "0.5mm", "+0.5" and ".5" name "+0.5mm"; "0" the zero entry).
ValueLookup FindValue(SettingMode mode, const std::vector<std::string>& titles,
                      std::string_view value);

// Whether `value` is `title` as a whole, compared as FindValue compares: the blanks around
// it left out, ASCII letters in any case.
bool SameWord(std::string_view value, std::string_view title);

}  // namespace lx4170
