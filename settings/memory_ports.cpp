// SPDX-License-Identifier: MIT

#include "settings/memory_ports.h"

#include <algorithm>

namespace lx4170 {

// Keeps a list of titles and one selected position. The constructor selects through
// selectItemAtIndex, so a starting index past the titles, such as 3 of 3, ends as -1.
ChoiceListInMemory::ChoiceListInMemory(std::vector<std::string> titles, int selected)
    : titles_(std::move(titles)), selected_(-1) {
  selectItemAtIndex(selected);
}

std::string ChoiceListInMemory::itemTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfItems()) {
    return std::string();
  }
  return titles_[static_cast<std::size_t>(index)];
}

void ChoiceListInMemory::selectItemAtIndex(int index) {
  selected_ = index >= 0 && index < numberOfItems() ? index : -1;
}

int ChoiceListInMemory::indexOfItemWithTitle(std::string_view title) const {
  // The match is exact, and among equal titles the first wins.
  const auto it = std::find(titles_.begin(), titles_.end(), title);
  return it == titles_.end() ? -1 : static_cast<int>(it - titles_.begin());
}

}  // namespace lx4170
