// SPDX-License-Identifier: MIT

#pragma once

// The completion scripts as templates, compiled in from cli/completion/*.in at build
// time: each @NAME@ in them is where CompletionScript puts the tool's words or a
// command's code.

#include <string_view>

namespace lx4170 {

extern const std::string_view kBashTemplate;
extern const std::string_view kZshTemplate;
extern const std::string_view kFishTemplate;

}  // namespace lx4170
