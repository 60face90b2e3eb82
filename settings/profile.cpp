// SPDX-License-Identifier: MIT

#include "settings/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/fd.h"
#include "platform/format.h"
#include "settings/values.h"

namespace lx4170 {
namespace {

using Json = nlohmann::ordered_json;

// Reads a settings profile, checks it against the choice lists, applies it to the printer, and
// writes such profiles as JSON. LoadProfile passes the text from ReadProfile to CheckProfileText,
// which ends with either one problem and no entries, or a list of modes and list indexes.
// ApplyProfile takes that list and reaches the printer only through the callbacks in ProfileRun;
// it writes nothing unless the settings in the list were all read first. Problems and results come
// out as message keys with arguments, so the wording is left to the caller.
bool IsSetting(std::string_view key) {
  return std::any_of(kProfileSettings.begin(), kProfileSettings.end(),
                     [key](const SettingName& entry) { return entry.name == key; });
}

}  // namespace

// Returns early only for text that is not JSON or not an object. Other findings are gathered side
// by side, and CheckProfileText decides which of them is reported.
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
      // Compared as JSON values, so the right number written as a string does not match. A profile
      // without a "schema" key leaves `otherSchema` unset and is accepted.
      if (value != Json(kProfileSchema)) {
        parsed.otherSchema = value.dump(-1, ' ', false, Json::error_handler_t::replace);
      }
    } else if (key == "errors") {
      // What `get --json` printed is a profile as it stands; one with errors came from a
      // read that failed and is refused.
      if (!value.is_array() || !value.empty()) {
        // An empty list is already enough to mark the read as failed; the loop below adds the
        // names of the settings concerned, if it finds any.
        parsed.failedRead.emplace();
      }
    } else if (!IsSetting(key)) {
      parsed.unknownKeys.push_back(key);
    }
  }
  const auto errors = profile.find("errors");
  // Goes through the known settings rather than the file's keys, so the values come out in the
  // order of kProfileSettings however the file arranges them.
  for (const SettingName& entry : kProfileSettings) {
    const auto found = profile.find(std::string(entry.name));
    if (found != profile.end()) {
      // A value that is not a string is kept as its JSON text, to be looked up among the titles
      // like any other: the number 5 becomes "5" and null becomes "null".
      parsed.values.push_back(
          {entry.mode, found->is_string()
                           ? found->get<std::string>()
                           : found->dump(-1, ' ', false, Json::error_handler_t::replace)});
    }
    if (!parsed.failedRead) {
      continue;
    }
    // A setting counts as not read if its value is null or if an object in "errors" names it. An
    // error object without "setting" yields null there and matches no name.
    bool named = found != profile.end() && found->is_null();
    if (errors != profile.end() && errors->is_array()) {
      for (const Json& error : *errors) {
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

ProfileRead ReadProfile(const std::string& path, bool regularOnly) {
  ProfileRead read;
  // With `regularOnly`, "-" is an ordinary file name and not standard input.
  const bool standardInput = path == "-" && !regularOnly;
  if (regularOnly) {
    // Looked at before it is opened: opening a device or a FIFO may wait, or act.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
      read.problem = ProfileRead::Problem::kSystem;
      read.error = errno;
      return read;
    }
    if (!S_ISREG(named.st_mode)) {
      read.problem =
          S_ISDIR(named.st_mode) ? ProfileRead::Problem::kFolder : ProfileRead::Problem::kNotAFile;
      return read;
    }
  }
  // Not blocking while it is looked at: a FIFO without a writer must not hang the open.
  Fd opened(standardInput ? -1
                          : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const int fd = standardInput ? STDIN_FILENO : opened.get();
  struct stat st {};
  // When `fd` is negative the fstat is skipped, so `errno` still describes the failed open.
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    read.problem = ProfileRead::Problem::kSystem;
    read.error = errno;
    return read;
  }
  if (S_ISDIR(st.st_mode)) {
    read.problem = ProfileRead::Problem::kFolder;
    return read;
  }
  // The type is tested on the open descriptor even after the stat above, because the path may have
  // come to name something else in between. A FIFO passes only without `regularOnly`; standard
  // input may be anything but a folder.
  if (!standardInput && !S_ISREG(st.st_mode) && (regularOnly || !S_ISFIFO(st.st_mode))) {
    read.problem = ProfileRead::Problem::kNotAFile;
    return read;
  }
  // Only a regular file has a size that can be judged beforehand; for pipes and the like the limit
  // shows up as kTooLarge from ReadJsonFile.
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > kMaxJsonFileSize) {
    read.problem = ProfileRead::Problem::kTooLarge;
    return read;
  }
  // A FIFO is opened again, blocking, to wait for its writer, as a reader of one does.
  if (!standardInput && S_ISFIFO(st.st_mode)) {
    // From here on `fd` no longer stands for the file that is open, which is why the read below
    // asks `opened` again.
    opened = Fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    struct stat again {};
    // Device and inode must match those of the first open, or the path now leads to another file.
    // A mismatch sets no `errno`, so ENOENT is reported for it.
    if (!opened.valid() || ::fstat(opened.get(), &again) != 0 || again.st_dev != st.st_dev ||
        again.st_ino != st.st_ino) {
      read.problem = ProfileRead::Problem::kSystem;
      read.error = opened.valid() ? ENOENT : errno;
      return read;
    }
  } else if (!standardInput) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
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
  // Text read before a failure or before the limit was hit is dropped, so a result with a problem
  // carries no partial profile.
  if (read.problem != ProfileRead::Problem::kNone) {
    read.text.clear();
  }
  return read;
}

// A setting missing from `shown` is left out of the object, while one present without a value is
// written as null. The ordered JSON type keeps the order of insertion: "schema" first, then the
// settings in the order of kProfileSettings, then "errors".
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
  // The indent of -1 puts the whole object on one line. Invalid UTF-8 is replaced, where the
  // default handler would throw.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

namespace {

std::string NameOfMode(SettingMode mode) {
  const auto entry =
      std::find_if(kProfileSettings.begin(), kProfileSettings.end(),
                   [mode](const SettingName& setting) { return setting.mode == mode; });
  return entry == kProfileSettings.end() ? std::string() : std::string(entry->name);
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    out += (out.empty() ? "" : ", ") + item;
  }
  return out;
}

// The entry of the command list that `value` names as the raster entry's whole text in
// a language shipped, or as kProfileRaster; -1 for none.
int RasterEntry(std::string_view value, const ProfileLists& lists) {
  const std::vector<std::string> titles = ChoiceTitles(ModeCommand, lists.raster);
  const auto own = std::find(titles.begin(), titles.end(), lists.raster);
  // With an empty raster text the raster entry has an empty title, and it counts as not found.
  if (lists.raster.empty() || own == titles.end()) {
    return -1;
  }
  std::vector<std::string> texts = lists.rasterTexts;
  texts.emplace_back(kProfileRaster);
  const bool named = std::any_of(texts.begin(), texts.end(), [value](const std::string& text) {
    return !text.empty() && SameWord(value, text);
  });
  // Whichever language matched, the index is that of the entry in the current list.
  return named ? static_cast<int>(own - titles.begin()) : -1;
}

ProfileMessage ProfileMsg(std::string_view key, std::vector<std::string> args,
                          std::optional<SettingMode> setting = std::nullopt) {
  return {std::string(key), std::move(args), setting};
}

}  // namespace

