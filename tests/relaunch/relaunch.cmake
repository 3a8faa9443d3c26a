# The tour played on a store file, then the whole road played again on that
# file (a player's second session: everything bought, claimed and unlocked
# stays so), then the game launched once more: the relaunch script checks
# what the runs stored.
# Run with -DCARSIM= -DDATA= -DSTORE= -DTEXTURES= -DSCRIPT=.
file(REMOVE ${STORE} ${STORE}-wal ${STORE}-shm)
foreach(step IN ITEMS "tour" "tour" "run --script ${SCRIPT}")
  separate_arguments(args UNIX_COMMAND "${step}")
  execute_process(COMMAND ${CARSIM} --data ${DATA} --prefs ${STORE} --textures ${TEXTURES} ${args}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "carsim ${step} on ${STORE} failed (${result}):\n${err}\n${out}")
  endif()
endforeach()
