# Benchmarks of OrvelGUI/graphics.
orvel_add_benchmark(bench_graphics
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/graphics/AtlasBenchmark.cpp
  LIBS OrvelGUI)
orvel_add_benchmark(bench_models
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/graphics/ModelBench.cpp
  LIBS OrvelGUI)
