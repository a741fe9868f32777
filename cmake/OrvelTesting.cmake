# orvel_add_test(<name> LABEL unit|gl SOURCES ... LIBS ...)
# Tests labelled "gl" need an OpenGL context: run them under Xvfb (ctest -L gl).

# Test sources whose file-local helpers (or X11 macros) clash with another source of the same program: CI builds
# (ORVEL_CI_BUILD) compile them alone and combine the rest of each program into one unity file.
set(ORVEL_UNITY_SKIPPED_TESTS
  OrvelGUI/core/PStringTest.cpp
  OrvelGUI/core/PrincipisTest.cpp
  OrvelGUI/core/SignalRegistryTest.cpp
  OrvelGUI/core/StringTest.cpp
  OrvelGUI/graphics/OrvelAbstractModelTest.cpp
  support/XWindowSize.cpp
  Quillmere/mechanisms/ConstantGateDrawTest.cpp)

function(orvel_unity_test_sources name)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/tests ${path})
    if(relative IN_LIST ORVEL_UNITY_SKIPPED_TESTS)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
function(orvel_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  if(ORVEL_CI_BUILD)
    orvel_unity_test_sources(${name} ${T_SOURCES})
  endif()
  # Without GL tests the target still exists (callers may add to it) but is neither built nor run.
  if(T_LABEL STREQUAL "gl" AND NOT ORVEL_BUILD_GL_TESTS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ORVEL_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVEL_TEST_STAGED_RESOURCES="${CMAKE_BINARY_DIR}/Resources/Resources/")
  add_dependencies(${name} stage_resources)
  if(T_LABEL STREQUAL "unit")
    set_property(GLOBAL APPEND PROPERTY ORVEL_UNIT_TESTS ${name})
  endif()
  if(ORVEL_CI_BUILD AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    orvel_test_precompiled_header()
    target_precompile_headers(${name} REUSE_FROM orvel_test_pch)
  endif()
  if(ORVEL_SANITIZE)
    # Under the sanitizers every process start is costly: run each test program once, whole.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL})
  else()
    gtest_discover_tests(${name}
      PROPERTIES LABELS ${T_LABEL}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# The precompiled header every test program shares in clang's CI builds (ORVEL_CI_BUILD):
# GoogleTest and the standard headers nearly every test reads. It is built once with exactly the
# flags and definitions of a test program, so that clang accepts it for all of them. (GCC's
# precompiled headers, with optimisation on, cost about as much to load as they save.)
function(orvel_test_precompiled_header)
  if(TARGET orvel_test_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/orvel_test_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "")
  endif()
  add_library(orvel_test_pch OBJECT ${source})
  target_link_libraries(orvel_test_pch PRIVATE OrvelGUI GTest::gtest)
  target_include_directories(orvel_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(orvel_test_pch PRIVATE
    ORVEL_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVEL_TEST_STAGED_RESOURCES="${CMAKE_BINARY_DIR}/Resources/Resources/")
  target_precompile_headers(orvel_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <fstream> <functional> <map> <memory> <mutex> <set> <sstream> <string> <thread>
    <unordered_map> <utility> <vector>)
endfunction()
