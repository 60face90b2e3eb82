// SPDX-License-Identifier: MIT

#include "settings/alert_help.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx4170 {
namespace {

// Checks which pairs of alert key and error code make AlertExplanationKey return the key of an
// extra help text. Each Case holds one such pair and the expected key, nullopt where nothing is
// added, and the single test walks the list and compares. Rows that share a code but not a key,
// such as -3 with TransmitError and with CoverOpenError, prove that the code alone does not
// decide.
struct Case {
  std::string key;
  std::int32_t code;
  std::optional<std::string_view> explanation;
};

TEST(AlertExplanation, OnlyFailedExchangesDeniedOrBusyHaveOne) {
  const std::vector<Case> cases = {
      {.key = "GettingGetCommandError", .code = -3, .explanation = kAccessDeniedHelpKey},
      {.key = "GettingGetCommandError", .code = -6, .explanation = kPrinterBusyHelpKey},
      {.key = "TransmitError", .code = -3, .explanation = kAccessDeniedHelpKey},
      {.key = "FullcutSettingSetCommandError", .code = -6, .explanation = kPrinterBusyHelpKey},
      {.key = "HalfcutSettingGetCommandError", .code = -3, .explanation = kAccessDeniedHelpKey},
      {.key = "PowerSettingSetCommandError",
       .code = -4,
       .explanation = std::nullopt},  // no device: nothing to add
      {.key = "GettingGetCommandError",
       .code = -1002,
       .explanation = kMacRomanConverterMissingHelpKey},
      {.key = "TransmitError", .code = -1001, .explanation = kUtf16ConverterMissingHelpKey},
      {.key = "GettingGetCommandError", .code = -1003, .explanation = kRepliesUndecidedHelpKey},
      {.key = "GettingGetCommandError", .code = 0, .explanation = std::nullopt},
      {.key = "GettingGetCommandError", .code = 3, .explanation = std::nullopt},
      // These follow a status request that succeeded: the code is an earlier failure's.
      {.key = "CoverOpenError", .code = -3, .explanation = std::nullopt},
      {.key = "NoTapeError", .code = -6, .explanation = std::nullopt},
      {.key = "HulfcutSettingMatchingError", .code = -3, .explanation = std::nullopt},
      {.key = "NoValueSelectedError", .code = -3, .explanation = std::nullopt},
  };
  // EXPECT_EQ does not end the loop, so one run reports each wrong pair; the key and code are
  // streamed because the rows have no other label.
  for (const Case& c : cases) {
    EXPECT_EQ(AlertExplanationKey(c.key, c.code), c.explanation) << c.key << " " << c.code;
  }
}

}  // namespace
}  // namespace lx4170