// The counterpart of RasterEntry: the localized raster title is replaced by kProfileRaster, which
// RasterEntry accepts in any language. Other texts pass unchanged.
std::string ProfileValueText(SettingMode mode, std::string_view shown, std::string_view raster) {
  if (mode == ModeCommand && !raster.empty() && shown == raster) {
    return std::string(kProfileRaster);
  }
  return std::string(shown);
}

// The tests go from the file as a whole down to single values and stop at the first problem. File
// content and path are escaped before they enter a message.
CheckedProfile CheckProfileText(std::string_view text, const std::string& path,
                                const ProfileLists& lists) {
  const std::string shown = EscapeControls(path);
  const ParsedProfile profile = ParseProfile(text);
  CheckedProfile checked;
  // Clears the entries as well, so a bad third value does not leave the first two behind for a
  // caller to apply.
  const auto fail = [&checked](ProfileMessage problem) {
    checked.problem = std::move(problem);
    checked.entries.clear();
    return checked;
  };
  // Must come before the general malformed case, since a duplicate key is reported through
  // `malformed` too.
  if (profile.malformed && profile.malformed->duplicateKey) {
    return fail(ProfileMsg("CliProfileDuplicateKey",
                           {shown, EscapedExcerpt(*profile.malformed->duplicateKey),
                            std::to_string(profile.malformed->line)}));
  }
  // The parser's own words are English only; the line and the column say where.
  if (profile.malformed) {
    return fail(ProfileMsg("CliProfileMalformed", {shown, std::to_string(profile.malformed->line),
                                                   std::to_string(profile.malformed->column)}));
  }
  if (profile.notAnObject) {
    return fail(ProfileMsg("CliProfileNotAnObject", {shown}));
  }
  // What --json printed carries the version of its shape; both programs read their own.
  if (profile.otherSchema) {
    return fail(ProfileMsg("CliProfileSchemaUnknown", {shown, EscapedExcerpt(*profile.otherSchema),
                                                       std::to_string(kProfileSchema)}));
  }
  // The list may be engaged but empty, when the errors name no known setting; the message without
  // names is used then.
  if (profile.failedRead) {
    return fail(profile.failedRead->empty() ? ProfileMsg("CliProfileFromFailedRead", {shown})
                                            : ProfileMsg("CliProfileFromFailedReadNotRead",
                                                         {shown, Joined(*profile.failedRead)}));
  }
  if (!profile.unknownKeys.empty()) {
    std::vector<std::string> unknown;
    for (const std::string& key : profile.unknownKeys) {
      unknown.push_back(EscapedExcerpt(key));
    }
    std::vector<std::string> names;
    for (const SettingName& entry : kProfileSettings) {
      names.emplace_back(entry.name);
    }
    return fail(ProfileMsg("CliProfileUnknownKeys", {shown, Joined(unknown), Joined(names)}));
  }
  for (const ProfileValue& value : profile.values) {
    const std::vector<std::string> titles = ChoiceTitles(value.mode, lists.raster);
    ValueLookup found = FindValue(value.mode, titles, value.value);
    if (found.index < 0 && value.mode == ModeCommand) {
      if (const int raster = RasterEntry(value.value, lists); raster >= 0) {
        // Replaces the whole lookup result, candidates included, so a match with the raster text
        // settles a value that was ambiguous before.
        found = {raster, {}};
      }
    }
    const std::string name = NameOfMode(value.mode);
    // Tested before the index, or an ambiguous value with a negative index would be reported as
    // not in the list.
    if (!found.candidates.empty()) {
      return fail(ProfileMsg("CliValueAmbiguous",
                             {EscapeControls(value.value), name, Joined(found.candidates)},
                             value.mode));
    }
    if (found.index < 0) {
      return fail(ProfileMsg("CliValueNotInList",
                             {EscapedExcerpt(value.value), name, Joined(titles)}, value.mode));
    }
    checked.entries.push_back({value.mode, found.index});
  }
  return checked;
}

