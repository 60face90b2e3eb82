# SPDX-License-Identifier: MIT

# lx4170_layer_headers(TARGET FOLDER)
# The headers of TARGET are included as "FOLDER/name.h", and only by what links TARGET:
# its include path is a folder of its own in the build tree that holds links to the
# headers of the source folder FOLDER and to its tests/ folder, and nothing else, so
# that including a header of a library one does not link fails to compile, also where
# that library's folder lies inside FOLDER (usb/libusb in usb).
function(lx4170_layer_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  set(dir ${root}/${folder})
  if(IS_SYMLINK ${dir})
    file(REMOVE ${dir})
  endif()
  file(MAKE_DIRECTORY ${dir})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder}
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header IN LISTS headers)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${dir}/${header} SYMBOLIC)
  endforeach()
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/tests)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/tests ${dir}/tests SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# lx4170_test_code(TARGET)
# A test program's own code is compiled without optimization, whatever the build type:
# it runs in moments either way, and optimizing the expansions of the assertion macros
# doubles the build. The code under test keeps the build type's flags.
function(lx4170_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# Put before a test's command: the test runs with a temporary folder and XDG folders of
# its own, removed when it ends (cmake/test-folders).
set(LX4170_TEST_FOLDERS ${CMAKE_CURRENT_LIST_DIR}/test-folders)

# Labels: each test has its tier's (unit, umockdev, cli, window, packaging, system, lint,
# fuzz); `timing` marks those that wait on the event loop or on time, which scripts/test
# runs again while every processor is busy.

# lx4170_add_test(NAME [LABELS label...] SOURCES src... LIBS lib...)
# A GoogleTest executable whose tests are registered with ctest one by one, labelled
# LABELS (default unit), each run in folders of its own. A parameterized test
# is named by its suite's name generator alone (NO_PRETTY_VALUES): its parameter's
# printed value may hold addresses that differ in every build.
function(lx4170_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(LX4170_FUZZ OR NOT BUILD_TESTING)
    return()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  lx4170_test_code(${name})
  # gtest_discover_tests runs the listing and every test through the emulator.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${LX4170_TEST_FOLDERS})
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  # The labels are set by a file that ctest reads after the discovered tests: handed on
  # through gtest_discover_tests, a list of labels would lose its separators.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels} "if(${name}_TESTS)
  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
endfunction()

# lx4170_add_umockdev_test(NAME SOURCES src... LIBS lib... [TIMEOUT s] [SUITES suite...]
#                          [LABELS label...])
# A GoogleTest executable that talks to the real libusb over an emulated bus: run under
# umockdev-wrapper, which preloads umockdev's library. Each process has a bus of its
# own, so the tests are one ctest entry, or one per SUITE when the suites need buses of
# their own. Labelled umockdev, timing and LABELS.
function(lx4170_add_umockdev_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;SUITES;LABELS" ${ARGN})
  if(LX4170_FUZZ OR NOT BUILD_TESTING)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PkgConfig::UMOCKDEV GTest::gtest
                                        GTest::gtest_main)
  lx4170_test_code(${name})
  set(tests)
  if(ARG_SUITES)
    foreach(suite IN LISTS ARG_SUITES)
      add_test(NAME ${name}.${suite}
               COMMAND ${LX4170_TEST_FOLDERS} ${UMOCKDEV_WRAPPER} $<TARGET_FILE:${name}>
                       --gtest_filter=${suite}.*)
      list(APPEND tests ${name}.${suite})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${LX4170_TEST_FOLDERS} ${UMOCKDEV_WRAPPER} $<TARGET_FILE:${name}>)
    set(tests ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "umockdev;timing;${ARG_LABELS}")
  if(LX4170_SANITIZE)
    # The wrapper preloads umockdev's library before the ASan runtime, which ASan
    # refuses by default; its interceptors still work behind it.
    set_tests_properties(${tests} PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
  endif()
endfunction()

# lx4170_add_fuzzer(NAME SOURCES src... LIBS lib... CORPUS dir)
# A libFuzzer target, built only with LX4170_FUZZ (as a dependency of lx4170_fuzzers);
# ctest runs it for a short fixed time over its seed corpus.
function(lx4170_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT LX4170_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # The fuzz preset builds this target alone: the fuzzers and what they link.
  if(NOT TARGET lx4170_fuzzers)
    add_custom_target(lx4170_fuzzers)
  endif()
  add_dependencies(lx4170_fuzzers ${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
           COMMAND ${LX4170_TEST_FOLDERS} ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                   $<TARGET_FILE:${name}> -max_total_time=${LX4170_FUZZ_SECONDS} -timeout=5
                   ${work} ${ARG_CORPUS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  file(MAKE_DIRECTORY ${work})
endfunction()

set(LX4170_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzzer runs under ctest")
