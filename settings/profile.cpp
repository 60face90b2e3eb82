// SPDX-License-Identifier: MIT

#include "settings/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "platform/fd.h"

namespace lx4170 {
namespace {

using Json = nlohmann::ordered_json;

// Turns profile text into settings and back, and loads that text from a path or standard input.
// ParseProfile collects what it finds wrong in separate fields, so one pass can report several
// problems; only malformed text or a non-object ends it early. Reading and parsing are separate
// steps: ReadProfile hands over raw text and does not look at its JSON.
bool IsSetting(std::string_view key) {
  return std::any_of(kProfileSettings.begin(), kProfileSettings.end(),
                     [key](const SettingName& entry) { return entry.name == key; });
}

}  // namespace

ParsedProfile ParseProfile(std::string_view text) {
  ParsedProfile parsed;
  JsonDocument document = ParseJsonDocument(text);
  if (document.problem) {
    parsed.malformed = std::move(document.problem);
    return parsed;
  }
  const Json& profile = document.value;
  if (!profile.is_object()) {
    parsed.notAnObject = true;
    return parsed;
  }
  for (const auto& [key, value] : profile.items()) {
    if (key == "schema") {
      // Numbers compare by value, so 1.0 passes as 1, while the string "1" is refused and kept
      // with its quotes.
      if (value != Json(kProfileSchema)) {
        parsed.otherSchema = value.dump(-1, ' ', false, Json::error_handler_t::replace);
      }
    } else if (key == "errors") {
      // What `get --json` printed is a profile as it stands; one with errors came from a
      // read that failed and is refused.
      if (!value.is_array() || !value.empty()) {
        // Starts as an empty list that the loop below fills. Being present is enough to make ok()
        // false, even if no setting gets named.
        parsed.failedRead.emplace();
      }
    } else if (!IsSetting(key)) {
      parsed.unknownKeys.push_back(key);
    }
  }
  const auto errors = profile.find("errors");
  // Walking the table rather than the object gives table order whatever order the file uses.
  for (const SettingName& entry : kProfileSettings) {
    const auto found = profile.find(std::string(entry.name));
    if (found != profile.end()) {
      // A value that is not a string is kept as its JSON text: 5 becomes "5" and null becomes
      // "null".
      parsed.values.push_back(
          {entry.mode, found->is_string()
                           ? found->get<std::string>()
                           : found->dump(-1, ' ', false, Json::error_handler_t::replace)});
    }
    if (!parsed.failedRead) {
      continue;
    }
    bool named = found != profile.end() && found->is_null();
    if (errors != profile.end() && errors->is_array()) {
      for (const Json& error : *errors) {
        // An error object without "setting" yields null here, which equals no name.
        named = named ||
                (error.is_object() && error.value("setting", Json()) == std::string(entry.name));
      }
    }
    if (named) {
      parsed.failedRead->emplace_back(entry.name);
    }
  }
  return parsed;
}

ProfileRead ReadProfile(const std::string& path) {
  ProfileRead read;
  const bool standardInput = path == "-";
  // Not blocking while it is looked at: a FIFO without a writer must not hang the open.
  Fd opened(standardInput ? -1
                          : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const int fd = standardInput ? STDIN_FILENO : opened.get();
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    read.problem = ProfileRead::Problem::kSystem;
    read.error = errno;
    return read;
  }
  if (S_ISDIR(st.st_mode)) {
    read.problem = ProfileRead::Problem::kFolder;
    return read;
  }
  // Standard input is exempt, so a terminal or other device can feed it.
  if (!standardInput && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    read.problem = ProfileRead::Problem::kNotAFile;
    return read;
  }
  // Only a regular file has a size to check up front; for other input the limit shows up as
  // kTooLarge from ReadJsonFile.
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > kMaxJsonFileSize) {
    read.problem = ProfileRead::Problem::kTooLarge;
    return read;
  }
  // A FIFO is opened again, blocking, to wait for its writer, as a reader of one does.
  if (!standardInput && S_ISFIFO(st.st_mode)) {
    opened = Fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    struct stat again {};
    // The path is resolved a second time, so device and inode must match the FIFO first examined;
    // a replaced one is reported as ENOENT.
    if (!opened.valid() || ::fstat(opened.get(), &again) != 0 || again.st_dev != st.st_dev ||
        again.st_ino != st.st_ino) {
      read.problem = ProfileRead::Problem::kSystem;
      read.error = opened.valid() ? ENOENT : errno;
      return read;
    }
  } else if (!standardInput) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  // The descriptor is fetched from opened again because fd still holds the number from before a
  // FIFO was reopened.
  switch (ReadJsonFile(standardInput ? STDIN_FILENO : opened.get(), read.text)) {
    case JsonRead::kWhole:
      break;
    case JsonRead::kTooLarge:
      read.problem = ProfileRead::Problem::kTooLarge;
      break;
    case JsonRead::kFailed:
      read.problem = ProfileRead::Problem::kSystem;
      read.error = errno;
      break;
  }
  // Text read before a failure is dropped, so a caller never gets part of a profile.
  if (read.problem != ProfileRead::Problem::kNone) {
    read.text.clear();
  }
  return read;
}

std::string ProfileText(std::span<const std::pair<SettingMode, std::optional<std::string>>> shown) {
  Json object = Json::object();
  object["schema"] = kProfileSchema;
  for (const SettingName& entry : kProfileSettings) {
    const auto value = std::find_if(shown.begin(), shown.end(),
                                    [&entry](const auto& s) { return s.first == entry.mode; });
    if (value != shown.end()) {
      // A setting absent from shown is left out, while one present without a value is written as
      // null.
      object[std::string(entry.name)] = value->second ? Json(*value->second) : Json(nullptr);
    }
  }
  object["errors"] = Json::array();
  // Invalid UTF-8 is replaced instead of making dump throw.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace lx4170
