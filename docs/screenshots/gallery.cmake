# The first session of the user guide, played by scripts under the headless host: draw the
# objects, look at them, save as mirx1, compose a tile map, run anim; draw ten digits, save
# as numb, run num. Every picture it takes is scaled to the 4:3 screen it was shown on and
# written to OUT; the moving pictures (anim, a drawing, the layout screen's animation) are
# captured in other runs and copied there as they are.
# cmake -DBIN=build -DPAINTSCRIPT=prog -DSHOTSCALE=prog -DWORK=dir -DOUT=dir -P gallery.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../scripted_run.cmake)
set(here ${CMAKE_CURRENT_LIST_DIR})
set(run ${WORK}/run)
set(moving ${WORK}/moving)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${run}" "${moving}")

paint_script(${here}/mirx1.pic ${WORK}/mirx1-draw.script --end 2)
paint_script(${here}/mirx1-layout.pic ${WORK}/mirx1-layout.script)
compose_script(${WORK}/mirx1.script ${here}/start.script ${WORK}/mirx1-draw.script
               ${here}/tour.script ${WORK}/mirx1-layout.script ${here}/layout-end.script)
scripted_run(${BIN}/pixane ${run} ${WORK}/mirx1.script)
scripted_run(${BIN}/anim ${run} ${here}/anim.script)
scripted_run(${BIN}/anim ${run} ${here}/anim-moving.script)
compose_script(${WORK}/layout-anim.script ${here}/start.script ${WORK}/mirx1-draw.script
               ${WORK}/mirx1-layout.script ${here}/layout-anim.script)
scripted_run(${BIN}/pixane ${moving} ${WORK}/layout-anim.script)
paint_script(${here}/../icon/pixane.pic ${WORK}/icon-draw.script)
compose_script(${WORK}/drawing.script ${here}/drawing-start.script ${WORK}/icon-draw.script ${here}/drawing-end.script)
scripted_run(${BIN}/pixane ${moving} ${WORK}/drawing.script)

paint_script(${here}/numb.pic ${WORK}/numb-draw.script --end 9)
compose_script(${WORK}/numb.script ${here}/start.script ${WORK}/numb-draw.script ${here}/digits-end.script)
scripted_run(${BIN}/pixane ${run} ${WORK}/numb.script)
scripted_run(${BIN}/num ${run} ${here}/num.script)

file(GLOB films ${run}/*.gif ${run}/*.webp ${moving}/*.gif ${moving}/*.webp)
file(COPY ${films} DESTINATION ${OUT})

file(GLOB shots ${run}/*.png)
foreach(shot IN LISTS shots)
  get_filename_component(name ${shot} NAME)
  run_tool(${SHOTSCALE} ${shot} ${OUT}/${name})
endforeach()
