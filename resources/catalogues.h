// SPDX-License-Identifier: MIT

#pragma once

// The strings catalogues compiled from the id-based .ts files at build time
// (resources/ts_catalogues.py).

#include <span>
#include <string_view>

namespace lx4170 {

struct CatalogueEntry {
  std::string_view id;
  std::string_view text;
};

struct Catalogue {
  std::string_view language;                // "de", from the file name lx4170_de.ts
  std::span<const CatalogueEntry> entries;  // sorted by id, byte by byte
};

// The catalogues of resources/translations, sorted by language.
std::span<const Catalogue> Catalogues();

}  // namespace lx4170
