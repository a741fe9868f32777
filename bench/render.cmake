# The world renderer: chunk mesh builds and the draw time of one frame (needs an X display).
orvel_add_benchmark(bench_render
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/render/MeshingBench.cpp
  LIBS Quillmere)
target_include_directories(bench_render PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/world)
