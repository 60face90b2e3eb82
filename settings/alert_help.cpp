// SPDX-License-Identifier: MIT

#include "settings/alert_help.h"

namespace lx4170 {
namespace {

// Picks an explanation key from an alert's key and code: the alert key is tested first, and the
// code is looked up only when that key belongs to a failed exchange.
bool IsExchangeFailure(std::string_view alertKey) {
  // The endings match whatever stands before them, so "GettingGetCommandError" needs no test of
  // its own.
  return alertKey == "TransmitError" || alertKey.ends_with("SetCommandError") ||
         alertKey.ends_with("GetCommandError");
}

}  // namespace

std::optional<std::string_view> AlertExplanationKey(std::string_view alertKey, std::int32_t code) {
  if (!IsExchangeFailure(alertKey)) {
    return std::nullopt;
  }
  switch (code) {
    case host_error::kAccess:
      return kAccessDeniedHelpKey;
    case host_error::kBusy:
      return kPrinterBusyHelpKey;
    case kUtf16ConverterMissing:
      return kUtf16ConverterMissingHelpKey;
    case kMacRomanConverterMissing:
      return kMacRomanConverterMissingHelpKey;
    case kRepliesUndecided:
      return kRepliesUndecidedHelpKey;
    default:
      return std::nullopt;
  }
}

}  // namespace lx4170
