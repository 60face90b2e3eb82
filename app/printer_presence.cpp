// SPDX-License-Identifier: MIT

#include "app/printer_presence.h"

#include <algorithm>
#include <utility>

namespace lx4170 {

const FoundPrinter* PrinterPresence::chosenAmongPresent() const {
  const auto at = std::find_if(present_.begin(), present_.end(), [this](const FoundPrinter& p) {
    return !p.location.empty() && p.location == chosen_->location;
  });
  if (at != present_.end()) {
    return &*at;
  }
  const auto sameSerial = [this](const FoundPrinter& p) { return p.serial == chosen_->serial; };
  if (chosen_->serial && std::count_if(present_.begin(), present_.end(), sameSerial) == 1) {
    // Plugged into another port: its serial number is its own.
    return &*std::find_if(present_.begin(), present_.end(), sameSerial);
  }
  return nullptr;
}

bool PrinterPresence::Found(std::vector<FoundPrinter> printers, bool valuesShown, bool baseline,
                            const Usable& usable) {
  for (FoundPrinter& printer : printers) {
    // An empty serial number is none: it matches every printer.
    if (printer.serial && printer.serial->empty()) {
      printer.serial.reset();
    }
  }
  present_ = std::move(printers);

  if (!chosen_) {
    if (!present_.empty()) {
      const auto first =
          std::find_if(present_.begin(), present_.end(),
                       [&usable](const FoundPrinter& p) { return usable(p.location); });
      chosen_ = first != present_.end() ? *first : present_.front();
      away_ = false;
      read_wanted_ = !baseline && !valuesShown;
    }
    return false;
  }
  const FoundPrinter* here = chosenAmongPresent();
  if (here != nullptr && here->serial != chosen_->serial) {
    // Another printer at the chosen one's port: what the fields showed is not its.
    chosen_ = *here;
    away_ = false;
    read_wanted_ = !baseline;
    return true;
  }
  if (here != nullptr) {
    chosen_ = *here;
    if (away_) {
      away_ = false;
      read_wanted_ = !baseline;
    }
    return false;
  }
  if (!away_) {
    // The chosen printer left: no other takes its place unless the user chooses it.
    away_ = true;
    read_wanted_ = false;
    return true;
  }
  return false;
}

bool PrinterPresence::Choose(std::size_t index) {
  if (index >= present_.size()) {
    return false;
  }
  chosen_ = present_[index];
  away_ = false;
  return true;
}

bool PrinterPresence::TakeReadWanted() {
  return std::exchange(read_wanted_, false);
}

bool PrinterPresence::IsChosenHere(const FoundPrinter& printer) const {
  return chosen_ && !away_ && printer.location == chosen_->location;
}

const FoundPrinter* PrinterPresence::pinned(bool hotplug) const {
  if (chosen_ && !chosen_->location.empty() && (hotplug || present_.size() > 1)) {
    return &*chosen_;
  }
  return nullptr;
}

}  // namespace lx4170
