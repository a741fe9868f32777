# Benchmarks of OrvelGUI/core: signal emission and connection churn, definition-file parsing.
orvel_add_benchmark(bench_core
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/core/SignalBench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/KTLParseBench.cpp
  LIBS OrvelGUI)
