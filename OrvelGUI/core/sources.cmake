# Sources of OrvelGUI/core, listed one per line.
target_sources(OrvelGUI PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvelVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelStreams.cpp
)
