// SPDX-License-Identifier: MIT

#include "app/printer_presence.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lx4170 {
namespace {

// The serial number is optional: std::nullopt and an empty string are different inputs, and the
// tests use both.
FoundPrinter At(std::string location, std::optional<std::string> serial) {
  FoundPrinter printer;
  printer.location = std::move(location);
  printer.serial = std::move(serial);
  return printer;
}

// For tests in which usability plays no part: the first printer found is then the chosen one.
const PrinterPresence::Usable kAllUsable = [](const std::string&) { return true; };

TEST(PrinterPresenceTest, TheFirstUsablePrinterIsChosenAndReadOnlyAfterStartUpWithNoValues) {
  struct Case {
    bool baseline;
    bool valuesShown;
    bool read;
  };
  // A read is wanted only when the call is neither the baseline nor made with values on show;
  // either one alone is enough to prevent it.
  for (const Case c :
       {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}}) {
    PrinterPresence presence;
    const auto usable = [](const std::string& location) { return location != "1-1"; };
    // Refusing "1-1" makes "1-2" the choice, ahead of "1-3", which is just as usable. The result
    // is false even with values shown, as no earlier choice has left.
    EXPECT_FALSE(presence.Found({At("1-1", "A"), At("1-2", "B"), At("1-3", "C")}, c.valuesShown,
                                c.baseline, usable));
    ASSERT_TRUE(presence.chosen());
    EXPECT_EQ(presence.chosen()->location, "1-2");
    EXPECT_EQ(presence.TakeReadWanted(), c.read) << c.baseline << c.valuesShown;
    // Taking the wish also clears it, so one finding leads to one read at most.
    EXPECT_FALSE(presence.TakeReadWanted());
  }
  // None usable: the first.
  PrinterPresence presence;
  presence.Found({At("1-1", "A"), At("1-2", "B")}, false, false,
                 [](const std::string&) { return false; });
  EXPECT_EQ(presence.chosen()->location, "1-1");
}

TEST(PrinterPresenceTest, TheChosenPrinterLeavesAndComesBackWithoutAnotherTakingItsPlace) {
  PrinterPresence presence;
  // Found as the baseline, so no read is pending and the one taken at the end can only come from
  // the printer's return.
  presence.Found({At("1-1", "A"), At("1-2", "B")}, false, true, kAllUsable);

  EXPECT_TRUE(presence.Found({At("1-2", "B")}, true, false, kAllUsable));  // the fields go
  EXPECT_TRUE(presence.away());
  EXPECT_EQ(presence.chosen()->location, "1-1");
  EXPECT_TRUE(presence.choiceShown());  // the other one may be chosen
  EXPECT_FALSE(presence.IsChosenHere(presence.present().front()));
  EXPECT_FALSE(presence.TakeReadWanted());
  // Still away: nothing more to clear.
  EXPECT_FALSE(presence.Found({At("1-2", "B")}, false, false, kAllUsable));

  // The returning printer is second in the list now, yet it is the chosen one again; with no
  // values shown, a read is wanted.
  EXPECT_FALSE(presence.Found({At("1-2", "B"), At("1-1", "A")}, false, false, kAllUsable));
  EXPECT_FALSE(presence.away());
  EXPECT_TRUE(presence.IsChosenHere(At("1-1", "A")));
  EXPECT_TRUE(presence.TakeReadWanted());
}

TEST(PrinterPresenceTest, ThePrinterIsFollowedByItsOwnSerialNumberOnly) {
  struct Case {
    const char* name;
    std::optional<std::string> chosenSerial;
    std::vector<FoundPrinter> after;
    bool showUnknown;
    std::optional<std::string> chosenAt;  // none: away
    std::optional<std::string> serialAfter;
  };
  // Each row starts with the chosen printer at "1-1". Serial "A" seen once at "1-5" is followed
  // there and the values stay. Seen at both "1-5" and "1-6" it is ambiguous, so the printer counts
  // as away. Serial "Z" at "1-1" takes over the choice, but the values shown are not its own and
  // have to go.
  const Case cases[] = {
      {"moved to another port", "A", {At("1-5", "A"), At("1-2", "B")}, false, "1-5", "A"},
      {"its serial number twice", "A", {At("1-5", "A"), At("1-6", "A")}, true, {}, "A"},
      {"an empty serial number is none", "", {At("1-5", ""), At("1-2", "B")}, true, {}, {}},
      {"another printer at its port", "A", {At("1-1", "Z"), At("1-2", "B")}, true, "1-1", "Z"},
      {"no serial number at its port", {}, {At("1-1", std::nullopt)}, false, "1-1", {}},
  };
  for (const Case& c : cases) {
    PrinterPresence presence;
    presence.Found({At("1-1", c.chosenSerial), At("1-2", "B")}, false, true, kAllUsable);
    EXPECT_EQ(presence.Found(c.after, true, false, kAllUsable), c.showUnknown) << c.name;
    EXPECT_EQ(presence.away(), !c.chosenAt) << c.name;
    // While away, the choice keeps its last location, "1-1".
    EXPECT_EQ(presence.chosen()->location, c.chosenAt.value_or("1-1")) << c.name;
    EXPECT_EQ(presence.chosen()->serial, c.serialAfter) << c.name;
  }
}

TEST(PrinterPresenceTest, ExchangesArePinnedToTheChosenPrinterWhereItsPortIsKnownToStay) {
  PrinterPresence one;
  EXPECT_EQ(one.pinned(true), nullptr);  // none chosen
  one.Found({At("1-1", "A")}, false, true, kAllUsable);
  // A printer chosen by Found alone is pinned only when the argument is true; after Choose below,
  // false is enough.
  EXPECT_EQ(one.pinned(false), nullptr);
  ASSERT_NE(one.pinned(true), nullptr);
  EXPECT_EQ(one.pinned(true)->location, "1-1");
  EXPECT_FALSE(one.choiceShown());

  PrinterPresence two;
  two.Found({At("1-1", "A"), At("1-2", "B")}, false, true, kAllUsable);
  ASSERT_TRUE(two.Choose(1));
  ASSERT_NE(two.pinned(false), nullptr);
  EXPECT_EQ(two.pinned(false)->location, "1-2");
  // Indexes start at 0, so 2 is past the two printers: the call is refused and the earlier choice
  // stands.
  EXPECT_FALSE(two.Choose(2));
  EXPECT_EQ(two.chosen()->location, "1-2");

  PrinterPresence unknownPort;
  // An empty location gives nothing to pin to, whatever the argument.
  unknownPort.Found({At("", "A")}, false, true, kAllUsable);
  EXPECT_EQ(unknownPort.pinned(true), nullptr);
}

}  // namespace
}  // namespace lx4170
