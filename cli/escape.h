#pragma once

#include <string>
#include <string_view>

namespace lx4170 {

// Text that came from a device or a state file, made safe to print on a terminal:
// control characters (C0, DEL) and bytes that are not UTF-8 are written as \xNN, the
// C1 controls as \u0080 to \u009F; everything else stays as it is.
std::string Printable(std::string_view text);

}  // namespace lx4170
