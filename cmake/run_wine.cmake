# Runs a Windows program under Wine in the build tree's own prefix, headless
# and with Wine's own messages silenced; with -DCREATE=ON makes the prefix.
# Tests reach it through tiveron_add_wine_test (wine_tests.cmake).
#
#   cmake -DWINE=... -DWINEBOOT=... -DWINESERVER=... -DPREFIX=DIR
#         [-DCREATE=ON | -DPROGRAM=X.exe -DPRESET=NAME -DARGS=a;b;c] -P run_wine.cmake
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
# No display: nothing here opens a window, and none may be asked for.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

string(TIMESTAMP started "%s")
if(CREATE)
  file(LOCK ${PREFIX}.lock GUARD PROCESS TIMEOUT 600)
  if(EXISTS ${PREFIX}/.tiveron-ready)
    message(STATUS "Wine prefix ${PREFIX} is ready")
    return()
  endif()
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${WINEBOOT} --init RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${WINESERVER} --wait)
  if(NOT status EQUAL 0 OR NOT EXISTS ${PREFIX}/system.reg)
    message(FATAL_ERROR "wineboot could not create the Wine prefix ${PREFIX} (status ${status}); "
                        "scripts/setup.sh installs wine, wine64 and wine32:i386")
  endif()
  file(TOUCH ${PREFIX}/.tiveron-ready)
  string(TIMESTAMP finished "%s")
  math(EXPR seconds "${finished} - ${started}")
  message(STATUS "Wine prefix ${PREFIX} created in ${seconds} s")
  return()
endif()

if(NOT EXISTS ${PROGRAM})
  string(TOUPPER "${PRESET}" upper)
  message(FATAL_ERROR "${PROGRAM} does not exist: build the ${PRESET} preset first "
                      "(cmake --preset ${PRESET} && cmake --build --preset ${PRESET}), "
                      "or point the test at its build tree")
endif()
# Unix paths reach the Windows program through Wine's drive Z:.
set(windows_args)
foreach(arg IN LISTS ARGS)
  if(arg MATCHES "^/")
    set(arg "Z:${arg}")
  endif()
  list(APPEND windows_args "${arg}")
endforeach()
execute_process(COMMAND ${WINE} ${PROGRAM} ${windows_args} RESULT_VARIABLE status)
string(TIMESTAMP finished "%s")
math(EXPR seconds "${finished} - ${started}")
message(STATUS "${PRESET}: ${PROGRAM} ran under Wine in ${seconds} s")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed under Wine (status ${status})")
endif()
