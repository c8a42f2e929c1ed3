# Runs another native build's program, with a clear word when that build is
# missing.
#
#   cmake -DPROGRAM=X -DPRESET=NAME -DARGS=a;b;c -P run_native.cmake
if(NOT EXISTS ${PROGRAM})
  string(TOUPPER "${PRESET}" upper)
  message(FATAL_ERROR "${PROGRAM} does not exist: build the ${PRESET} preset first "
                      "(cmake --preset ${PRESET} && cmake --build --preset ${PRESET}), "
                      "or point TIVERON_CONFORM_${upper}_DIR at its build tree")
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (status ${status})")
endif()
