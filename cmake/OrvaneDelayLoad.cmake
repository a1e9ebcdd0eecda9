# orvane_delay_load(TARGET DLL NAME:BYTES...): TARGET imports the named functions of DLL through
# a delay-load import library, so that DLL is loaded when one of them is first called. BYTES is
# the size of the arguments, which the 32-bit names carry. The -u options make the linker take
# these definitions from the first library that has them: the ordinary import library of DLL must
# come later on the link line, as it does when only libraries TARGET links name DLL.
function(orvane_delay_load target dll)
  set(def "${CMAKE_CURRENT_BINARY_DIR}/delayload/${target}/${dll}.def")
  set(lib "${CMAKE_CURRENT_BINARY_DIR}/delayload/${target}/lib${dll}-delay.a")
  set(content "LIBRARY ${dll}.dll\nEXPORTS\n")
  set(kill_at)
  foreach(entry IN LISTS ARGN)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 bytes)
    if(ORVANE_TARGET STREQUAL i686)
      string(APPEND content "${name}@${bytes}\n")
      target_link_options(${target} PRIVATE "LINKER:-u,__imp__${name}@${bytes}")
      set(kill_at --kill-at)
    else()
      string(APPEND content "${name}\n")
      target_link_options(${target} PRIVATE "LINKER:-u,__imp_${name}")
    endif()
  endforeach()
  file(GENERATE OUTPUT "${def}" CONTENT "${content}")
  add_custom_command(OUTPUT "${lib}"
    COMMAND ${CMAKE_DLLTOOL} --input-def "${def}" --output-delaylib "${lib}" ${kill_at}
    DEPENDS "${def}" VERBATIM)
  add_custom_target(${target}_delayload_${dll} DEPENDS "${lib}")
  add_dependencies(${target} ${target}_delayload_${dll})
  target_link_libraries(${target} PRIVATE "${lib}")
endfunction()
