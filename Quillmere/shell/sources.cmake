# Sources of Quillmere/shell, listed one per line.
target_sources(Quillmere PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ArsTalpinis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BulletTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeometryTestWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldStartPoint.cpp
)
