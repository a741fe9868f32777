# Sources of OrvelGUI/core, listed one per line.
target_sources(OrvelGUI PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvelVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelStreams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelToString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Printer_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelNumeric.cpp
)
