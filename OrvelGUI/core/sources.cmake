# Sources of OrvelGUI/core, listed one per line.
target_sources(orvel_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OrvelVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelStreams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResourceWrapper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KTLStructure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KTLParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KTLParseable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathVariables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LuaFunctionSignature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LuaInterface_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelToString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Printer_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelNumeric.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelPString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigurationArgument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Principis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SignalRegistry_t.cpp
)
