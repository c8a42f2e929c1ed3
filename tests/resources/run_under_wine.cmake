# Runs PROGRAM with ARGS under WINE in a prefix of its own (PREFIX), made on
# first use. Prints SKIPPED when the program or Wine is missing, which the
# test's SKIP_REGULAR_EXPRESSION turns into a skip.
if(NOT EXISTS "${PROGRAM}")
  message("SKIPPED: ${PROGRAM} does not exist: build the ${PRESET} preset to check it under Wine")
  return()
endif()
if(NOT WINE)
  message("SKIPPED: no wine found (scripts/setup.sh installs it)")
  return()
endif()
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
# Wine maps the Unix root to drive Z.
set(windows_args)
foreach(arg IN LISTS ARGS)
  if(arg MATCHES "^/")
    string(REPLACE "/" "\\" arg "Z:${arg}")
  endif()
  list(APPEND windows_args "${arg}")
endforeach()
execute_process(COMMAND "${WINE}" "${PROGRAM}" ${windows_args}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed under Wine (${status})")
endif()
