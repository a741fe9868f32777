# Benchmarks of OrvelGUI/core: signal emission and connection churn.
orvel_add_benchmark(bench_core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core/SignalBench.cpp
  LIBS OrvelGUI)
