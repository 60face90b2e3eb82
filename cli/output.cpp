// SPDX-License-Identifier: MIT

#include "cli/output.h"

#include <cstdio>

namespace lx4170::ctl {

// Formats what the tool prints: joined lists, lines on the two standard streams, and JSON objects,
// which reach standard output through PrintLine.
std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += (text.empty() ? "" : ", ");
    text += item;
  }
  return text;
}

void PrintError(const std::string& text) {
  std::fprintf(stderr, "lx4170ctl: %s\n", text.c_str());
}

void PrintLine(const std::string& text) {
  std::fprintf(stdout, "%s\n", text.c_str());
}

void PrintJson(const Json& object) {
  Json versioned = {{"schema", kJsonSchema}};
  // update overwrites, so a "schema" key in object would replace the version, though it would keep
  // its first place.
  versioned.update(object);
  // With replace, bytes that are not valid UTF-8 become U+FFFD; the strict default would throw.
  PrintLine(versioned.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json ErrorJson(const std::string& key, std::int32_t code, const std::string& message,
               const std::optional<std::string>& setting) {
  return {{"key", key},
          {"code", code},
          {"message", message},
          {"setting", setting ? Json(*setting) : Json(nullptr)}};
}

}  // namespace lx4170::ctl
