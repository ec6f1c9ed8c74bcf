# Draws the icon in the editor, saves it, and turns the saved object into PNG icons.
# cmake -DPIXANE=prog -DPAINTSCRIPT=prog -DOBJICON=prog -DWORK=dir -DSIZES=16;32;... -P make_icon.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../scripted_run.cmake)
set(here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE "${WORK}/run")
file(MAKE_DIRECTORY "${WORK}")
paint_script(${here}/pixane.pic ${WORK}/draw.script --end 0)
compose_script(${WORK}/icon.script ${here}/start.script ${WORK}/draw.script ${here}/save.script)
scripted_run(${PIXANE} ${WORK}/run ${WORK}/icon.script)
foreach(size IN LISTS SIZES)
  run_tool(${OBJICON} ${WORK}/run/pixane.std 0 ${size} ${WORK}/pixane-${size}.png)
endforeach()
