# The version record the build writes (cmake/build_version.cmake), read
# back for each state a source tree can be in: a scratch repository per
# case, and folders that are no checkout of their own.
#
#   cmake -DSCRIPT=... -DTEMPLATE=... -DSCRATCH=... -P build_version_test.cmake
find_program(GIT git REQUIRED)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(failures 0)

function(git dir)
  execute_process(COMMAND ${GIT} -C ${dir} -c user.name=test -c user.email=test@localhost ${ARGN}
                  OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git ${ARGN} in ${dir} failed")
  endif()
  set(git_out "${out}" PARENT_SCOPE)
endfunction()

# Writes the record for `source` and compares what it holds.
function(record_check case source commit changes)
  set(record ${SCRATCH}/${case}.cpp)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source} -DVERSION=1.2.3 -DTEMPLATE=${TEMPLATE}
                          -DOUTPUT=${record} -P ${SCRIPT} RESULT_VARIABLE failed)
  file(READ ${record} text)
  string(REGEX MATCH "build_version = {[^}]*}" line "${text}")
  set(expected "build_version = {\"1.2.3\", \"${commit}\", ${changes}}")
  if(failed OR NOT line STREQUAL expected)
    message(SEND_ERROR "${case}: the record says\n  ${line}\nnot\n  ${expected}")
  endif()
endfunction()

set(repo ${SCRATCH}/repo)
file(MAKE_DIRECTORY ${repo})
git(${repo} init -q)
file(WRITE ${repo}/tracked.txt "one\n")
git(${repo} add tracked.txt)
git(${repo} commit -q -m first)
git(${repo} rev-parse --short=12 HEAD)
set(commit ${git_out})

record_check(clean ${repo} ${commit} false)
# Rewritten only when it would change, so the build compiles nothing again.
file(TIMESTAMP ${SCRATCH}/clean.cpp before "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
record_check(clean ${repo} ${commit} false)
file(TIMESTAMP ${SCRATCH}/clean.cpp after "%s")
if(NOT before STREQUAL after)
  message(SEND_ERROR "the same state wrote the record again")
endif()

file(WRITE ${repo}/untracked.txt "not git's\n")
record_check(untracked_file ${repo} ${commit} false)
file(WRITE ${repo}/tracked.txt "two\n")
record_check(tracked_change ${repo} ${commit} true)
git(${repo} add tracked.txt)
record_check(staged_change ${repo} ${commit} true)
git(${repo} commit -q -m second)
git(${repo} rev-parse --short=12 HEAD)
record_check(committed ${repo} ${git_out} false)

file(MAKE_DIRECTORY ${SCRATCH}/plain)
record_check(no_checkout ${SCRATCH}/plain "" false)
# Sources unpacked inside someone else's checkout are not at its commit.
file(MAKE_DIRECTORY ${repo}/unpacked)
record_check(inside_another_checkout ${repo}/unpacked "" false)

file(REMOVE_RECURSE ${SCRATCH})
