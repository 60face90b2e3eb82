// SPDX-License-Identifier: MIT

#include "cli/profiles.h"

#include "cli/names.h"
#include "settings/profile.h"

namespace lx4170::ctl {

// Loads a profile against this program's choice lists and turns the outcome into a Checked: the
// request with its entries, or an error naming the setting concerned, if one is known.
ProfileLists ProgramLists(const Texts& texts) {
  return {texts.Raster(), texts.strings().textsInEveryLanguage(kRasterKey)};
}

Checked CheckProfile(const std::string& file, const Texts& texts, Request request) {
  CheckedProfile profile = LoadProfile(file, false, ProgramLists(texts));
  if (profile.problem) {
    return Fail(Msg(profile.problem->key, std::move(profile.problem->args)),
                profile.problem->setting
                    ? std::optional<std::string>(NameOf(*profile.problem->setting))
                    : std::nullopt);
  }
  // Reached only without a problem, so a rejected profile never leaves entries in a request.
  request.profile = std::move(profile.entries);
  return Checked{std::move(request), {}, {}};
}

}  // namespace lx4170::ctl
