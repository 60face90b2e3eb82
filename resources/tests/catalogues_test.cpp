// SPDX-License-Identifier: MIT

// The table built from the .ts files against what lrelease -idbased compiles from the
// same files and QTranslator gives back, the catalogues the programs used before.

#include <gtest/gtest.h>

#include <QString>
#include <QTranslator>

#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources/strings.h"
#include "resources/tests/translation_files.h"

namespace lx4170 {

std::span<const Catalogue> FixtureCatalogues();

namespace {

// Every id a .ts file names, whether the table holds it or not.
std::set<std::string> TsIds(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  // Matching the source text also picks up messages that end up in no table, so both sides must
  // agree that those are absent too.
  static const std::regex id(R"re(<message\b[^>]*\bid="([^"]*)")re");
  std::set<std::string> ids;
  for (std::sregex_iterator it(source.begin(), source.end(), id), end; it != end; ++it) {
    ids.insert((*it)[1]);
  }
  return ids;
}

// The lookup over lrelease's catalogues: the language's text, else the English one.
class QtCatalogues {
 public:
  QtCatalogues(const std::string& prefix, const std::string& language) {
    EXPECT_TRUE(english_.load(Qm(prefix, "en")));
    if (language != "en") {
      // The translator is created in place and then loaded. For "en" local_ stays empty, and only
      // english_ is asked.
      EXPECT_TRUE(local_.emplace().load(Qm(prefix, language))) << language;
    }
  }
  std::optional<std::string> Find(const std::string& key) const {
    for (const QTranslator* translator : {local_ ? &*local_ : nullptr, &english_}) {
      const QString text =
          translator == nullptr ? QString() : translator->translate(nullptr, key.c_str());
      // Null means not found and moves on to English, while an empty but non-null text would be
      // returned as it is.
      if (!text.isNull()) {
        return text.toStdString();
      }
    }
    return std::nullopt;
  }

 private:
  static QString Qm(const std::string& prefix, const std::string& language) {
    return QString::fromStdString(std::string(LX4170_QM_DIR) + "/" + prefix + "_" + language +
                                  ".qm");
  }
  QTranslator english_;
  std::optional<QTranslator> local_;
};

void ExpectSameAsLrelease(const std::string& prefix, std::span<const Catalogue> catalogues,
                          const std::set<std::string>& ids) {
  for (const Catalogue& catalogue : catalogues) {
    const std::string language(catalogue.language);
    const QtCatalogues qt(prefix, language);
    const Translations translations(language, catalogues);
    // Without this stop, a language that failed to load would have its English fallback compared
    // with Qt's texts for that language.
    ASSERT_EQ(translations.language(), language);
    const CatalogueStringsTable strings(translations);
    for (const std::string& key : ids) {
      const std::optional<std::string> want = qt.Find(key);
      EXPECT_EQ(translations.Contains(key), want.has_value()) << language << ": " << key;
      EXPECT_EQ(strings.localizedString(key), want.value_or("")) << language << ": " << key;
    }
  }
}

std::set<std::string> Ids(const std::vector<std::string>& paths) {
  // The empty id and an invented one make the comparison cover keys that are not found.
  std::set<std::string> ids = {"", "NoSuchKeyInAnyCatalogue"};
  for (const std::string& path : paths) {
    const std::set<std::string> file = TsIds(path);
    // A file that yields no ids would otherwise shrink the comparison without any failure.
    EXPECT_FALSE(file.empty()) << path;
    ids.insert(file.begin(), file.end());
  }
  return ids;
}

TEST(Catalogues, TheProgramsTextsAreLreleasesTexts) {
  std::vector<std::string> paths;
  for (const TranslationFile& file : TranslationFiles(LX4170_SOURCE_DIR)) {
    paths.push_back(file.path);
  }
  // One table per .ts file is expected, so a file that is not built in fails here.
  ASSERT_EQ(Catalogues().size(), paths.size());
  ExpectSameAsLrelease("lx4170", Catalogues(), Ids(paths));
}

TEST(Catalogues, EveryKindOfMessageIsReadAsLreleaseReadsIt) {
  const std::string dir = std::string(LX4170_SOURCE_DIR) + "/resources/tests/";
  ExpectSameAsLrelease("fixture", FixtureCatalogues(),
                       Ids({dir + "fixture_en.ts", dir + "fixture_de.ts"}));
}

TEST(Catalogues, TextsKeepEveryByte) {
  const Translations german("de", FixtureCatalogues());
  const CatalogueStringsTable strings(german);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Escapes", "back\\slash \"quoted\" 'single' ?\?= ?\?/ ?\?' <&>\nsecond line\ttab\abell"},
      {"NonAscii",
       "Gr\u00fc\u00dfe \u2013 \U0001F600 \u00e9"
       "123"},
      {"Spaces", "  lead and trail  "},
      {"\u00c4rger", "an id past every ASCII one"},
      {"Plain", "Einfacher Text"},
      {"EmptyInGerman", "English for an empty German text"},
      {"VanishedInGerman", "English for a vanished German text"},
      {"UnfinishedInGerman", "Halb fertig"},
      {"UnfinishedEmptyInGerman", "Quelltext"},
      {"Twice", "erstes"},
      {"NoTranslation", ""},
      {"EmptyEverywhere", ""},
      {"UnfinishedWithoutSource", ""},
  };
  // The expected "" does not tell a missing key from a stored empty text, since localizedString
  // returns "" for both.
  for (const auto& [key, text] : cases) {
    EXPECT_EQ(strings.localizedString(key), text) << key;
  }
}

}  // namespace
}  // namespace lx4170
