# Sources of Quillmere/mechanisms, listed one per line.
target_sources(Quillmere PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Mechanism.cpp
)
