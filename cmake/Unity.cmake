# Unity builds and precompiled headers for the test build.
#
# With PB_UNITY_BUILD on (the default of the sanitizer build, which `make test` uses), CMake
# compiles the .cpp files of every library and program in batches of PB_UNITY_BATCH_SIZE files,
# each batch as one unit that #includes its files one after another, and the test programs share
# one precompiled header with GoogleTest, GoogleMock and the heavy standard headers. Builds
# without it (`make run`, `make bench`, a plain Debug build) compile file by file, which keeps a
# missing #include visible; the test build checks its test files alone too (pb_compile_alone).
#
# Whatever a file leaves at file scope is seen by the files after it in its batch. So that this
# never changes what a program does, code follows three rules, which tests/lint/UnityBuildTest.cpp
# checks on each library and test program as a whole (the same on every run, whichever batch a
# file falls into):
#   - names local to a file (at the top of an unnamed namespace, or `static`, `const` or
#     `constexpr` at namespace scope) are unique within the library or test program: give
#     helpers names of their own, or keep a file's helpers in a namespace named after the file
#     (`namespace wpc_board { ... }`; test files may put everything, their TESTs included, in
#     one). A file-local function is also not named like a free function of a header the
#     library includes, or it could take over that function's calls;
#   - a macro #defined in a .cpp file is #undef'd at its end;
#   - no `using namespace` at namespace scope, unless inside a namespace of the file's own.
# Two files that declare the same name in one batch stop compiling; the lint test reports the
# overloads and leaks that would compile.
#
# How a file opts out: add its path, relative to the top of the checkout, to
# cmake/UnityOptOut.txt (one per line, kept sorted). It is then compiled on its own and the lint
# test skips it. Reserve this for files that cannot follow the rules (shared using-directives,
# large macro-generated code), not for names that merely clash.

option(PB_UNITY_BUILD "Compile libraries and programs in unity batches, with precompiled test headers"
       ${PB_SANITIZE})
# Large batches: at -O0 with the sanitizers most of a unit's time goes into the code of the inline
# functions and templates it uses, which every unit emits again.
set(PB_UNITY_BATCH_SIZE 32 CACHE STRING "Source files per unity batch")

if(PB_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${PB_UNITY_BATCH_SIZE})
endif()

set(PB_UNITY_OPT_OUT_FILE ${CMAKE_SOURCE_DIR}/cmake/UnityOptOut.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PB_UNITY_OPT_OUT_FILE})

# Marks the files of cmake/UnityOptOut.txt in the given source folders (those that define targets).
function(pb_unity_apply_opt_outs)
  if(NOT PB_UNITY_BUILD OR NOT EXISTS ${PB_UNITY_OPT_OUT_FILE})
    return()
  endif()
  file(STRINGS ${PB_UNITY_OPT_OUT_FILE} lines)
  set(files "")
  foreach(line ${lines})
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${line})
        message(WARNING "cmake/UnityOptOut.txt names a missing file: ${line}")
      endif()
      list(APPEND files ${CMAKE_SOURCE_DIR}/${line})
    endif()
  endforeach()
  if(files)
    set_source_files_properties(${files} DIRECTORY ${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# The batches hide a file that does not include what it uses when a file before it in its batch
# does, and the precompiled header hides a missing standard header. So that such a file never goes
# unseen, every file of the test programs is also compiled on its own, without the precompiled
# header, for its errors only (-fsyntax-only through cmake/CompileAlone.sh, no code): target
# <target>_alone, part of the default build, so `make test` fails on such a file. It costs about
# eleven minutes of compiler time (five to six minutes of a two-core machine), against about
# fourteen for the batches themselves; a later build checks again only the files that changed.
# The libraries of src/ are compiled file by file by every build without PB_UNITY_BUILD (make run,
# make bench).
function(pb_compile_alone target)
  if(NOT PB_UNITY_BUILD)
    return()
  endif()
  set(alone ${target}_alone)
  add_library(${alone} OBJECT ${ARGN})
  set_target_properties(${alone} PROPERTIES UNITY_BUILD OFF
                        CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/CompileAlone.sh)
  target_include_directories(${alone} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${alone} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${alone} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
endfunction()

# The test programs' precompiled header: built once, for the first program given, and reused by
# the others (they are compiled with the same flags).
set(PB_TEST_PCH_HEADERS
    <gmock/gmock.h> <gtest/gtest.h>
    <algorithm> <array> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <set> <sstream> <string> <thread> <vector>)

function(pb_test_pch target)
  if(NOT PB_UNITY_BUILD)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY PB_TEST_PCH_OWNER)
  if(NOT owner)
    target_precompile_headers(${target} PRIVATE ${PB_TEST_PCH_HEADERS})
    set_property(GLOBAL PROPERTY PB_TEST_PCH_OWNER ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
