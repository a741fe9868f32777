# Benchmarks of OrvelGUI/geometry: filling, uploading and sub-allocating vertex arrays.
orvel_add_benchmark(bench_geometry
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/geometry/VertexArrayBench.cpp
  LIBS OrvelGUI)
