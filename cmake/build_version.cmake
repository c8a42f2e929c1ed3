# Writes the build's version record from its template: the project's
# version, given by the build, and the commit the sources are at and
# whether the tree then differs from it, read from git at every build.
# configure_file rewrites the record only when it would change, so a build
# at the same commit compiles nothing again.
#
#   cmake -DSOURCE_DIR=... -DVERSION=1.0.0 -DTEMPLATE=....in -DOUTPUT=... -P build_version.cmake
set(TIVERON_VERSION ${VERSION})
set(TIVERON_COMMIT "")
set(TIVERON_CHANGES false)
find_program(TIVERON_GIT git)
if(TIVERON_GIT)
  # The sources' own repository only: a tree unpacked inside another
  # checkout is not at that checkout's commit.
  execute_process(COMMAND ${TIVERON_GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${TIVERON_GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed)
      set(TIVERON_COMMIT ${commit})
      # Files git does not track are no change to what was committed.
      execute_process(COMMAND ${TIVERON_GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE status RESULT_VARIABLE failed ERROR_QUIET)
      if(failed OR NOT status STREQUAL "")
        set(TIVERON_CHANGES true)
      endif()
    endif()
  endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
