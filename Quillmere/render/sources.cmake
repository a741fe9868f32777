# Sources of Quillmere/render, listed one per line.
set(QUILLMERE_RENDER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GraphicsBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightBrightness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChunkMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChunkMesher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GraphicsBridgeDraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GraphicsBridgeMechanisms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcclusionCuller.cpp
)
target_sources(quillmere_render PRIVATE ${QUILLMERE_RENDER_SOURCES})
