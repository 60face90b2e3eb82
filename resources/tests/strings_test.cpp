// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources/strings.h"
#include "resources/tests/translation_files.h"

namespace lx4170 {
namespace {

// Keys of the main window, its menus, the progress panel and the printer selection
// dialog, listed by hand: the code looks many of them up through tables and names it
// puts together, which the scan of the code (see CodeKeys) does not follow.
const std::set<std::string> kWindowKeys = {
    "MainWindowTitle",
    "Printer",
    "ExitButtonTitle",
    "CurrentButtonTitle",
    "Basic",
    "Calibration",
    "ResetsButtonTitle",
    "PowerBoxName",
    "CurrentSetting",
    "Settings",
    "ApplyButtonTitle",
    "CommandBoxName",
    "CurrentCommandSettings",
    "CommandSettings",
    "LengthBoxName",
    "TestPrintButtonTitle",
    "FullcutBoxName",
    "HalfcutBoxName",
    "WindowMenuTitle",
    "ServicesMenuTitle",
    "AboutMenuTitle",
    "hideMenuTitle",
    "hideOtherApplicationsMenuTitle",
    "unhideAllApplicationsMenuTitle",
    "terminateMenuTitle",
    "performMiniaturizeMenuTitle",
    "performZoomMenuTitle",
    "arrangeInFrontMenuTitle",
    "ProgressBar",
    "ProgressWindowTitle",
    "ProgressbarWindowMessage",
    "PowerOnProgress",
    "CommandProgress",
    "LengthProgress",
    "FullcutProgress",
    "HalfcutProgress",
    "ResetProgress",
    "TestPrintProgress",
    "CancelButton",
    "PrinterSelectionText",
    "Err_AppPrinterDirverNotInstalled",
    // The window's own additions: the File menu, and its title with a virtual printer.
    "FileMenuTitle",
    "VirtualPrinterWindowTitle",
};

// The texts used as a format with the application's name in their one "%@".
const std::set<std::string> kNameFormatKeys = {"AboutMenuTitle", "hideMenuTitle",
                                               "terminateMenuTitle", "VirtualPrinterWindowTitle"};

// The languages of the catalogues in the source tree.
std::vector<std::string> Languages() {
  std::vector<std::string> languages;
  for (const TranslationFile& file : TranslationFiles(LX4170_SOURCE_DIR)) {
    languages.push_back(file.language);
  }
  return languages;
}

// One message as the file states it. The type is kept beside the text, so a test can reject a
// marked translation even when it has a text.
struct Message {
  std::string source;
  std::string translation;
  std::string type;  // "unfinished", "vanished", "obsolete" or ""
};

// id -> message of one .ts file; duplicate ids are reported in `duplicates`.
struct Catalogue {
  // Within this unnamed namespace, Catalogue means this struct and hides the lx4170::Catalogue
  // that the library code uses.
  std::map<std::string, Message> messages;
  std::vector<std::string> duplicates;
  std::string error;
};

// Streams through the XML with `id` set only between the start and end of a message, so a source
// or translation element elsewhere is ignored. Failures are reported in `error` and not as a test
// failure, which leaves it to the caller to check that field before relying on the messages.
Catalogue ReadTs(const std::string& path) {
  Catalogue catalogue;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    catalogue.error = "cannot open " + path;
    return catalogue;
  }
  QXmlStreamReader xml(&file);
  std::optional<std::string> id;
  Message message;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"message") {
      // A message without an id attribute gets the key "", so a second one of that kind is
      // reported as a duplicate.
      id = xml.attributes().value("id").toString().toStdString();
      // Clearing the message keeps the previous one's texts from showing up in a message that
      // lacks a source or translation element.
      message = {};
    } else if (xml.isStartElement() && id && xml.name() == u"source") {
      message.source = xml.readElementText().toStdString();
    } else if (xml.isStartElement() && id && xml.name() == u"translation") {
      message.type = xml.attributes().value("type").toString().toStdString();
      // readElementText reads past the closing tag of the element. A child element inside it
      // raises a reader error, which ends the loop and is reported through `error`.
      message.translation = xml.readElementText().toStdString();
    } else if (xml.isEndElement() && id && xml.name() == u"message") {
      // emplace keeps the first message for an id, and later ones only add the id to the
      // duplicates.
      if (!catalogue.messages.emplace(*id, message).second) {
        catalogue.duplicates.push_back(*id);
      }
      id.reset();
    }
  }
  if (xml.hasError()) {
    catalogue.error = path + ": " + xml.errorString().toStdString();
  }
  return catalogue;
}

std::string TsPath(const std::string& language) {
  return std::string(LX4170_TS_DIR) + "/lx4170_" + language + ".ts";
}

