# Sources of OrvelGUI/geometry, listed one per line.
target_sources(OrvelGUI PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Vertex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelGL.cpp
)
