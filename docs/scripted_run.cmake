# Helpers for the CMake scripts that run the programs under the headless host to make the
# documentation's pictures and the icon (docs/icon/make_icon.cmake, docs/screenshots/gallery.cmake).

# Writes OUT as the parts (script files) one after the other.
function(compose_script out)
  set(text "")
  foreach(part IN LISTS ARGN)
    file(READ "${part}" piece)
    string(APPEND text "${piece}")
  endforeach()
  file(WRITE "${out}" "${text}")
endfunction()

# Runs PROGRAM in DIR with SCRIPT as its input; stops the build when the program does not end
# with status 0 (a script that loses its way ends with 3, "script ended").
function(scripted_run program dir script)
  file(MAKE_DIRECTORY "${dir}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PIXANE_HOST=headless PIXANE_SCRIPT=${script} ${program}
    WORKING_DIRECTORY "${dir}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} with ${script} ended with status ${status}:\n${out}${err}")
  endif()
endfunction()

# Runs a documentation tool, stopping the build when it fails.
function(run_tool)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${err}")
  endif()
endfunction()

# The drawing part of a script: paintscript's output for a picture file.
function(paint_script picture out)
  execute_process(COMMAND ${PAINTSCRIPT} ${picture} ${ARGN}
    OUTPUT_FILE "${out}" RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "paintscript ${picture} failed:\n${err}")
  endif()
endfunction()
