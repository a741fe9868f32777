# Sources of OrvelGUI/gui, listed one per line.
target_sources(OrvelGUI PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Conflux_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopShell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Entity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventTranslator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiAssert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimationBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimationChain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Transition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Compositor_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiResources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObserverCamera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Widget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetBehaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetDrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetTransforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowingSystem_t.cpp
)
