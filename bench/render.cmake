# The world renderer: chunk mesh builds and the draw time of one frame (needs an X display).
orvel_add_benchmark(bench_render
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/render/MeshingBench.cpp
  LIBS Quillmere)
target_include_directories(bench_render PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/world)
# Resident memory with a world loaded and meshed around the player (no display needed).
orvel_add_benchmark(bench_render_memory
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/render/MemoryBench.cpp
  LIBS Quillmere)
target_include_directories(bench_render_memory PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/world)
