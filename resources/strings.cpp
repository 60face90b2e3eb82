// SPDX-License-Identifier: MIT

#include "resources/strings.h"

#include <algorithm>
#include <cstdlib>

namespace lx4170 {
namespace {

// Turns the wanted locale names into one loaded catalogue on top of the English one and looks
// texts up by key. The names come from the caller or, when it gives none, from the environment.
// The Translations constructor settles the choice once, and Find then asks the local catalogue
// first and the English one second. CatalogueStringsTable adds the rule that a missing key gives
// an empty text.
std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C.UTF-8" -> "C".
std::string StripCodeset(std::string_view locale) {
  return std::string(locale.substr(0, locale.find_first_of(".@")));
}

bool IsEnglishLocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name == "en" || name.starts_with("en_");
}

const Catalogue* FindCatalogue(std::span<const Catalogue> catalogues, std::string_view language) {
  const auto it = std::find_if(catalogues.begin(), catalogues.end(),
                               [&](const Catalogue& c) { return c.language == language; });
  return it == catalogues.end() ? nullptr : &*it;
}

std::optional<std::string_view> Lookup(const Catalogue* catalogue, std::string_view key) {
  if (catalogue == nullptr) {
    return std::nullopt;
  }
  // The binary search relies on the entries being sorted by id, byte by byte. It stops at the
  // first id not below the key, which may be a different id or the end, so both are checked next.
  const auto it = std::lower_bound(
      catalogue->entries.begin(), catalogue->entries.end(), key,
      [](const CatalogueEntry& entry, std::string_view id) { return entry.id < id; });
  if (it == catalogue->entries.end() || it->id != key) {
    return std::nullopt;
  }
  return it->text;
}

}  // namespace

std::vector<std::string> LanguagesFromEnvironment() {
  std::vector<std::string> languages;
  const std::string list = Getenv("LANGUAGE");
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view item = rest.substr(0, colon);
    if (!item.empty()) {
      languages.emplace_back(item);
    }
    // "xx:de" gives "xx", then "de". Without a colon left, the rest becomes empty and the loop
    // ends.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  if (languages.empty()) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      std::string value = Getenv(name);
      if (!value.empty()) {
        languages.push_back(std::move(value));
        break;
      }
    }
  }
  return languages;
}

std::vector<std::string> AvailableLanguages() {
  std::vector<std::string> languages;
  for (const Catalogue& catalogue : Catalogues()) {
    languages.emplace_back(catalogue.language);
  }
  return languages;
}

std::vector<std::string> CatalogueStringsTable::textsInEveryLanguage(std::string_view key) const {
  std::vector<std::string> texts;
  for (const Catalogue& catalogue : Catalogues()) {
    // Languages that share a text add it once, in the order of the catalogues.
    if (const auto text = Lookup(&catalogue, key);
        text && std::find(texts.begin(), texts.end(), *text) == texts.end()) {
      texts.emplace_back(*text);
    }
  }
  return texts;
}

Translations::Translations(std::string_view language, std::span<const Catalogue> catalogues)
    : english_(FindCatalogue(catalogues, "en")) {
  std::vector<std::string> wanted;
  if (language.empty()) {
    wanted = LanguagesFromEnvironment();
  } else {
    wanted.emplace_back(language);
  }
  // With no wish at all, English counts as a match, so matched_ keeps its initial true.
  if (wanted.empty()) {
    return;
  }
  matched_ = false;
  for (const std::string& item : wanted) {
    const std::string name = StripCodeset(item);
    // English ends the search even if other languages follow: "en_GB:de" stays English, because
    // English is loaded anyway.
    if (IsEnglishLocale(name)) {
      matched_ = true;
      return;
    }
    // "de_AT" first, then "de".
    for (const std::string& candidate : {name, name.substr(0, name.find('_'))}) {
      if (const Catalogue* catalogue = FindCatalogue(catalogues, candidate)) {
        local_ = catalogue;
        language_ = candidate;
        matched_ = true;
        return;
      }
    }
  }
}

std::optional<std::string_view> Translations::Find(std::string_view key) const {
  // An entry with an empty text counts as found and hides the English one.
  if (const auto text = Lookup(local_, key)) {
    return text;
  }
  return Lookup(english_, key);
}

std::string CatalogueStringsTable::localizedString(std::string_view key) const {
  return std::string(translations_.Find(key).value_or(std::string_view()));
}

}  // namespace lx4170
