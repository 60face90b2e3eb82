// SPDX-License-Identifier: MIT

#include "usb/hotplug.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lx4170 {
namespace {

// A string that is there and differs rejects the device even when the other one is missing:
// another make with no product gives nullopt, not kUnnamed. With no mismatch, one missing string
// is enough for kUnnamed, and kModel needs both strings equal.
TEST(MatchModel, StringsThatAreThereMustNameTheModel) {
  using Text = std::optional<std::string>;
  struct Case {
    Text manufacturer;
    Text product;
    // Empty means that the device is not the model; kUnnamed means that its strings leave the
    // question open.
    std::optional<HotplugMatch> expected;
  };
  const Case cases[] = {
      {.manufacturer = "Varnesk", .product = "LX-4170QDW", .expected = HotplugMatch::kModel},
      {.manufacturer = std::nullopt, .product = "LX-4170QDW", .expected = HotplugMatch::kUnnamed},
      {.manufacturer = "Varnesk", .product = std::nullopt, .expected = HotplugMatch::kUnnamed},
      {.manufacturer = std::nullopt, .product = std::nullopt, .expected = HotplugMatch::kUnnamed},
      {.manufacturer = "Quillon", .product = "LX-4170QDW", .expected = std::nullopt},
      {.manufacturer = "Varnesk", .product = "LX-4170", .expected = std::nullopt},
      {.manufacturer = "Quillon", .product = std::nullopt, .expected = std::nullopt},
      {.manufacturer = "varnesk",
       .product = "LX-4170QDW",
       .expected = std::nullopt},  // the comparison is exact, as the open's
      {.manufacturer = "Varnesk ", .product = "LX-4170QDW", .expected = std::nullopt},
      {.manufacturer = "",
       .product = "LX-4170QDW",
       .expected = std::nullopt},  // an empty string is not a missing one
  };
  for (const Case& c : cases) {
    // Missing strings print as (none), which keeps them apart from empty ones in a failure.
    EXPECT_EQ(MatchModel(c.manufacturer, c.product), c.expected)
        << c.manufacturer.value_or("(none)") << " / " << c.product.value_or("(none)");
  }
}

}  // namespace
}  // namespace lx4170
