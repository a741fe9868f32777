# Sources of OrvelGUI/graphics, listed one per line.
target_sources(orvel_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LibraryHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjMtlParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjMeshBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResourceCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElvishScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Skeleton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelAbstractModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextureBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LATexture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelShaderProgram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryComponentBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LibraryBase_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Library_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShaderProgramComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelTypeface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetTexturesComponent.cpp
)
