# The game widget's frames while a world is saved (needs an X display).
orvel_add_benchmark(bench_shell_save
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/shell/SaveFrameBench.cpp
  LIBS Quillmere)
# The World's size while the player travels fast at a large draw distance (no display needed).
orvel_add_benchmark(bench_shell_travel
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/shell/TravelHandBackBench.cpp
  LIBS Quillmere)
