// SPDX-License-Identifier: MIT

#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace lx4170::model {

// The one printer model this program serves, as its USB identity names it.
inline constexpr std::string_view kManufacturer = "Varnesk";
inline constexpr std::string_view kProduct = "LX-4170QDW";

// "Varnesk LX-4170QDW": the manufacturer, one space, the product. The window takes it
// as its command-line argument, and print queues of the model carry it as their type.
inline std::string ModelName() {
  return std::string(kManufacturer) + " " + std::string(kProduct);
}

// A print queue serves the model when its make and model begins with the model name,
// letter case aside.
inline bool IsModelQueue(std::string_view makeAndModel) {
  const std::string name = ModelName();
  return makeAndModel.size() >= name.size() &&
         std::equal(name.begin(), name.end(), makeAndModel.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace lx4170::model
