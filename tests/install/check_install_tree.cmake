# Installs the build tree twice, under a prefix given to `cmake --install`
# and staged with DESTDIR under the prefix it was configured with, and
# fails unless each tree holds exactly the kit's programs in its bin folder:
# a program missing fails it as much as a test program, the bench or a tool
# that got in.

set(programs
  glyphdemo castprobe gizmoshow knobpush tileboard tileshift paneshift vexal_session
  rootpaint sketchpad shapeshow inkpane screenquery eventprobe hueprobe childpanes)

# Runs `cmake --install` on the build tree, with DESTDIR only when ENV sets
# it, and ARGS after the build folder.
function(run_install)
  cmake_parse_arguments(ARG "" "" "ENV;ARGS" ${ARGN})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR ${ARG_ENV}
            ${CMAKE_COMMAND} --install "${BUILD_DIR}" ${ARG_ARGS}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "cmake --install ${ARG_ARGS} with ${ARG_ENV} failed (${code}):\n${out}")
  endif()
endfunction()

function(expect_exactly_the_programs root bindir)
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
  set(expected ${programs})
  list(TRANSFORM expected PREPEND "${bindir}/")
  set(missing ${expected})
  list(REMOVE_ITEM missing ${installed})
  set(stray ${installed})
  list(REMOVE_ITEM stray ${expected})
  if(missing OR stray)
    list(JOIN missing " " missing)
    list(JOIN stray " " stray)
    message(FATAL_ERROR "${root}\n  missing: ${missing}\n  not one of the programs: ${stray}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")

run_install(ARGS --prefix "${WORK_DIR}/prefix")
expect_exactly_the_programs("${WORK_DIR}/prefix" "${BINDIR}")

run_install(ENV "DESTDIR=${WORK_DIR}/stage")
string(REGEX REPLACE "^/" "" staged_bindir "${FULL_BINDIR}")
expect_exactly_the_programs("${WORK_DIR}/stage" "${staged_bindir}")
