// SPDX-License-Identifier: MIT

#pragma once

// The localized strings table: the catalogues compiled into the program from the id-based
// .ts files, English first and the user's language on top, looked up by key.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/catalogues.h"
#include "settings/ports.h"

namespace lx4170 {

// The languages the environment asks for, most wanted first: LANGUAGE (a colon-separated
// list), else the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. Each
// entry is a locale name such as "de_DE.UTF-8"; "C" and "POSIX" stand for English.
std::vector<std::string> LanguagesFromEnvironment();

// The languages that have a catalogue, e.g. {"de", "en"}.
std::vector<std::string> AvailableLanguages();

// The catalogues in use: the English one, and the one of the first wanted language that
// has a catalogue on top of it, so that a key missing from a language falls back to its
// English text.
class Translations {
 public:
  // `language` empty: the languages of the environment.
  explicit Translations(std::string_view language = {},
                        std::span<const Catalogue> catalogues = Catalogues());

  // The language loaded on top of English ("en" when only English is loaded).
  const std::string& language() const { return language_; }
  // False when a language was asked for that has no catalogue (English is used then).
  bool matched() const { return matched_; }
  // Whether a loaded catalogue holds `key`.
  bool Contains(std::string_view key) const { return Find(key).has_value(); }
  // The text for `key`: the language's, else the English one; nullopt when neither holds it.
  std::optional<std::string_view> Find(std::string_view key) const;

 private:
  const Catalogue* english_ = nullptr;
  const Catalogue* local_ = nullptr;
  std::string language_ = "en";
  bool matched_ = true;
};

// The strings table over the loaded catalogues: the text for a key, "" for a key no
// catalogue holds.
class CatalogueStringsTable final : public StringsTable {
 public:
  explicit CatalogueStringsTable(const Translations& translations) : translations_(translations) {}
  std::string localizedString(std::string_view key) const override;
  // From every catalogue compiled in, not only the loaded ones.
  std::vector<std::string> textsInEveryLanguage(std::string_view key) const override;

 private:
  const Translations& translations_;
};

}  // namespace lx4170
