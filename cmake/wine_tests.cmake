# Windows programs as tests, run by Wine in one prefix per build tree:
# headless, with Wine's own messages silenced, made once by the test
# wine_prefix that every Wine test depends on.
#
#   tiveron_add_wine_test(NAME PRESET PROGRAM [ARG...])
#
# A program that does not exist fails its test, naming the preset to build.
include_guard(GLOBAL)

find_program(TIVERON_WINE wine REQUIRED)
find_program(TIVERON_WINEBOOT wineboot REQUIRED)
find_program(TIVERON_WINESERVER wineserver REQUIRED)

# Cache entries, not plain variables: whichever folder includes this first,
# the function below is called from others too.
set(TIVERON_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE INTERNAL "")
set(TIVERON_WINE_RUNNER ${CMAKE_COMMAND} -DWINE=${TIVERON_WINE} -DWINEBOOT=${TIVERON_WINEBOOT}
    -DWINESERVER=${TIVERON_WINESERVER} -DPREFIX=${TIVERON_WINE_PREFIX} CACHE INTERNAL "")
set(TIVERON_WINE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/run_wine.cmake CACHE INTERNAL "")

add_test(NAME wine_prefix COMMAND ${TIVERON_WINE_RUNNER} -DCREATE=ON -P ${TIVERON_WINE_SCRIPT})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)

function(tiveron_add_wine_test name preset program)
  add_test(NAME ${name}
    COMMAND ${TIVERON_WINE_RUNNER} -DPROGRAM=${program} -DPRESET=${preset} "-DARGS=${ARGN}"
            -P ${TIVERON_WINE_SCRIPT})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 300)
endfunction()
