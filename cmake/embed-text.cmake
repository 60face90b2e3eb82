# SPDX-License-Identifier: MIT

# Compiles text files into a C++ source: the Nth of NAMES becomes the definition of
# `const std::string_view NAME` in namespace lx4170, holding the bytes of the Nth of
# FILES as they are. HEADER, as the source includes it, declares the names.
#   cmake -DOUTPUT=SOURCE -DHEADER=HEADER -DNAMES=NAME... -DFILES=FILE... -P embed-text.cmake
cmake_minimum_required(VERSION 3.25)

list(LENGTH NAMES count)
list(LENGTH FILES files)
if(NOT DEFINED OUTPUT OR NOT DEFINED HEADER OR count EQUAL 0 OR NOT count EQUAL files)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=SOURCE -DHEADER=HEADER -DNAMES=NAME... "
                      "-DFILES=FILE... -P embed-text.cmake")
endif()

# A raw string literal ends at its delimiter: a text that holds it cannot be embedded.
set(end ")lx4170\"")
set(code "// Made by cmake/embed-text.cmake from the files named below: edit those.\n\n")
string(APPEND code "#include \"${HEADER}\"\n\nnamespace lx4170 {\n")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET NAMES ${i} name)
  list(GET FILES ${i} file)
  file(READ "${file}" text)
  string(FIND "${text}" "${end}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} holds ${end}, which ends the literal it is embedded in")
  endif()
  get_filename_component(shown "${file}" NAME)
  string(APPEND code "\n// ${shown}\nconst std::string_view ${name} = R\"lx4170(${text}${end};\n")
endforeach()
string(APPEND code "\n}  // namespace lx4170\n")
file(WRITE "${OUTPUT}" "${code}")
