// SPDX-License-Identifier: MIT

#include "settings/profile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lx4170 {
namespace {

using Json = nlohmann::ordered_json;

bool IsSetting(std::string_view key) {
  return std::any_of(kProfileSettings.begin(), kProfileSettings.end(),
                     [key](const SettingName& entry) { return entry.name == key; });
}

}  // namespace

ParsedProfile ParseProfile(std::string_view text) {
  ParsedProfile parsed;
  const Json profile = Json::parse(text.begin(), text.end(), nullptr, false);
  if (profile.is_discarded() || !profile.is_object()) {
    parsed.notAnObject = true;
    return parsed;
  }
  for (const auto& [key, value] : profile.items()) {
    // What `get --json` printed is a profile as it stands; one with errors came from a
    // read that failed and is refused.
    const bool noErrors = key == "errors" && value.is_array() && value.empty();
    if (key == "schema") {
      if (value != Json(kProfileSchema)) {
        parsed.otherSchema = value.dump();
      }
    } else if (!IsSetting(key) && !noErrors) {
      parsed.unknownKeys.push_back(key);
    }
  }
  for (const SettingName& entry : kProfileSettings) {
    const auto found = profile.find(std::string(entry.name));
    if (found != profile.end()) {
      parsed.values.push_back(
          {entry.mode, found->is_string() ? found->get<std::string>() : found->dump()});
    }
  }
  return parsed;
}

std::string ProfileText(std::span<const std::pair<SettingMode, std::optional<std::string>>> shown) {
  Json object = Json::object();
  object["schema"] = kProfileSchema;
  for (const SettingName& entry : kProfileSettings) {
    const auto value = std::find_if(shown.begin(), shown.end(),
                                    [&entry](const auto& s) { return s.first == entry.mode; });
    if (value != shown.end()) {
      object[std::string(entry.name)] = value->second ? Json(*value->second) : Json(nullptr);
    }
  }
  object["errors"] = Json::array();
  return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace lx4170
