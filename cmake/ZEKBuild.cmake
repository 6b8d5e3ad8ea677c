# Common settings for every target of the project.

# Source paths recorded in exception texts are relative to the repository root.
add_compile_options("-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
# Every target is built for threads, as the GLib-based libraries ask, so that
# the shared precompiled headers fit every source.
add_compile_options(-pthread)
add_link_options(-pthread)

if(ZEK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(ZEK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZEK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZEK_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Fuzzing campaigns (scripts/fuzz.sh): every target gets libFuzzer's coverage
# instrumentation; the harnesses add the fuzzer itself.
if(ZEK_FUZZ_COVERAGE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Unity builds of the project's libraries and test programs: each compiles its
# sources in batches, so the headers they share are read once per batch. The
# trees of scripts/test.sh and scripts/package.sh use it; without it each
# source compiles alone, which suits editing one file.
option(ZEK_UNITY_BUILD "Compile the sources of each library and test program in batches" OFF)
# How many sources a batch holds; 0 (the default) makes each target one batch.
# The fewer batches, the less work is done twice: every batch instantiates and
# compiles the templates and inline functions its sources use, which at -O0
# is a good part of a sanitizer build's time and at -O3 most of a release
# build's. More batches only let more of them compile at once.
set(ZEK_UNITY_BUILD_BATCH_SIZE 0 CACHE STRING "Sources per batch of a unity build (0: one batch per target)")

# Warnings as errors on the project's own code only.
function(zek_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 reports false positives from inlined standard-library code at -O2
  # and above (std::string and vector copies); they stay warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=array-bounds -Wno-error=stringop-overflow)
  endif()
  # libstdc++ 12's std::stable_sort calls get_temporary_buffer, which it marks
  # deprecated, and clang reports that at every call of ours; GCC still
  # reports our own uses of deprecated declarations.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
  endif()
endfunction()

# zek_library(NAME FOLDERS dir... [FLAT_FOLDERS dir...] DEPENDS lib... [PRECOMPILE header...])
# A library made of every .cpp below the FOLDERS and directly in the FLAT_FOLDERS
# (relative to the current source dir). Its sources get the libraries' shared
# precompiled headers, or with PRECOMPILE a set of their own: those headers and
# the shared ones, built once for the libraries that name the same headers.
function(zek_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;FLAT_FOLDERS;DEPENDS;SOURCES;PRECOMPILE" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(dir IN LISTS ARG_FLAT_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  foreach(dir IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${ZEK_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${ZEK_UNITY_BUILD_BATCH_SIZE})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    zek_target_warnings(${name})
    if(ZEK_PRECOMPILED_HEADERS AND ARG_PRECOMPILE)
      string(MAKE_C_IDENTIFIER "${ARG_PRECOMPILE}" headers)
      get_property(first GLOBAL PROPERTY ZEK_PRECOMPILED_BY_${headers})
      if(first)
        target_precompile_headers(${name} REUSE_FROM ${first})
      else()
        set_property(GLOBAL PROPERTY ZEK_PRECOMPILED_BY_${headers} ${name})
        target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE} ${ZEK_LIBRARY_PRECOMPILED_HEADERS})
      endif()
    else()
      zek_reuse_precompiled_headers(${name} ZEKLibraryPrecompiledHeaders ZEK_LIBRARY_PRECOMPILED_HEADERS)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# Precompiled headers: the standard headers most sources include, built once
# for all libraries, and GoogleTest and the JSON library with them, built once
# for all test programs. A plain tree uses them too, so the compile-alone
# check (scripts/check-compile-alone.py) compiles each source with them, as
# that tree does. ZEK_PRECOMPILED_HEADERS=OFF checks that each file includes
# what it uses.
option(ZEK_PRECOMPILED_HEADERS "Precompile the headers most sources share" ON)
set(ZEK_LIBRARY_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional>
  <map> <memory> <mutex> <new> <optional> <set> <span> <string> <string_view> <type_traits> <unordered_map> <utility>
  <vector>)
set(ZEK_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp> ${ZEK_LIBRARY_PRECOMPILED_HEADERS}
  <condition_variable> <filesystem> <fstream> <functional> <stdexcept> <thread>)

# zek_reuse_precompiled_headers(TARGET HOLDER LIST [LIBRARIES lib...])
# Gives TARGET the precompiled headers named in the variable LIST, built once
# by the object library HOLDER (made on first use, linked to the LIBRARIES
# whose headers the list names).
function(zek_reuse_precompiled_headers target holder list)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  if(NOT ZEK_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT TARGET ${holder})
    set(stub "${PROJECT_BINARY_DIR}/${holder}.cpp")
    file(GENERATE OUTPUT "${stub}" CONTENT "// Builds the precompiled headers of ${holder}.\n")
    add_library(${holder} OBJECT "${stub}")
    target_link_libraries(${holder} PRIVATE ${ARG_LIBRARIES})
    zek_target_warnings(${holder})
    target_precompile_headers(${holder} PRIVATE ${${list}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# zek_test(NAME FOLDERS dir... DEPENDS lib... [LABELS label...] [SHARDS n]
#          [COST seconds])
# One GoogleTest program made of the .cpp files directly in the given test
# folders. CTest runs it as one test (one process, not one per case; a failure
# shows the program's whole output), or as SHARDS tests that each run a share
# of its cases, for programs whose cases mostly wait (the shard variables
# reach every child process, so a program that runs itself again with a filter
# is not sharded). COST is about how long each of its tests takes in the test
# command: CTest starts the longest first even in a fresh tree, which has no
# timings of its own, so that no long test is left running alone at the end.
# The programs labelled "concurrency" are also built by the target
# concurrency-tests.
function(zek_test name)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "FOLDERS;DEPENDS;LABELS;SOURCES" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(dir IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ZEK_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${ZEK_UNITY_BUILD_BATCH_SIZE})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  zek_target_warnings(${name})
  zek_reuse_precompiled_headers(${name} ZEKTestPrecompiledHeaders ZEK_TEST_PRECOMPILED_HEADERS
    LIBRARIES GTest::gtest GTest::gmock)

  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    if(ARG_SHARDS GREATER 1)
      set(test ${name}-${shard})
      add_test(NAME ${test} COMMAND ${name})
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    else()
      set(test ${name})
      add_test(NAME ${test} COMMAND ${name})
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT 600)
    if(ARG_COST)
      set_tests_properties(${test} PROPERTIES COST ${ARG_COST})
    endif()
    # Only a GUI test brings a display, its own: no other test shows a
    # window or a message box on the display of the machine it runs on.
    if(NOT "gui" IN_LIST ARG_LABELS)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
    endif()
    if(ARG_LABELS)
      set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
  endforeach()

  if("concurrency" IN_LIST ARG_LABELS)
    if(NOT TARGET concurrency-tests)
      add_custom_target(concurrency-tests)
    endif()
    add_dependencies(concurrency-tests ${name})
  endif()
endfunction()

# zek_install_man_page(<program> <page.1.in> [OPTIONAL])
#
# The program's manual page: the page's text with the project's version and
# release date filled in, compressed as Debian keeps manual pages (no time
# stamp in it) and installed as share/man/man1/<program>.1.gz. It is made
# with the program, so that every tree that built the program installs it;
# with OPTIONAL, a tree that did not build the program installs without it.
function(zek_install_man_page program source)
  cmake_parse_arguments(ARG "OPTIONAL" "" "" ${ARGN})
  set(optional "")
  if(ARG_OPTIONAL)
    set(optional OPTIONAL)
  endif()
  include(GNUInstallDirs)
  find_program(ZEK_GZIP gzip REQUIRED)
  get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(page "${CMAKE_CURRENT_BINARY_DIR}/${program}.1")
  configure_file("${source}" "${page}" @ONLY)
  add_custom_command(OUTPUT "${page}.gz"
    COMMAND ${ZEK_GZIP} -9nkf "${program}.1"
    DEPENDS "${page}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  add_custom_target(${program}-man-page DEPENDS "${page}.gz")
  add_dependencies(${program} ${program}-man-page)
  install(FILES "${page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${optional})
endfunction()
