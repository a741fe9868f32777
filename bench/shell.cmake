# The game widget's frames while a world is saved (needs an X display).
orvel_add_benchmark(bench_shell_save
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/shell/SaveFrameBench.cpp
  LIBS Quillmere)
