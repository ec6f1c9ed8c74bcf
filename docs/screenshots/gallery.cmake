# The first session of the user guide, played by scripts under the headless host: draw the
# objects, look at them, save as mirx1, compose a tile map, run anim; draw ten digits, save
# as numb, run num. Every picture it takes is scaled to the 4:3 screen it was shown on and
# written to OUT.
# cmake -DBIN=build -DPAINTSCRIPT=prog -DSHOTSCALE=prog -DWORK=dir -DOUT=dir -P gallery.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../scripted_run.cmake)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(run ${WORK}/run)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${run}")

paint_script(${here}/mirx1.pic ${WORK}/mirx1-draw.script --end 2)
paint_script(${here}/mirx1-layout.pic ${WORK}/mirx1-layout.script)
compose_script(${WORK}/mirx1.script ${here}/start.script ${WORK}/mirx1-draw.script
               ${here}/tour.script ${WORK}/mirx1-layout.script ${here}/layout-end.script)
scripted_run(${BIN}/pixane ${run} ${WORK}/mirx1.script)
scripted_run(${BIN}/anim ${run} ${here}/anim.script)

paint_script(${here}/numb.pic ${WORK}/numb-draw.script --end 9)
compose_script(${WORK}/numb.script ${here}/start.script ${WORK}/numb-draw.script ${here}/digits-end.script)
scripted_run(${BIN}/pixane ${run} ${WORK}/numb.script)
scripted_run(${BIN}/num ${run} ${here}/num.script)

file(GLOB shots ${run}/*.png)
foreach(shot IN LISTS shots)
  get_filename_component(name ${shot} NAME)
  run_tool(${SHOTSCALE} ${shot} ${OUT}/${name})
endforeach()
