// SPDX-License-Identifier: MIT

// Prints one value of a JSON document, for the checks of the system-test cases
// (the VM has no JSON tool of its own).
//
//   lx4170-json-get FILE POINTER...   e.g. lx4170-json-get out.json /power /errors/0/code
//
// Strings are printed as their text, every other value as JSON (null, 12, true, [...]),
// one line per pointer. A file that is not JSON or a pointer that names nothing is an
// error (exit 1) with a message.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: lx4170-json-get FILE POINTER...\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "lx4170-json-get: cannot read %s\n", argv[1]);
    return 1;
  }
  const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  if (document.is_discarded()) {
    std::fprintf(stderr, "lx4170-json-get: %s is not JSON\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    nlohmann::json::json_pointer pointer;
    try {
      pointer = nlohmann::json::json_pointer(argv[i]);
    } catch (const nlohmann::json::exception&) {
      std::fprintf(stderr, "lx4170-json-get: bad pointer %s\n", argv[i]);
      return 2;
    }
    if (!document.contains(pointer)) {
      std::fprintf(stderr, "lx4170-json-get: %s has no %s\n", argv[1], argv[i]);
      return 1;
    }
    const nlohmann::json& value = document.at(pointer);
    std::cout << (value.is_string() ? value.get<std::string>() : value.dump()) << '\n';
  }
  return 0;
}