// Only a read without a problem goes on to CheckProfileText; otherwise the result holds a message
// about the file and no entries.
CheckedProfile LoadProfile(const std::string& path, bool regularOnly, const ProfileLists& lists) {
  const ProfileRead read = ReadProfile(path, regularOnly);
  const std::string shown = EscapeControls(path);
  CheckedProfile checked;
  switch (read.problem) {
    case ProfileRead::Problem::kNone:
      return CheckProfileText(read.text, path, lists);
    case ProfileRead::Problem::kSystem:
      checked.problem = ProfileMsg("CliProfileUnreadable", {shown, std::strerror(read.error)});
      break;
    case ProfileRead::Problem::kFolder:
      checked.problem = ProfileMsg("CliProfileFolder", {shown});
      break;
    case ProfileRead::Problem::kNotAFile:
      checked.problem = ProfileMsg("CliProfileNotAFile", {shown});
      break;
    case ProfileRead::Problem::kTooLarge:
      checked.problem = ProfileMsg("CliProfileTooLarge", {shown});
      break;
  }
  return checked;
}

// A setting that would change does not count against the result, so a check run that finds
// differences is still ok; wouldChange() tells the two cases apart.
bool ProfileReport::ok() const {
  return allRead && !stopped &&
         std::none_of(settings.begin(), settings.end(), [](const ProfileSettingReport& s) {
           return s.outcome == ProfileOutcome::kRefused || s.outcome == ProfileOutcome::kFailed ||
                  s.outcome == ProfileOutcome::kNotWritten ||
                  s.outcome == ProfileOutcome::kNotAsked;
         });
}

bool ProfileReport::wouldChange() const {
  return std::any_of(settings.begin(), settings.end(), [](const ProfileSettingReport& s) {
    return s.outcome == ProfileOutcome::kWouldChange;
  });
}

