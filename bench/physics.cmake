# Benchmarks of Quillmere/physics: whole physics frames with loose boxes over a floor of blocks.
orvel_add_benchmark(bench_physics
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/physics/PhysicsFrameBench.cpp
  LIBS Quillmere)
