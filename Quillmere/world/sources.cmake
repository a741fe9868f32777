# Sources of Quillmere/world, listed one per line.
set(QUILLMERE_WORLD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BlockTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Chunk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChunkNeighbourhood.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompressedChunk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GenerationCrew.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IslandFill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IslandGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightCells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MechanismKinds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OccupiedBoxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OperariusTalpinis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OperariusTalpinisRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OperariusTalpinisStreaming.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PerlinNoise.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordSpill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StandardGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/World.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldLight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldStartPoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldLinks.cpp
)
target_sources(quillmere_world PRIVATE ${QUILLMERE_WORLD_SOURCES})
# Terrain must come out bit-identical on every machine: no fused multiply-add contraction.
set_source_files_properties(${QUILLMERE_WORLD_SOURCES} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