// Works in two passes: the first reads the settings and notes their present texts, the second
// compares and writes. The first pass adds one report per entry on each of its branches, in the
// order of `entries`, and the second relies on this when it uses the same index for both.
ProfileReport ApplyProfile(std::span<const ProfileEntry> entries, const ProfileRun& run) {
  ProfileReport report;
  const auto stopped = [&run, &report] {
    // Once a stop has been seen it sticks, and `run.stop` is not asked again.
    report.stopped = report.stopped || (run.stop && run.stop());
    return report.stopped;
  };
  for (const ProfileEntry& entry : entries) {
    ProfileSettingReport setting{entry.mode, ProfileOutcome::kNotWritten,
                                 {},         run.title(entry.mode, entry.index),
                                 {},         kUsbSuccess};
    // After a setting went unanswered, the remaining ones are only listed, without another
    // exchange that would have to wait for the printer.
    if (report.unanswered) {
      setting.outcome = ProfileOutcome::kNotAsked;
      report.allRead = false;
    } else if (stopped()) {
      report.allRead = false;
    } else {
      setting.read = run.read(entry.mode);
      report.allRead &= setting.read == kUsbSuccess;
      if (setting.read == kUsbSuccess) {
        setting.before = run.shown(entry.mode);
      } else if (setting.read == kUsbReadFailed && run.stopWhenSilent) {
        // Only this kind of failure, and only with `stopWhenSilent`, ends the asking. After other
        // failed reads the next setting is still tried, though nothing will be written.
        report.unanswered = entry.mode;
      }
    }
    report.settings.push_back(std::move(setting));
  }
  // A single unread setting rules out the second pass, so a failed read cannot leave the printer
  // with half a profile. The outcomes stay kNotWritten or kNotAsked.
  if (!report.allRead) {
    return report;
  }
  bool exchangeFailed = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ProfileSettingReport& setting = report.settings[i];
    // Holds for settings that are not written, whose text remains what was read.
    setting.after = setting.before;
    if (setting.before == setting.wanted) {
      setting.outcome = ProfileOutcome::kUnchanged;
      continue;
    }
    // Comes before the stop test and the write, so a check run goes through the whole list and
    // sends no set command from here.
    if (run.check) {
      setting.outcome = ProfileOutcome::kWouldChange;
      continue;
    }
    // The loop goes on instead of breaking off, so later entries that already have the wanted text
    // are still reported as unchanged.
    if (exchangeFailed || stopped()) {
      setting.outcome = ProfileOutcome::kNotWritten;
      continue;
    }
    const UsbResult result = run.write(entries[i].mode, entries[i].index);
    // Fetched before the result is looked at, so a failed write also reports the text shown
    // afterwards.
    setting.after = run.shown(entries[i].mode);
    if (result != kUsbSuccess) {
      setting.outcome = ProfileOutcome::kFailed;
      exchangeFailed = true;
      continue;
    }
    // The exchange succeeded, so the text decides. With "+0.5" before, "+1.0" wanted and "+0.5"
    // after, the outcome is kRefused; unlike a failed exchange, this does not keep later settings
    // from being written.
    setting.outcome =
        setting.after == setting.wanted ? ProfileOutcome::kChanged : ProfileOutcome::kRefused;
  }
  return report;
}

ProfileMessage ProfileReportLine(const ProfileSettingReport& setting, std::string label) {
  switch (setting.outcome) {
    case ProfileOutcome::kUnchanged:
      return ProfileMsg("CliApplyUnchanged", {std::move(label), setting.before}, setting.mode);
    case ProfileOutcome::kWouldChange:
      return ProfileMsg("CliApplyWouldChange", {std::move(label), setting.before, setting.wanted},
                        setting.mode);
    case ProfileOutcome::kChanged:
      return ProfileMsg("CliApplyChanged", {std::move(label), setting.before, setting.after},
                        setting.mode);
    case ProfileOutcome::kRefused:
      return ProfileMsg("CliApplyRefused",
                        {std::move(label), setting.before, setting.wanted, setting.after},
                        setting.mode);
    // These three share the message after the switch, which gives the text before and the one
    // wanted. When the setting was not read, `before` is still empty.
    case ProfileOutcome::kFailed:
    case ProfileOutcome::kNotWritten:
    case ProfileOutcome::kNotAsked:
      break;
  }
  return ProfileMsg("CliApplyNotWritten", {std::move(label), setting.before, setting.wanted},
                    setting.mode);
}

}  // namespace lx4170
