# Benchmarks of OrvelGUI/widgets: laying out and composing long texts.
orvel_add_benchmark(bench_widgets
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/widgets/TextLayoutBench.cpp
  LIBS OrvelGUI)
