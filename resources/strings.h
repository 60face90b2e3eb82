// SPDX-License-Identifier: MIT

#pragma once

// The localized strings table: Qt Linguist id-based catalogues embedded in the program,
// English first and the user's language on top, looked up by key through qtTrId.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ports.h"

class QTranslator;

namespace lx4170 {

// The languages the environment asks for, most wanted first: LANGUAGE (a colon-separated
// list), else the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. Each
// entry is a locale name such as "de_DE.UTF-8"; "C" and "POSIX" stand for English.
std::vector<std::string> LanguagesFromEnvironment();

// The languages that have a catalogue, e.g. {"de", "en"}.
std::vector<std::string> AvailableLanguages();

// Installs the catalogues into the running QCoreApplication while it lives: the English
// one, then the one of the first wanted language that has a catalogue on top of it, so
// that a key missing from a language falls back to its English text.
class Translations {
 public:
  // `language` empty: the languages of the environment.
  explicit Translations(std::string_view language = {});
  ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  // The language loaded on top of English ("en" when only English is loaded).
  const std::string& language() const { return language_; }
  // False when a language was asked for that has no catalogue (English is used then).
  bool matched() const { return matched_; }
  // Whether a loaded catalogue holds `key`.
  bool Contains(std::string_view key) const;

 private:
  std::unique_ptr<QTranslator> english_;
  std::unique_ptr<QTranslator> local_;
  std::string language_ = "en";
  bool matched_ = true;
};

// The strings table over qtTrId: the text for a key, "" for a key no catalogue holds.
class QtStringsTable final : public StringsTable {
 public:
  explicit QtStringsTable(const Translations& translations) : translations_(translations) {}
  std::string localizedString(std::string_view key) const override;

 private:
  const Translations& translations_;
};

}  // namespace lx4170
