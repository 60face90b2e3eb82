// SPDX-License-Identifier: MIT

#include "cli/suggest.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace lx4170::ctl {
namespace {

// Finds the known word nearest to a mistyped one by counting edits between lowercased copies, and
// gives none when the nearest is too far or not unique.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Edits between `a` and `b`: insertions, deletions, substitutions and swaps of two
// neighbours (optimal string alignment).
std::size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b; row and
  // column 0 stand for an empty prefix.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) {
    d[i][0] = i;
  }
  for (std::size_t j = 0; j <= b.size(); ++j) {
    d[0][j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap counts as one edit: for "ab" and "ba" the line above gives 2, this one d[0][0] + 1
      // = 1. The tests on i and j keep the indexes from going below zero.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> Suggestion(std::string_view word, std::span<const std::string> known) {
  const bool wordLike = !word.empty() && std::ranges::all_of(word, [](unsigned char c) {
    return std::isalpha(c) != 0 || c == '-' || c == '_';
  });
  if (!wordLike) {
    return std::nullopt;
  }
  const std::string lower = Lower(word);
  const std::size_t limit = word.size() <= 4 ? 1 : 2;
  std::optional<std::string> best;
  std::size_t bestDistance = limit + 1;
  bool tie = false;
  for (const std::string& candidate : known) {
    const std::size_t distance = Distance(lower, Lower(candidate));
    // Distance 0 is a word that differs at most in letter case, so it is not offered as a
    // correction.
    if (distance == 0 || distance > limit) {
      continue;
    }
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
      // A nearer word cancels an earlier tie: distances 2, 2, 1 yield the third word.
      tie = false;
    } else if (distance == bestDistance) {
      tie = true;
    }
  }
  return tie ? std::nullopt : best;
}

}  // namespace lx4170::ctl
