// SPDX-License-Identifier: MIT

#pragma once

// What lx4170ctl writes: its lines on standard output and error, its --json objects, and
// the exit statuses.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "settings/profile.h"

namespace lx4170::ctl {

using Json = nlohmann::ordered_json;

// 3 is apply --check's "something would change"; a failure still gives 1.
enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitWouldChange = 3 };

// The version of the --json objects' shape, the first key of each.
inline constexpr int kJsonSchema = kProfileSchema;

// The items joined by ", ".
std::string Join(const std::vector<std::string>& items);

// A line on standard error, behind "lx4170ctl: ".
void PrintError(const std::string& text);
void PrintLine(const std::string& text);
// The object on one line, behind its "schema".
void PrintJson(const Json& object);

// An entry of an object's "errors".
Json ErrorJson(const std::string& key, std::int32_t code, const std::string& message,
               const std::optional<std::string>& setting);

}  // namespace lx4170::ctl
