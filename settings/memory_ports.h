// SPDX-License-Identifier: MIT

#pragma once

// Ports of the settings service held in memory: a choice list filled like the window's
// pop-up buttons and a value field that keeps its text. The command-line tool and the
// benchmarks use them.

#include <string>
#include <string_view>
#include <vector>

#include "settings/ports.h"

namespace lx4170 {

class ChoiceListInMemory final : public ChoiceList {
 public:
  explicit ChoiceListInMemory(std::vector<std::string> titles = {}, int selected = -1);

  int numberOfItems() const override { return static_cast<int>(titles_.size()); }
  std::string itemTitleAtIndex(int index) const override;
  int indexOfSelectedItem() const override { return selected_; }
  // An index outside the list selects no entry.
  void selectItemAtIndex(int index) override;
  int indexOfItemWithTitle(std::string_view title) const override;

  const std::vector<std::string>& titles() const { return titles_; }

 private:
  std::vector<std::string> titles_;
  int selected_;
};

class ValueFieldInMemory final : public ValueField {
 public:
  void setStringValue(std::string_view text) override { text_ = text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace lx4170
