# Sources of OrvelGUI/geometry, listed one per line.
target_sources(orvel_geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Vertex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelGL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeometryAssert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelTransformation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FreeRangeList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LLVertexArray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LLVertexArrayGL.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LLVertexArrayRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LLDisplayList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoxMeshBuilders.cpp
)
