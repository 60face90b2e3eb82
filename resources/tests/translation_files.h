// SPDX-License-Identifier: MIT
#pragma once

// The programs' catalogues as they are in the source tree, so that the tests take the
// language list from the files rather than from a list of their own.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace lx4170 {

struct TranslationFile {
  std::string language;  // "de" of "lx4170_de.ts"
  std::string path;
};

// resources/translations/lx4170_*.ts, sorted by language.
inline std::vector<TranslationFile> TranslationFiles(const std::string& sourceDir) {
  const std::string prefix = "lx4170_";
  const std::string suffix = ".ts";
  std::vector<TranslationFile> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(sourceDir + "/resources/translations")) {
    const std::string name = entry.path().filename().string();
    if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
        name.ends_with(suffix)) {
      files.push_back(
          {.language = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()),
           .path = entry.path().string()});
    }
  }
  std::ranges::sort(files, {}, &TranslationFile::language);
  return files;
}

}  // namespace lx4170
