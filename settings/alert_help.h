// SPDX-License-Identifier: MIT

#pragma once

// A second line for an alert whose exchange failed for a reason the user can mend: no
// permission for the printer's USB device, another program holding it, a missing text
// converter, or replies that could not be told from other programs' ones
// (host_error::kAccess, host_error::kBusy and the TransportStatus values of usb/usb.h).
// The window shows it as the alert's informative text, the command-line tool on the next
// line.

#include <cstdint>
#include <optional>
#include <string_view>

#include "usb/host.h"
#include "usb/usb.h"

namespace lx4170 {

// Strings-table keys of the explanations.
inline constexpr std::string_view kAccessDeniedHelpKey = "AccessDeniedHelp";
inline constexpr std::string_view kPrinterBusyHelpKey = "PrinterBusyHelp";
inline constexpr std::string_view kUtf16ConverterMissingHelpKey = "Utf16ConverterMissingHelp";
inline constexpr std::string_view kMacRomanConverterMissingHelpKey = "MacRomanConverterMissingHelp";
inline constexpr std::string_view kRepliesUndecidedHelpKey = "RepliesUndecidedHelp";

// The key of the explanation for an alert raised with `alertKey` and `code`, or none.
// Only the alerts of a failed exchange ("TransmitError", "GettingGetCommandError" and
// the "...SetCommandError"/"...GetCommandError" ones) have one: the others show a code
// left by an earlier failure, or 0.
std::optional<std::string_view> AlertExplanationKey(std::string_view alertKey, std::int32_t code);

}  // namespace lx4170
