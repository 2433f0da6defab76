# Settings shared by every target, and the one way a library folder declares itself.

find_package(fmt REQUIRED)
add_library(zorv_options INTERFACE)
target_compile_options(zorv_options INTERFACE
  -Wall -Wextra -Wpedantic
  # Pictures, sounds and rules depend on exact single-precision results: never fuse multiply-adds.
  -ffp-contract=off
  $<$<BOOL:${ZORV_WERROR}>:-Werror>)
if(ZORV_SANITIZE)
  target_compile_options(zorv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(zorv_options INTERFACE -fsanitize=address,undefined)
endif()

if(ZORV_TSAN)
  target_compile_options(zorv_options INTERFACE -fsanitize=thread)
  target_link_options(zorv_options INTERFACE -fsanitize=thread)
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

# Precompiled headers: what nearly every file includes, parsed once a target instead of once a
# file. <filesystem> and <fstream> stay out: their std::quoted would join the overloads that
# argument-dependent lookup finds for the records' own quoted().
option(ZORV_PCH "Precompile the standard headers, fmt and GoogleTest" ON)
set(ZORV_PCH_HEADERS <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstdlib> <expected>
  <functional> <limits> <memory> <optional> <span> <string> <string_view> <utility> <variant>
  <vector> <fmt/format.h>)
set(ZORV_PCH_TEST_HEADERS ${ZORV_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
# CMake would open every precompiled header with "#pragma GCC system_header", which silences
# warnings in the project's own headers precompiled with them. The standard library, fmt and
# GoogleTest are system headers by where they live.
set(CMAKE_PCH_PROLOGUE "")
# The test programs' own files are built for a short build: unoptimised under the sanitizers,
# lightly optimised otherwise (their warnings need the optimiser's analysis). They compile in a
# fraction of the time, and the code they test is built as the libraries are.
if(ZORV_SANITIZE)
  set(ZORV_TEST_OPTIMISATION -O0)
else()
  set(ZORV_TEST_OPTIMISATION -O1)
endif()

# Every library, and every test program, that precompiles only the shared headers reuses one
# header built with the same flags: one parse, and one file on disk, for all of them. A target
# whose flags differ would make the compiler refuse the header, which -Winvalid-pch and -Werror
# turn into a failed build. Every target links engine, so each has the options engine's own
# libraries pass on (SDL's -D_REENTRANT among them).
set(zorv_pch_library_headers ${ZORV_PCH_HEADERS})
set(zorv_pch_tests_headers ${ZORV_PCH_TEST_HEADERS})
if(ZORV_PCH)
  foreach(kind library tests)
    add_library(zorv_pch_${kind} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
    target_link_libraries(zorv_pch_${kind} PRIVATE zorv_options fmt::fmt)
    target_compile_options(zorv_pch_${kind} PRIVATE $<TARGET_PROPERTY:engine,INTERFACE_COMPILE_OPTIONS>)
    target_precompile_headers(zorv_pch_${kind} PRIVATE ${zorv_pch_${kind}_headers})
  endforeach()
  target_link_libraries(zorv_pch_tests PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(zorv_pch_tests PRIVATE ${ZORV_TEST_OPTIMISATION})
endif()

# zorv_precompile(<target> [TESTS] [ALONE] [<project headers>...]): the target's precompiled
# header. TESTS adds GoogleTest; ALONE builds the target a header of its own, as project headers do.
function(zorv_precompile target)
  if(NOT ZORV_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "TESTS;ALONE" "" "" ${ARGN})
  set(kind library)
  if(ARG_TESTS)
    set(kind tests)
  endif()
  if(ARG_ALONE OR ARG_UNPARSED_ARGUMENTS)
    target_precompile_headers(${target} PRIVATE ${zorv_pch_${kind}_headers} ${ARG_UNPARSED_ARGUMENTS})
  else()
    target_precompile_headers(${target} REUSE_FROM zorv_pch_${kind})
  endif()
endfunction()

# Unity builds: a test program's files compiled a batch at a time, so the templates they share
# (queries, fmt, coroutines, GoogleTest's) are instantiated once a batch instead of once a file.
# No two files of one program may define the same helper in the same namespace, and a file's
# using-directives reach the files after it. The libraries, and zorv_art_o0_tests with its
# golden digests, still compile file by file. A sanitized batch of 16 takes up to 2.7 GB.
option(ZORV_UNITY "Compile the test programs in batches of files" ON)
set(ZORV_UNITY_BATCH_SIZE 16 CACHE STRING "Files in one batch of a unity build")

# zorv_unity(<target>): <target> compiles as a unity build when ZORV_UNITY is on.
function(zorv_unity target)
  if(ZORV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZORV_UNITY_BATCH_SIZE})
  endif()
endfunction()

# zorv_library(<name> [DEPS <targets...>] [TEST_DEPS <targets...>] [SANITIZER_SHARDS <n>]
#              [PRECOMPILE <headers...>])
#   Builds <name> from src/**.cpp with include/ public, and <name>_tests from tests/**.cpp.
#   PRECOMPILE: headers of the project nearly every file of the library and its tests includes,
#   added to their precompiled headers.
#   SANITIZER_SHARDS: under the sanitizers, <name>_tests runs as <n> gtest shards, not one
#   process per case.
function(zorv_library name)
  cmake_parse_arguments(ARG "" "SANITIZER_SHARDS" "DEPS;TEST_DEPS;PRECOMPILE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    zorv_precompile(${name} ${ARG_PRECOMPILE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(sources)
    target_link_libraries(${name} PUBLIC zorv_options ${ARG_DEPS})
  else()
    target_link_libraries(${name} INTERFACE zorv_options ${ARG_DEPS})
  endif()

  # tests/display/ holds tests that need a window; they get their own executable and the
  # "display" label, run under Xvfb by scripts/test and left out of the sanitizer run. Each
  # executable carries one label: test discovery writes property values unquoted.
  # tests/posix/ and tests/windows/ hold tests of one kind of system's paths.
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  list(FILTER tests EXCLUDE REGEX "/tests/display/")
  if(WIN32)
    list(FILTER tests EXCLUDE REGEX "/tests/posix/")
  else()
    list(FILTER tests EXCLUDE REGEX "/tests/windows/")
  endif()
  file(GLOB_RECURSE display_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/display/*.cpp)
  # A cross build runs its tests under an emulator without a display.
  if(display_tests AND BUILD_TESTING AND ZORV_GAME AND NOT CMAKE_CROSSCOMPILING)
    add_executable(${name}_display_tests ${display_tests})
    target_include_directories(${name}_display_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${name}_display_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    zorv_precompile(${name}_display_tests TESTS ${ARG_PRECOMPILE})
    zorv_unity(${name}_display_tests)
    target_compile_options(${name}_display_tests PRIVATE ${ZORV_TEST_OPTIMISATION})
    target_compile_definitions(${name}_display_tests PRIVATE
      ZORV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name}_display_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS display)
  endif()
  if(tests AND BUILD_TESTING)
    add_executable(${name}_tests ${tests})
    target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    zorv_precompile(${name}_tests TESTS ${ARG_PRECOMPILE})
    zorv_unity(${name}_tests)
    target_compile_definitions(${name}_tests PRIVATE
      ZORV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    target_compile_options(${name}_tests PRIVATE ${ZORV_TEST_OPTIMISATION})
    if(CMAKE_CROSSCOMPILING)
      # Each case would start the emulator once: one test per program.
      add_test(NAME ${name}_tests COMMAND ${name}_tests)
      set_tests_properties(${name}_tests PROPERTIES LABELS ${name})
    elseif(ZORV_SANITIZE AND ARG_SANITIZER_SHARDS)
      # A large program takes seconds to start under the sanitizers (millions of instrumented
      # globals to relocate and register), more than most of its cases take to run.
      math(EXPR last_shard "${ARG_SANITIZER_SHARDS} - 1")
      foreach(shard RANGE ${last_shard})
        add_test(NAME ${name}_tests.shard${shard} COMMAND ${name}_tests)
        set_tests_properties(${name}_tests.shard${shard} PROPERTIES LABELS ${name}
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SANITIZER_SHARDS};GTEST_SHARD_INDEX=${shard}")
      endforeach()
    else()
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS ${name})
    endif()
  endif()
endfunction()
