// SPDX-License-Identifier: MIT

#pragma once

// Which printers of the model are present and which of them the window talks to, kept
// across searches by location, or by serial number where that is the printer's own.
// Plain data: the controller shows what it decides.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "usb/usb.h"

namespace lx4170 {

class PrinterPresence {
 public:
  // Whether the printer at a location can be used.
  using Usable = std::function<bool(const std::string& location)>;

  // The printers a search found, in its order. With none chosen the first usable one is
  // chosen (the first where none is); the chosen one found at its location or, by its
  // serial number alone, at another port stays chosen; another printer at its location
  // replaces it. `valuesShown`: the fields show values read from a printer; `baseline`:
  // the printers present at start-up, for which nothing is read. True when the fields
  // no longer show the chosen printer's values.
  bool Found(std::vector<FoundPrinter> printers, bool valuesShown, bool baseline,
             const Usable& usable);
  // The user chose the printer at `index` of those present; false (nothing changes) when
  // there is none there.
  bool Choose(std::size_t index);
  // Whether a read of the chosen printer is wanted, and the want cleared.
  bool TakeReadWanted();

  const std::vector<FoundPrinter>& present() const { return present_; }
  // The printer the window talks to, when one is known; it may be away.
  const std::optional<FoundPrinter>& chosen() const { return chosen_; }
  // The chosen printer was unplugged.
  bool away() const { return away_; }
  // Whether `printer` is the chosen one and here.
  bool IsChosenHere(const FoundPrinter& printer) const;
  // The choice among the printers shows: several are present, or the chosen one is away
  // and another is here.
  bool choiceShown() const { return present_.size() > 1 || (away_ && !present_.empty()); }
  // The printer every exchange is restricted to, or none (any printer of the model).
  // Without hotplug a single printer is whichever of the model is found: its port may
  // change unnoticed.
  const FoundPrinter* pinned(bool hotplug) const;

 private:
  const FoundPrinter* chosenAmongPresent() const;

  std::vector<FoundPrinter> present_;
  std::optional<FoundPrinter> chosen_;
  bool away_ = false;
  // A printer arrived while no values were shown, or the chosen one came back.
  bool read_wanted_ = false;
};

}  // namespace lx4170
