// SPDX-License-Identifier: MIT

#include "settings/alert_help.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx4170 {
namespace {

struct Case {
  std::string key;
  std::int32_t code;
  std::optional<std::string_view> explanation;
};

TEST(AlertExplanation, OnlyFailedExchangesDeniedOrBusyHaveOne) {
  const std::vector<Case> cases = {
      {"GettingGetCommandError", -3, kAccessDeniedHelpKey},
      {"GettingGetCommandError", -6, kPrinterBusyHelpKey},
      {"TransmitError", -3, kAccessDeniedHelpKey},
      {"FullcutSettingSetCommandError", -6, kPrinterBusyHelpKey},
      {"HalfcutSettingGetCommandError", -3, kAccessDeniedHelpKey},
      {"PowerSettingSetCommandError", -4, std::nullopt},  // no device: nothing to add
      {"GettingGetCommandError", -1002, kMacRomanConverterMissingHelpKey},
      {"TransmitError", -1001, kUtf16ConverterMissingHelpKey},
      {"GettingGetCommandError", 0, std::nullopt},
      {"GettingGetCommandError", 3, std::nullopt},
      // These follow a status request that succeeded: the code is an earlier failure's.
      {"CoverOpenError", -3, std::nullopt},
      {"NoTapeError", -6, std::nullopt},
      {"HulfcutSettingMatchingError", -3, std::nullopt},
      {"NoValueSelectedError", -3, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlertExplanationKey(c.key, c.code), c.explanation) << c.key << " " << c.code;
  }
}

}  // namespace
}  // namespace lx4170
