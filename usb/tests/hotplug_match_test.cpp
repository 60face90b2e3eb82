// SPDX-License-Identifier: MIT

#include "usb/hotplug.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lx4170 {
namespace {

TEST(MatchModel, StringsThatAreThereMustNameTheModel) {
  using Text = std::optional<std::string>;
  struct Case {
    Text manufacturer;
    Text product;
    std::optional<HotplugMatch> expected;
  };
  const Case cases[] = {
      {"Varnesk", "LX-4170QDW", HotplugMatch::kModel},
      {std::nullopt, "LX-4170QDW", HotplugMatch::kUnnamed},
      {"Varnesk", std::nullopt, HotplugMatch::kUnnamed},
      {std::nullopt, std::nullopt, HotplugMatch::kUnnamed},
      {"Quillon", "LX-4170QDW", std::nullopt},
      {"Varnesk", "LX-4170", std::nullopt},
      {"Quillon", std::nullopt, std::nullopt},
      {"varnesk", "LX-4170QDW", std::nullopt},  // the comparison is exact, as the open's
      {"Varnesk ", "LX-4170QDW", std::nullopt},
      {"", "LX-4170QDW", std::nullopt},  // an empty string is not a missing one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchModel(c.manufacturer, c.product), c.expected)
        << c.manufacturer.value_or("(none)") << " / " << c.product.value_or("(none)");
  }
}

}  // namespace
}  // namespace lx4170
