# zant_delay_import(NAME DLL FUNCTION...)
# A link library NAME for the listed functions of DLL that loads the DLL on the first call of one of
# them instead of when the program starts: for system DLLs that nothing needs before the first window
# is up (a DLL that the loader maps also runs its start-up code, and pulls in its own imports).
# Only the listed functions can be called through it; a missing one is a link error.
function(zant_delay_import name dll)
  set(dir ${CMAKE_BINARY_DIR}/delayimp)
  list(JOIN ARGN "\n" exports)
  file(CONFIGURE OUTPUT ${dir}/${name}.def CONTENT "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  add_custom_command(OUTPUT ${dir}/lib${name}.a
    COMMAND ${CMAKE_DLLTOOL} --input-def ${dir}/${name}.def --output-delaylib ${dir}/lib${name}.a
    DEPENDS ${dir}/${name}.def
    COMMENT "Delay-import library for ${dll}")
  add_custom_target(${name}_delaylib DEPENDS ${dir}/lib${name}.a)
  add_library(${name} INTERFACE)
  add_dependencies(${name} ${name}_delaylib)
  # delayimp holds the helper that the delay-load thunks call.
  target_link_libraries(${name} INTERFACE ${dir}/lib${name}.a delayimp)
endfunction()
