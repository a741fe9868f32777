# Benchmarks of the voxel world: terrain, lighting, trees, compressed chunks and a whole region.
orvel_add_benchmark(bench_world
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/world/TerrainBench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/world/LightingBench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/world/CompressionBench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/world/RegionBench.cpp
  LIBS Quillmere)
target_include_directories(bench_world PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/world)
orvel_add_benchmark(bench_world_streaming
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/world/StreamingBench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/world/TravelBench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/world/MemoryBench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/world/GlideBench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/world/LeaveBench.cpp
  LIBS Quillmere)
target_include_directories(bench_world_streaming PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/world)
