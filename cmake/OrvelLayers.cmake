# orvel_add_layer(<target> [BELOW <targets>...])
# One code folder as a static library of its own, linking only the layers below it (PUBLIC): a
# call from a lower folder into a higher one finds no definition. A program that links the higher
# layer too would still hide such a call, as the linker takes from each archive only what is asked
# for; so the build also links each layer whole, with only the layers below it, into a small
# program (<target>_link_check), and an upward call fails the build there.
function(orvel_add_layer name)
  cmake_parse_arguments(L "" "" "BELOW" ${ARGN})
  add_library(${name} STATIC)
  target_link_libraries(${name} PUBLIC ${L_BELOW})
  set_property(GLOBAL APPEND PROPERTY ORVEL_LAYERS ${name})

  set(check_source ${CMAKE_BINARY_DIR}/orvel_layer_link_check.cpp)
  if(NOT EXISTS ${check_source})
    file(WRITE ${check_source} "int main() { return 0; }\n")
  endif()
  add_executable(${name}_link_check ${check_source})
  target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  set_target_properties(${name}_link_check PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_link_checks)
endfunction()

# The layer targets of every group, lowest first.
function(orvel_layers out)
  get_property(layers GLOBAL PROPERTY ORVEL_LAYERS)
  set(${out} ${layers} PARENT_SCOPE)
endfunction()
