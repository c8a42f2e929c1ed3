# The 54 bitmaps and the version block, compiled from one resource script
# (and the version block the build writes from version_block.rc.in) into
# every build of the module: by windres into the DLLs' resource
# section, and on Linux into a standard .res file whose bytes the .so
# carries in a section named for any gauge module (.gauge_res). Nothing in
# the module reads them; hosts do, through gaugehost_module_resources (host/).

set(TIVERON_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TIVERON_RESOURCE_SCRIPT ${TIVERON_RESOURCE_DIR}/tiveron_gauge.rc)
file(GLOB TIVERON_RESOURCE_BITMAPS CONFIGURE_DEPENDS ${TIVERON_RESOURCE_DIR}/*.bmp)
set(TIVERON_BITMAP_FILES ${TIVERON_RESOURCE_BITMAPS})

# The fuzz build makes no module, so no resources either.
if(TIVERON_FUZZ)
  return()
endif()

# The version block, from the project's version, written where the
# script's #include finds it.
set(TIVERON_VERSION_BLOCK_DIR ${CMAKE_BINARY_DIR}/resources)
set(TIVERON_VERSION_BLOCK ${TIVERON_VERSION_BLOCK_DIR}/version_block.rc)
configure_file(${TIVERON_RESOURCE_DIR}/version_block.rc.in ${TIVERON_VERSION_BLOCK} @ONLY)

if(WIN32)
  enable_language(RC)
  target_sources(tiveron_module PRIVATE ${TIVERON_RESOURCE_SCRIPT})
  set_property(SOURCE ${TIVERON_RESOURCE_SCRIPT} APPEND PROPERTY INCLUDE_DIRECTORIES
    ${TIVERON_RESOURCE_DIR} ${TIVERON_VERSION_BLOCK_DIR})
  set_property(SOURCE ${TIVERON_RESOURCE_SCRIPT} APPEND PROPERTY OBJECT_DEPENDS
    ${TIVERON_RESOURCE_BITMAPS} ${TIVERON_VERSION_BLOCK})
else()
  # Any MinGW windres writes the same architecture-neutral .res file.
  find_program(TIVERON_WINDRES NAMES x86_64-w64-mingw32-windres i686-w64-mingw32-windres windres REQUIRED
    DOC "windres, which compiles the resource script for the Linux builds too")
  set(TIVERON_RESOURCE_FILE ${CMAKE_BINARY_DIR}/resources/tiveron_gauge.res)
  add_custom_command(OUTPUT ${TIVERON_RESOURCE_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND ${TIVERON_WINDRES} -O res --include-dir ${TIVERON_RESOURCE_DIR} --include-dir ${TIVERON_VERSION_BLOCK_DIR}
            -i ${TIVERON_RESOURCE_SCRIPT} -o ${TIVERON_RESOURCE_FILE}
    DEPENDS ${TIVERON_RESOURCE_SCRIPT} ${TIVERON_RESOURCE_BITMAPS} ${TIVERON_VERSION_BLOCK}
    COMMENT "Compiling the module's resources"
    VERBATIM)
  set(TIVERON_RESOURCE_SECTION ${TIVERON_RESOURCE_DIR}/resource_section.cpp)
  target_sources(tiveron_module PRIVATE ${TIVERON_RESOURCE_SECTION})
  set_property(SOURCE ${TIVERON_RESOURCE_SECTION} APPEND PROPERTY
    COMPILE_DEFINITIONS "TIVERON_RESOURCE_FILE=\"${TIVERON_RESOURCE_FILE}\"")
  # The compiler does not see the assembler's .incbin: name the file here.
  set_property(SOURCE ${TIVERON_RESOURCE_SECTION} APPEND PROPERTY OBJECT_DEPENDS ${TIVERON_RESOURCE_FILE})
endif()

# On Windows, a program that reads a module's resources through the
# resource API and from the file; the native tests run it under Wine.
if(WIN32 AND TIVERON_TESTS)
  add_executable(module_resources_check
    ${PROJECT_SOURCE_DIR}/tests/resources/module_resources_check.cpp)
  target_link_libraries(module_resources_check PRIVATE gaugehost_module_resources gaugehost_core)
  target_link_options(module_resources_check PRIVATE -static)
  set_target_properties(module_resources_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

# The resource tests are in tests/resources.
