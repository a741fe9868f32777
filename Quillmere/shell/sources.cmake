# Sources of Quillmere/shell, listed one per line.
target_sources(quillmere_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ArsTalpinis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameLinks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldSaveFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoticeWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArsTalpinisChunks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChunkExchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArsTalpinisInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArsTalpinisInteraction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArsTalpinisPictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArsTalpinisSlots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CraftingWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameWorldLinks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstructionsScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InventoryWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemDisplayWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemStackWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MechanismsHelpPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TechnicalDetailsHelpPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionsScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PauseWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolTextures.cpp
)
