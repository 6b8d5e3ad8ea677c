# Common settings for every target of the project.

# Source paths recorded in exception texts are relative to the repository root.
add_compile_options("-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")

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

# zek_library(NAME FOLDERS dir... [FLAT_FOLDERS dir...] DEPENDS lib...)
# A library made of every .cpp below the FOLDERS and directly in the FLAT_FOLDERS
# (relative to the current source dir).
function(zek_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;FLAT_FOLDERS;DEPENDS;SOURCES" ${ARGN})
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
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    zek_target_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# Precompiled headers for the test programs: GoogleTest and the standard
# headers most tests include, built once and reused by every test program
# (ZEK_PRECOMPILED_HEADERS=OFF checks that each file includes what it uses).
option(ZEK_PRECOMPILED_HEADERS "Precompile the headers shared by the test programs" ON)
set(ZEK_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <set> <stdexcept> <string> <thread> <vector>)

function(zek_test_precompiled_headers target)
  if(NOT ZEK_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT TARGET ZEKTestPrecompiledHeaders)
    set(stub "${PROJECT_BINARY_DIR}/zek_test_pch.cpp")
    file(GENERATE OUTPUT "${stub}" CONTENT "// The precompiled headers of the test programs are built with this file.\n")
    add_library(ZEKTestPrecompiledHeaders OBJECT "${stub}")
    target_link_libraries(ZEKTestPrecompiledHeaders PRIVATE GTest::gtest GTest::gmock)
    zek_target_warnings(ZEKTestPrecompiledHeaders)
    target_precompile_headers(ZEKTestPrecompiledHeaders PRIVATE ${ZEK_TEST_PRECOMPILED_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ZEKTestPrecompiledHeaders)
endfunction()

# zek_test(NAME FOLDERS dir... DEPENDS lib... [LABELS label...] [SHARDS n])
# One GoogleTest program made of the .cpp files directly in the given test
# folders. CTest runs it as one test (one process, not one per case; a failure
# shows the program's whole output), or as SHARDS tests that each run a share
# of its cases, for programs whose cases mostly wait (the shard variables
# reach every child process, so a program that runs itself again with a filter
# is not sharded). The programs labelled
# "concurrency" are also built by the target concurrency-tests.
function(zek_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "FOLDERS;DEPENDS;LABELS;SOURCES" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(dir IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  zek_target_warnings(${name})
  zek_test_precompiled_headers(${name})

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
