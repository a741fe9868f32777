# Sources of Quillmere/physics, listed one per line.
target_sources(quillmere_physics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GameEntity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MotionStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsMechanism.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConstructionMotionState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Construction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightShading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MachinaPhysici.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MachinaPhysiciBlocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MachinaPhysiciBodies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemStack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Inventory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterControlMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Character.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GearTextures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GliderControlMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GravityControlMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VivaridevizConstraint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/btGrappleConstraint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/btSoftGrappleConstraint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SteeringControlMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GrappleControlMode.cpp
)
