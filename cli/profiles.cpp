// SPDX-License-Identifier: MIT

#include "cli/profiles.h"

#include <cstring>
#include <vector>

#include "cli/names.h"
#include "cli/output.h"
#include "platform/format.h"
#include "settings/profile.h"

namespace lx4170::ctl {

// Turns a profile file into a request in three stages: read the file, parse its text, then check
// each value through CheckValue. The first problem ends the work with a usage error, so a request
// comes back only when the whole profile holds. The request passed in keeps its other fields and
// gains one profile entry per value.
Checked CheckProfile(const std::string& file, const Texts& texts, Request request) {
  const std::string shown = EscapeControls(file);
  const ProfileRead read = ReadProfile(file);
  switch (read.problem) {
    case ProfileRead::Problem::kNone:
      break;
    case ProfileRead::Problem::kSystem:
      return Fail(Msg("CliProfileUnreadable", {shown, std::strerror(read.error)}));
    case ProfileRead::Problem::kFolder:
      return Fail(Msg("CliProfileFolder", {shown}));
    case ProfileRead::Problem::kNotAFile:
      return Fail(Msg("CliProfileNotAFile", {shown}));
    case ProfileRead::Problem::kTooLarge:
      return Fail(Msg("CliProfileTooLarge", {shown}));
  }
  const ParsedProfile profile = ParseProfile(read.text);
  // A duplicate key is also reported as malformed, so it has to be tested before the general case
  // to get its own message.
  if (profile.malformed && profile.malformed->duplicateKey) {
    return Fail(
        Msg("CliProfileDuplicateKey", {shown, EscapedExcerpt(*profile.malformed->duplicateKey),
                                       std::to_string(profile.malformed->line)}));
  }
  if (profile.malformed) {
    return Fail(Msg("CliProfileMalformed", {shown, std::to_string(profile.malformed->line),
                                            std::to_string(profile.malformed->column),
                                            EscapeControls(profile.malformed->what)}));
  }
  if (profile.notAnObject) {
    return Fail(Msg("CliProfileNotAnObject", {shown}));
  }
  // What --json printed carries the version of its shape; this tool reads its own.
  if (profile.otherSchema) {
    return Fail(Msg("CliProfileSchemaUnknown",
                    {shown, EscapedExcerpt(*profile.otherSchema), std::to_string(kProfileSchema)}));
  }
  if (profile.failedRead) {
    // An empty list means that the failed read names no settings, so the message without names is
    // used.
    return profile.failedRead->empty()
               ? Fail(Msg("CliProfileFromFailedRead", {shown}))
               : Fail(Msg("CliProfileFromFailedReadNotRead", {shown, Join(*profile.failedRead)}));
  }
  // Tested after the schema, so that a profile of another shape is reported as such and not by its
  // keys.
  if (!profile.unknownKeys.empty()) {
    std::vector<std::string> unknown;
    for (const std::string& key : profile.unknownKeys) {
      unknown.push_back(EscapedExcerpt(key));
    }
    return Fail(Msg("CliProfileUnknownKeys", {shown, Join(unknown), JoinNames(kSettings)}));
  }
  for (const ProfileValue& value : profile.values) {
    // Each value is checked with an empty request, since only the index is taken from the result;
    // the caller's own index stays untouched.
    Checked checked = CheckValue(value.mode, value.value, texts, {});
    if (!checked.request) {
      return checked;
    }
    request.profile.push_back({value.mode, checked.request->index});
  }
  return Checked{std::move(request), {}, {}};
}

}  // namespace lx4170::ctl
