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
# unseen, every file of the test programs is also compiled on its own, for its errors only
# (-fsyntax-only through cmake/CompileAlone.sh, no code): target <target>_alone, part of the default
# build, so `make test` fails on such a file. A later build checks again only the files that
# changed. The libraries of src/ are compiled file by file by every build without PB_UNITY_BUILD
# (make run, make bench).
#
# Most of such a check goes into reading the header a test file includes first (its fixture, with
# GoogleTest and GoogleMock), the same for every file of a fixture. So the files that include the
# same header first, before anything else but comments, are checked as one group with that header
# precompiled: the compiler takes the precompiled header in place of the file's own first #include,
# which then finds the header already read (#pragma once). Nothing comes before it either way, so
# the file sees exactly what it sees when compiled on its own: nothing hides a missing #include.
# Each group starts with a step that precompiles its header with the group's flags
# (cmake/CompileAlone.sh --precompile), which the build runs beside other work; the build deletes
# it again once the group is checked (a precompiled fixture takes about 100 MB) and at the start of
# every build, so it is never older than the headers it holds (a later build that checks a changed
# file again precompiles it anew). A group takes at least PB_ALONE_PCH_MIN_FILES files
# (precompiling a header costs about two and a half reads of it); the other files are checked
# without a precompiled header. About two thirds of the test files fall into such groups.
set(PB_ALONE_PCH_MIN_FILES 4 CACHE STRING
    "Test files that include the same header first, from which their compile-alone check precompiles it")

# The header that SOURCE includes before anything else but comments and blank lines, as the
# compiler finds it: <name> for a system include, else the absolute path, looked up in the file's
# own folder and then in DIRS (the target's own include folders, which come first on the command
# line, in order). Empty when the file starts otherwise or the header is not found there.
function(pb_first_include source dirs out)
  set(${out} "" PARENT_SCOPE)
  file(READ ${source} text LIMIT 16384)
  while(TRUE)
    set(skip 0)
    if(text MATCHES "^[ \t\r\n]+")
      string(LENGTH "${CMAKE_MATCH_0}" skip)
    elseif(text MATCHES "^//[^\n]*")
      string(LENGTH "${CMAKE_MATCH_0}" skip)
    endif()
    if(skip GREATER 0)
      string(SUBSTRING "${text}" ${skip} -1 text)
    elseif(text MATCHES "^/\\*")
      string(FIND "${text}" "*/" end)
      if(end LESS 0)
        return()
      endif()
      math(EXPR end "${end} + 2")
      string(SUBSTRING "${text}" ${end} -1 text)
    else()
      break()
    endif()
  endwhile()
  if(text MATCHES "^#[ \t]*include[ \t]*<([^>\n]+)>")
    set(${out} "<${CMAKE_MATCH_1}>" PARENT_SCOPE)
  elseif(text MATCHES "^#[ \t]*include[ \t]*\"([^\"\n]+)\"")
    set(name ${CMAKE_MATCH_1})
    get_filename_component(folder ${source} DIRECTORY)
    foreach(dir ${folder} ${dirs})
      if(NOT dir MATCHES "\\$<" AND EXISTS ${dir}/${name} AND NOT IS_DIRECTORY ${dir}/${name})
        get_filename_component(path ${dir}/${name} ABSOLUTE)
        set(${out} ${path} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
endfunction()

function(pb_compile_alone target)
  if(NOT PB_UNITY_BUILD)
    return()
  endif()
  get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
  if(NOT dirs)
    set(dirs "")
  endif()
  # The grouping follows the files' first lines: a changed file is grouped again before it is
  # checked (never with a header it no longer includes first).
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
  set(headers "")
  foreach(source ${ARGN})
    pb_first_include(${source} "${dirs}" header)
    if(header)
      string(MD5 key "${header}")
      list(APPEND headers ${key})
      set(header_${key} ${header})
      list(APPEND files_${key} ${source})
    else()
      list(APPEND plain ${source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set(groups "")
  foreach(key ${headers})
    list(LENGTH files_${key} count)
    if(count LESS PB_ALONE_PCH_MIN_FILES)
      list(APPEND plain ${files_${key}})
    else()
      list(APPEND groups ${key})
    endif()
  endforeach()
  # <target>_alone: every check of the target's files, one object library per group, each group
  # with its precompiled header's fresh start and its end.
  set(alone ${target}_alone)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${alone})
  add_custom_target(${alone} ALL)
  set(checks "")
  if(plain)
    add_library(${alone}_plain OBJECT ${plain})
    set_target_properties(${alone}_plain PROPERTIES CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/CompileAlone.sh)
    list(APPEND checks ${alone}_plain)
  endif()
  set(precompiled "")
  set(n 0)
  foreach(key ${groups})
    math(EXPR n "${n} + 1")
    set(first ${folder}/first_${n}.hxx)
    set(header ${header_${key}})
    if(NOT header MATCHES "^<")
      set(header "\"${header}\"")
    endif()
    file(CONFIGURE OUTPUT ${first} CONTENT "#include ${header}\n" @ONLY)
    # The group's first step precompiles the header, a step of its own that the build runs beside
    # other work; the group's checks follow it.
    file(CONFIGURE OUTPUT ${folder}/first_${n}.cpp CONTENT "#include \"first_${n}.hxx\"\n" @ONLY)
    add_library(${alone}_${n}_pch OBJECT ${folder}/first_${n}.cpp)
    set_target_properties(${alone}_${n}_pch PROPERTIES
                          CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/CompileAlone.sh;--precompile;${first}")
    add_library(${alone}_${n} OBJECT ${files_${key}})
    set_target_properties(${alone}_${n} PROPERTIES
                          CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/cmake/CompileAlone.sh;--first;${first}")
    add_dependencies(${alone}_${n} ${alone}_${n}_pch)
    add_custom_target(${alone}_${n}_end COMMAND ${CMAKE_COMMAND} -E rm -f ${first}.gch VERBATIM)
    add_dependencies(${alone}_${n}_end ${alone}_${n})
    add_dependencies(${alone} ${alone}_${n}_end)
    list(APPEND checks ${alone}_${n}_pch ${alone}_${n})
    list(APPEND precompiled ${first}.gch)
  endforeach()
  if(precompiled)
    add_custom_target(${alone}_start COMMAND ${CMAKE_COMMAND} -E rm -f ${precompiled} VERBATIM)
  endif()
  foreach(check ${checks})
    add_dependencies(${alone} ${check})
    if(precompiled)
      add_dependencies(${check} ${alone}_start)
    endif()
    set_target_properties(${check} PROPERTIES UNITY_BUILD OFF)
    target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  endforeach()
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
