# SPDX-License-Identifier: MIT

# lx4170_layer_headers(TARGET FOLDER)
# The headers of TARGET are included as "FOLDER/name.h", and only by what links TARGET:
# its include path is a folder of its own in the build tree that holds nothing but a
# link to the source folder FOLDER, so that including a header of a library one does
# not link fails to compile.
function(lx4170_layer_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# lx4170_add_test(NAME SOURCES src... LIBS lib...)
# A GoogleTest executable whose tests are registered with ctest one by one. A
# parameterized test is named by its suite's name generator alone (NO_PRETTY_VALUES):
# its parameter's printed value may hold addresses that differ in every build.
function(lx4170_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(LX4170_FUZZ OR NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# lx4170_add_fuzzer(NAME SOURCES src... LIBS lib... CORPUS dir)
# A libFuzzer target, built only with LX4170_FUZZ; ctest runs it for a short fixed time
# over its seed corpus.
function(lx4170_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT LX4170_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                   $<TARGET_FILE:${name}> -max_total_time=${LX4170_FUZZ_SECONDS} -timeout=5
                   ${work} ${ARG_CORPUS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  file(MAKE_DIRECTORY ${work})
endfunction()

set(LX4170_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzzer runs under ctest")
