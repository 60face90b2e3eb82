// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lx4170 {

// A text that may be absent, as a view of the kept string (valid while it lives) and
// as a copy of a view to keep.
inline std::optional<std::string_view> View(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}
inline std::optional<std::string> Copy(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(std::in_place, *text) : std::nullopt;
}

}  // namespace lx4170
