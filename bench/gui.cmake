# Benchmarks of OrvelGUI/gui: the compositor's full and partial rebuilds of a widget tree.
orvel_add_benchmark(bench_gui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/CompositorBench.cpp
  LIBS OrvelGUI)
