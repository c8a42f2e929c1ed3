# A page's files compiled into the program as a table of PAGE_FILE
# (host/report/page_files.h), so it serves or writes them from memory.
#
#   gaugehost_page_files(TARGET TABLE FILE...)
#
# adds to TARGET a source defining `const std::span<const PAGE_FILE>
# TABLE`, one entry per file, named "/" and its file name.
include_guard(GLOBAL)

set(GAUGEHOST_PAGE_FILES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_page_files.cmake CACHE INTERNAL "")

function(gaugehost_page_files target table)
  string(TOLOWER ${table} name)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DTABLE=${table} "-DFILES=${ARGN}" -P ${GAUGEHOST_PAGE_FILES_SCRIPT}
    DEPENDS ${ARGN} ${GAUGEHOST_PAGE_FILES_SCRIPT}
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
