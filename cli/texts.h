// SPDX-License-Identifier: MIT

#pragma once

// The tool's own texts, looked up in the strings table like the service's, with their
// placeholders %1 to %9 filled in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format.h"
#include "settings/command_set.h"
#include "settings/ports.h"

namespace lx4170 {

// A text of the strings table with its placeholders not yet filled.
struct Message {
  std::string key;
  std::vector<std::string> args;
  // The known word a mistyped one likely means, said after the text ("; did you mean").
  std::optional<std::string> suggestion;
};

inline Message Msg(std::string_view key, std::vector<std::string> args = {},
                   std::optional<std::string> suggestion = std::nullopt) {
  return Message{std::string(key), std::move(args), std::move(suggestion)};
}

class Texts {
 public:
  explicit Texts(const StringsTable& strings) : strings_(strings) {}

  // The text of `key` with %1 to %9 replaced by `args`, in one pass.
  std::string Tr(std::string_view key, const std::vector<std::string>& args = {}) const {
    return FillPlaceholders(strings_.localizedString(key), args);
  }
  std::string Tr(const Message& message) const {
    std::string text = Tr(message.key, message.args);
    if (message.suggestion) {
      text += Tr("CliDidYouMean", {*message.suggestion});
    }
    return text;
  }

  std::string Raster() const { return strings_.localizedString(kRasterKey); }
  const StringsTable& strings() const { return strings_; }

 private:
  const StringsTable& strings_;
};

}  // namespace lx4170