// Every key the code looks up in the strings table: the literals passed to the lookups
// and to the alert operation, the k...Key constants, and the literals of the ...Keys
// tables, in the sources of the layers that use the table (their tests excluded).
std::set<std::string> CodeKeys() {
  // The key must be a literal and the first argument. Blanks and line breaks may follow the
  // parenthesis, so a call wrapped before its argument still counts. A key held in a variable is
  // not seen here.
  static const std::regex call(
      R"(\b(?:mRunAlertPanel|localizedString|localized|qtTrId|Tr|Msg|ProfileMsg)\(\s*"([^"]+)\")");
  // Only blanks may stand between "Key" and the equals sign: kModeKey = "Raster" gives "Raster".
  static const std::regex constant(R"(\bk\w*Key\s*=\s*"([^"]+)\")");
  // Takes everything from the opening brace to the first closing one, and the literal pattern then
  // picks the strings out of it: kModeKeys{"A", "B"} gives "A" and "B".
  static const std::regex table(R"(\w+Keys\s*\{([^}]*)\})");
  static const std::regex literal(R"("([^"]+)\")");
  std::set<std::string> keys;
  const std::filesystem::path root(LX4170_SOURCE_DIR);
  for (const char* layer : {"settings", "hosts", "cli", "app", "dialogs"}) {
    // recursive_directory_iterator throws on a path that does not exist, so a layer without a
    // directory is passed over.
    if (!std::filesystem::is_directory(root / layer)) {
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / layer)) {
      const auto& path = entry.path();
      const std::string ext = path.extension().string();
      // Sources below a tests directory are left out, because a key that only a test mentions must
      // not count as used.
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") ||
          path.string().find("/tests/") != std::string::npos) {
        continue;
      }
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      // The regex iterators point into this string, so it has to be a named object that outlives
      // the loops below. The same goes for `body`.
      const std::string source = text.str();
      for (const std::regex* pattern : {&call, &constant}) {
        for (std::sregex_iterator it(source.begin(), source.end(), *pattern), end; it != end;
             ++it) {
          keys.insert((*it)[1]);
        }
      }
      for (std::sregex_iterator it(source.begin(), source.end(), table), end; it != end; ++it) {
        const std::string body = (*it)[1];
        for (std::sregex_iterator lit(body.begin(), body.end(), literal); lit != end; ++lit) {
          keys.insert((*lit)[1]);
        }
      }
    }
  }
  return keys;
}

// The set both key tests compare with the files. A key that the code looks up in a way the scan
// cannot follow has to be listed in kWindowKeys, or it is reported as not used.
std::set<std::string> UsedKeys() {
  std::set<std::string> keys = CodeKeys();
  keys.insert(kWindowKeys.begin(), kWindowKeys.end());
  return keys;
}

// Counts matches that do not overlap, because each search starts after the previous match. `part`
// must not be empty, since the search would then never move on.
int Count(std::string_view text, std::string_view part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The placeholders %1 to %9 a text holds.
std::set<char> Placeholders(std::string_view text) {
  std::set<char> found;
  // Writing the bound as i + 1 < size() keeps text[i + 1] in range and also holds for an empty
  // text, where size() - 1 would wrap around. Only one digit is read, so "%10" counts as '1', and
  // a repeated placeholder is kept once.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      found.insert(text[i + 1]);
    }
  }
  return found;
}

// Sets the given environment variables for the lifetime of the object and puts the old values back
// at the end. A value of nullopt removes the variable, which is not the same as setting it to "".
// Variables that are not in the map stay as they are. The change affects the whole process.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::map<std::string, std::optional<std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // The old value is copied before Set runs, because the pointer from getenv need not stay
      // valid once the variable changes.
      saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
      Set(name, value);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      Set(name, value);
    }
  }

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      // The last argument makes setenv replace a value that is already there.
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(StringsKeys, ScannerFindsTheServiceKeys) {
  // Guards the scan itself: these keys are looked up by the settings service.
  const std::set<std::string> keys = CodeKeys();
  // If a pattern stopped matching, the scan would return fewer keys, and the test for missing keys
  // would pass with less to check.
  for (const char* key :
       {"GettingGetCommandError", "TransmitError", "HulfcutSettingMatchingError",
        "PowerSettingSetCommandError", "NoValueSelectedError", "Raster", "Unknown", "OKButton"}) {
    EXPECT_TRUE(keys.contains(key)) << key;
  }
}

TEST(StringsKeys, EveryUsedKeyIsInEveryFileWithAText) {
  const std::set<std::string> used = UsedKeys();
  for (const std::string& language : Languages()) {
    const Catalogue catalogue = ReadTs(TsPath(language));
    // A failed assertion leaves the whole test, so the languages after an unreadable file are not
    // checked in that run.
    ASSERT_EQ(catalogue.error, "");
    // The message is only evaluated when the expectation fails, so duplicates[0] is never read
    // from an empty list.
    EXPECT_TRUE(catalogue.duplicates.empty()) << language << ": " << catalogue.duplicates[0];
    for (const std::string& key : used) {
      const auto it = catalogue.messages.find(key);
      if (it == catalogue.messages.end()) {
        // Going on to the next key reports all missing keys in one run and keeps the end iterator
        // from being dereferenced below.
        ADD_FAILURE() << language << ": key missing: " << key;
        continue;
      }
      EXPECT_NE(it->second.translation, "") << language << ": empty text: " << key;
      EXPECT_NE(it->second.source, "") << language << ": empty source: " << key;
      // A type of any kind fails, so an unfinished translation is rejected even if its text is
      // complete.
      EXPECT_EQ(it->second.type, "") << language << ": translation marked: " << key;
    }
  }
}

// The reverse of the test above: a message whose last use was removed from the code has to leave
// the .ts files too.
TEST(StringsKeys, EveryKeyInAFileIsUsed) {
  const std::set<std::string> used = UsedKeys();
  for (const std::string& language : Languages()) {
    const Catalogue catalogue = ReadTs(TsPath(language));
    ASSERT_EQ(catalogue.error, "");
    for (const auto& [key, message] : catalogue.messages) {
      EXPECT_TRUE(used.contains(key)) << language << ": key not used: " << key;
    }
  }
}

TEST(StringsKeys, FormatsAndAlertTitlesFitTheirUse) {
  const Catalogue english = ReadTs(TsPath("en"));
  ASSERT_EQ(english.error, "");
  for (const std::string& language : Languages()) {
    const Catalogue catalogue = ReadTs(TsPath(language));
    for (const auto& [key, message] : catalogue.messages) {
      const std::string& text = message.translation;
      SCOPED_TRACE(language + ": " + key + ": " + text);
      // Only the name formats hold "%@", exactly once.
      EXPECT_EQ(Count(text, "%@"), kNameFormatKeys.contains(key) ? 1 : 0);
      // Numbered placeholders are the same in every language.
      const auto en = english.messages.find(key);
      // A key that English lacks has nothing to be compared with, so the placeholder check is
      // skipped for it.
      if (en != english.messages.end()) {
        EXPECT_EQ(Placeholders(text), Placeholders(en->second.translation));
      }
      // An alert title is the text, the code and ")": the text ends in an open
      // parenthesis and a word such as "(code ", so the title reads "... (code -4)".
      if (key.ends_with("Error") && !key.starts_with("Err_")) {
        EXPECT_TRUE(text.ends_with(" ")) << "alert text must end with a blank";
        // "Failed (code " has one opening and no closing parenthesis and passes. An earlier
        // complete pair is allowed: "Failed (power) (code " has two and one.
        EXPECT_EQ(Count(text, "("), Count(text, ")") + 1);
      }
    }
  }
}

TEST(Translations, EmbeddedCataloguesHoldEveryKeyOfTheirFile) {
  for (const std::string& language : Languages()) {
    const Catalogue catalogue = ReadTs(TsPath(language));
    ASSERT_EQ(catalogue.error, "");
    Translations translations(language);
    // The constructor falls back to English without an error, so this stops the test before
    // English texts are compared with another language's file.
    ASSERT_EQ(translations.language(), language);
    // The table keeps a reference to `translations`, which therefore has to be declared first and
    // outlive it.
    const CatalogueStringsTable strings(translations);
    for (const auto& [key, message] : catalogue.messages) {
      EXPECT_EQ(strings.localizedString(key), message.translation) << language << ": " << key;
    }
  }
}

TEST(Translations, AvailableLanguagesAreTheEmbeddedCatalogues) {
  // A catalogue in the source tree that the build does not embed fails here.
  const std::vector<std::string> languages = Languages();
  // Vectors compare in order, so TranslationFiles must list the languages in the order of the
  // built-in catalogues, which are sorted by language.
  EXPECT_EQ(AvailableLanguages(), languages);
  EXPECT_TRUE(std::ranges::find(languages, "en") != languages.end());
}

TEST(Translations, MissingKeyGivesEmptyTextAndTextEqualToKeyIsKept) {
  Translations translations("en");
  const CatalogueStringsTable strings(translations);
  EXPECT_EQ(strings.localizedString("NoSuchKeyInAnyCatalogue"), "");
  EXPECT_EQ(strings.localizedString(""), "");
  // The text is the same as its key here, so a lookup that took such a text for "not found" would
  // return "" and fail.
  EXPECT_EQ(strings.localizedString("Raster"), "Raster");
  EXPECT_EQ(strings.localizedString("OKButton"), "OK");
}

TEST(Translations, GermanOnTopOfEnglish) {
  Translations translations("de");
  const CatalogueStringsTable strings(translations);
  EXPECT_TRUE(translations.matched());
  EXPECT_EQ(strings.localizedString("Unknown"), "Unbekannt");
  EXPECT_EQ(strings.localizedString("NoSuchKeyInAnyCatalogue"), "");
}

// One row of the test below: the environment to set, the language passed to the constructor (""
// leaves the choice to the environment), and the expected results of language() and matched().
struct LanguageCase {
  std::map<std::string, std::optional<std::string>> env;
  std::string explicit_language;
  std::string loaded;
  bool matched;
};

// Each row names all four variables, so settings of the machine running the test cannot leak in.
// Among the rules covered, LC_ALL "en_GB.UTF-8" beats LC_MESSAGES "de_DE", "xx:de" passes over the
// unknown language, an empty LANGUAGE gives way to LANG, and "de_AT.UTF-8" ends at "de". Where
// only an unknown language is wanted, English is loaded and matched() is false.
TEST(Translations, LanguageFollowsExplicitChoiceThenEnvironment) {
  const std::optional<std::string> unset;
  const std::vector<LanguageCase> cases = {
      {.env = {{"LANGUAGE", unset}, {"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", "C.UTF-8"}},
       .explicit_language = "",
       .loaded = "en",
       .matched = true},
      {.env = {{"LANGUAGE", unset}, {"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", unset}},
       .explicit_language = "",
       .loaded = "en",
       .matched = true},
      {.env = {{"LANGUAGE", unset},
               {"LC_ALL", unset},
               {"LC_MESSAGES", unset},
               {"LANG", "de_DE.UTF-8"}},
       .explicit_language = "",
       .loaded = "de",
       .matched = true},
      {.env =
           {{"LANGUAGE", unset}, {"LC_ALL", unset}, {"LC_MESSAGES", "de_AT.UTF-8"}, {"LANG", "C"}},
       .explicit_language = "",
       .loaded = "de",
       .matched = true},
      {.env = {{"LANGUAGE", unset},
               {"LC_ALL", "en_GB.UTF-8"},
               {"LC_MESSAGES", "de_DE"},
               {"LANG", "de"}},
       .explicit_language = "",
       .loaded = "en",
       .matched = true},
      {.env =
           {{"LANGUAGE", "xx:de"}, {"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", "C.UTF-8"}},
       .explicit_language = "",
       .loaded = "de",
       .matched = true},
      {.env =
           {{"LANGUAGE", ""}, {"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", "de_CH.UTF-8"}},
       .explicit_language = "",
       .loaded = "de",
       .matched = true},
      {.env = {{"LANGUAGE", unset},
               {"LC_ALL", unset},
               {"LC_MESSAGES", unset},
               {"LANG", "xx_XX.UTF-8"}},
       .explicit_language = "",
       .loaded = "en",
       .matched = false},
      // An explicit language wins over the environment.
      {.env =
           {{"LANGUAGE", "de"}, {"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", "de_DE.UTF-8"}},
       .explicit_language = "en",
       .loaded = "en",
       .matched = true},
      {.env = {{"LANGUAGE", unset}, {"LC_ALL", unset}, {"LC_MESSAGES", unset}, {"LANG", "C.UTF-8"}},
       .explicit_language = "de_DE.UTF-8",
       .loaded = "de",
       .matched = true},
      {.env = {{"LANGUAGE", unset},
               {"LC_ALL", unset},
               {"LC_MESSAGES", unset},
               {"LANG", "de_DE.UTF-8"}},
       .explicit_language = "xx",
       .loaded = "en",
       .matched = false},
  };
  for (const LanguageCase& c : cases) {
    // This has to come before Translations, whose constructor reads the environment. It is
    // destroyed at the end of each pass, so each row starts from the original values.
    ScopedEnv env(c.env);
    Translations translations(c.explicit_language);
    const CatalogueStringsTable strings(translations);
    // at() throws when the key is absent, so every row must have a LANG entry, even if only to
    // unset it.
    SCOPED_TRACE("explicit '" + c.explicit_language + "' LANG " +
                 (c.env.at("LANG") ? *c.env.at("LANG") : "(unset)"));
    EXPECT_EQ(translations.language(), c.loaded);
    EXPECT_EQ(translations.matched(), c.matched);
    // Looking up a text shows that the reported language is also the one the texts come from.
    EXPECT_EQ(strings.localizedString("Unknown"), c.loaded == "de" ? "Unbekannt" : "Unknown");
  }
}

}  // namespace
}  // namespace lx4170
