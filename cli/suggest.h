// SPDX-License-Identifier: MIT
#pragma once

// "Did you mean ...?": the known word that a mistyped one most likely means.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lx4170::ctl {

// The one word of `known` within two edits of `word` (an inserted, left-out or changed
// character, or two neighbours swapped; one edit for a word of up to four characters),
// letter case aside. None when `word` holds anything but letters, dashes and
// underscores, when nothing is that close, or when two words are equally close.
std::optional<std::string> Suggestion(std::string_view word, std::span<const std::string> known);

}  // namespace lx4170::ctl
