// SPDX-License-Identifier: MIT

#pragma once

// For fuzzers: whether a JSON text names a key twice in one object, found by the JSON
// library's own event parser, apart from the reader under test.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lx4170 {

inline bool HasDuplicateKeys(std::string_view text) {
  using Json = nlohmann::json;
  struct Events : nlohmann::json_sax<Json> {
    std::vector<std::set<std::string>> objects;
    bool duplicate = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
      objects.emplace_back();
      return true;
    }
    bool key(string_t& name) override {
      duplicate = duplicate || !objects.back().insert(name).second;
      return true;
    }
    bool end_object() override {
      objects.pop_back();
      return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
      return false;
    }
  } events;
  Json::sax_parse(text, &events);
  return events.duplicate;
}

}  // namespace lx4170
