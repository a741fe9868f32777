# orvel_add_test(<name> LABEL unit|gl SOURCES ... LIBS ...)
# Tests labelled "gl" need an OpenGL context: run them under Xvfb (ctest -L gl).
function(orvel_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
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
