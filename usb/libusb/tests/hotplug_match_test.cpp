/*
 * Checks which manufacturer and product strings make a device count as the printer, and what a
 * libusb status is turned into as a message. A table pairs string combinations with the expected
 * match and one loop runs them all through MatchModel. A second test looks for key phrases in the
 * texts of HotplugProblem. Both functions take plain values, so no device or bus is needed.
 */
#include <gtest/gtest.h>
#include <libusb.h>

#include <optional>
#include <string>

#include "usb/libusb/hotplug_monitor.h"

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
  // One wrong string rules a device out even if the other is missing: "Quillon" without a product
  // gives no match, "Varnesk" without one gives kUnnamed.
  for (const Case& c : cases) {
    EXPECT_EQ(MatchModel(c.manufacturer, c.product), c.expected)
        << c.manufacturer.value_or("(none)") << " / " << c.product.value_or("(none)");
  }
}

TEST(HotplugProblem, SaysWhatFailedAndWhatToDo) {
  EXPECT_EQ(HotplugProblem(0), "");
  EXPECT_NE(HotplugProblem(LIBUSB_ERROR_NOT_SUPPORTED).find("cannot report"), std::string::npos);
  EXPECT_NE(HotplugProblem(LIBUSB_ERROR_IO).find("libusb error -1"), std::string::npos);
  for (const int status : {LIBUSB_ERROR_NOT_SUPPORTED, LIBUSB_ERROR_IO}) {
    EXPECT_NE(HotplugProblem(status).find("read the settings again"), std::string::npos);
  }
}

}  // namespace
}  // namespace lx4170
