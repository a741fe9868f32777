# Sources of OrvelGUI/geometry, listed one per line.
target_sources(OrvelGUI PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Vertex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelGL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeometryAssert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelTransformation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelGeometry.cpp
)
