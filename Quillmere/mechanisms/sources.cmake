# Sources of Quillmere/mechanisms, listed one per line.
target_sources(quillmere_mechanisms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Mechanism.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MechanismValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MechanismLinks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MechanismFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MechanismTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PoseRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Lever.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Door.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConstantGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OperationGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArithmeticGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogicGate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerMechanism.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VariableTorch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThrowableTorch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MovingPlatform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompanionCube.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HomeBeacon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Balloon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Lodestone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Propeller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MountedGrappleGun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SteeringSeat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightSource.cpp
)
