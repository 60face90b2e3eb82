// SPDX-License-Identifier: MIT

#include "resources/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTranslator>

#include <cstdlib>

namespace lx4170 {
namespace {

constexpr const char* kCatalogueDir = ":/i18n";
constexpr const char* kCataloguePrefix = "lx4170_";

QString CataloguePath(std::string_view language) {
  return QString::fromLatin1(kCatalogueDir) + '/' + QString::fromLatin1(kCataloguePrefix) +
         QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size())) + ".qm";
}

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

std::unique_ptr<QTranslator> LoadCatalogue(std::string_view language) {
  // QTranslator::load would also try shortened names ("lx4170_de_DE" -> "lx4170_de"):
  // ask for the exact file only, the caller does the fallback.
  const QString path = CataloguePath(language);
  auto translator = std::make_unique<QTranslator>();
  if (!QFile::exists(path) || !translator->load(path)) {
    return nullptr;
  }
  return translator;
}

bool Holds(const QTranslator* translator, const QByteArray& key) {
  return translator != nullptr && !translator->translate(nullptr, key.constData()).isNull();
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
  const QStringList files =
      QDir(QString::fromLatin1(kCatalogueDir))
          .entryList({QString::fromLatin1(kCataloguePrefix) + "*.qm"}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    languages.push_back(file.mid(static_cast<qsizetype>(std::string_view(kCataloguePrefix).size()))
                            .chopped(3)
                            .toStdString());
  }
  return languages;
}

Translations::Translations(std::string_view language) : english_(LoadCatalogue("en")) {
  if (english_ != nullptr) {
    QCoreApplication::installTranslator(english_.get());
  }
  std::vector<std::string> wanted;
  if (language.empty()) {
    wanted = LanguagesFromEnvironment();
  } else {
    wanted.emplace_back(language);
  }
  if (wanted.empty()) {
    return;
  }
  matched_ = false;
  for (const std::string& item : wanted) {
    const std::string name = StripCodeset(item);
    if (IsEnglishLocale(name)) {
      matched_ = true;
      return;
    }
    // "de_AT" first, then "de".
    for (const std::string& candidate : {name, name.substr(0, name.find('_'))}) {
      if (auto translator = LoadCatalogue(candidate)) {
        local_ = std::move(translator);
        QCoreApplication::installTranslator(local_.get());
        language_ = candidate;
        matched_ = true;
        return;
      }
    }
  }
}

Translations::~Translations() {
  if (local_ != nullptr) {
    QCoreApplication::removeTranslator(local_.get());
  }
  if (english_ != nullptr) {
    QCoreApplication::removeTranslator(english_.get());
  }
}

bool Translations::Contains(std::string_view key) const {
  const QByteArray id(key.data(), static_cast<qsizetype>(key.size()));
  return Holds(local_.get(), id) || Holds(english_.get(), id);
}

std::string QtStringsTable::localizedString(std::string_view key) const {
  const std::string id(key);
  const std::string text = qtTrId(id.c_str()).toStdString();
  // qtTrId gives back the key itself when no catalogue holds it; a text may also be
  // the same as its key ("Raster"), so ask the catalogues before calling it missing.
  if (text == id && !translations_.Contains(key)) {
    return std::string();
  }
  return text;
}

}  // namespace lx4170
