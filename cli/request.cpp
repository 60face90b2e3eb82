// SPDX-License-Identifier: MIT

#include "cli/request.h"

#include "cli/names.h"
#include "cli/output.h"
#include "cli/suggest.h"
#include "platform/format.h"
#include "settings/values.h"

namespace lx4170::ctl {

// Matches a typed value against a setting's titles and returns the request with the entry's index
// or, through Fail, an error and no request.
Checked Fail(Message message, std::optional<std::string> setting) {
  return Checked{std::nullopt, std::move(message), std::move(setting)};
}

Checked CheckValue(SettingMode mode, std::string_view value, const Texts& texts, Request request) {
  const std::vector<std::string> titles = ChoiceTitles(mode, texts.Raster());
  const ValueLookup found = FindValue(mode, titles, value);
  request.index = found.index;
  // Tested before the index, so a value that fits several entries is reported with those entries,
  // not as missing from the list.
  if (!found.candidates.empty()) {
    return Fail(
        Msg("CliValueAmbiguous", {EscapeControls(value), NameOf(mode), Join(found.candidates)}),
        NameOf(mode));
  }
  // Negative means no entry matched; an index from 0 up goes on to select a list entry.
  if (request.index < 0) {
    return Fail(Msg("CliValueNotInList", {EscapedExcerpt(value), NameOf(mode), Join(titles)},
                    Suggestion(value, titles)),
                NameOf(mode));
  }
  return Checked{std::move(request), {}, {}};
}

}  // namespace lx4170::ctl
