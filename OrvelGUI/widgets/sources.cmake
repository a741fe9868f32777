# Sources of OrvelGUI/widgets, listed one per line.
target_sources(OrvelGUI PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Console_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConsolePrinter_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenGLWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElvishTextRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelDisplayWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorPickerDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorPickerDrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GrayscaleSlider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScrollBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResizerCorner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Tooltip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichTextDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorPicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SliderBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TabbedWidget.cpp
)
