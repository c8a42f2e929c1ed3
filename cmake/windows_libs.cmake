# The renderer's libraries in a Windows build: cairo, pixman, libpng and
# FreeType as scripts/windows_libs.sh builds them (static, from Debian's
# sources), with zlib from libz-mingw-w64-dev, found through their
# pkg-config files. Gives the target PkgConfig::GAUGEHOST_GRAPHICS, the
# name the Linux build's pkg-config target has.
include_guard(GLOBAL)

set(TIVERON_WINDOWS_LIBS ${PROJECT_SOURCE_DIR}/build/windows-libs/${TIVERON_MINGW_TRIPLET} CACHE PATH
    "The renderer's libraries for this Windows build, made by scripts/windows_libs.sh")
if(NOT EXISTS ${TIVERON_WINDOWS_LIBS}/.stamp)
  message(FATAL_ERROR "${TIVERON_WINDOWS_LIBS} holds no built libraries: run scripts/windows_libs.sh "
                      "(scripts/setup.sh runs it)")
endif()
# Reconfigured when the libraries are built again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TIVERON_WINDOWS_LIBS}/.stamp)

find_package(PkgConfig REQUIRED)
set(ENV{PKG_CONFIG_LIBDIR} "${TIVERON_WINDOWS_LIBS}/lib/pkgconfig:/usr/${TIVERON_MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
pkg_check_modules(GAUGEHOST_WINDOWS_GRAPHICS REQUIRED cairo cairo-ft freetype2 libpng)

# The static forms, in the order pkg-config gives them. cairo is built
# with _FORTIFY_SOURCE, whose checks are in libssp.
add_library(PkgConfig::GAUGEHOST_GRAPHICS INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::GAUGEHOST_GRAPHICS SYSTEM INTERFACE
  ${GAUGEHOST_WINDOWS_GRAPHICS_STATIC_INCLUDE_DIRS})
target_compile_definitions(PkgConfig::GAUGEHOST_GRAPHICS INTERFACE CAIRO_WIN32_STATIC_BUILD)
target_link_directories(PkgConfig::GAUGEHOST_GRAPHICS INTERFACE ${GAUGEHOST_WINDOWS_GRAPHICS_STATIC_LIBRARY_DIRS})
target_link_libraries(PkgConfig::GAUGEHOST_GRAPHICS INTERFACE ${GAUGEHOST_WINDOWS_GRAPHICS_STATIC_LIBRARIES} ssp)

# What else gaugehost links, by the names the Linux build's targets have.
# libpng is in the stack above.
add_library(PkgConfig::GAUGEHOST_PNG INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::GAUGEHOST_PNG INTERFACE PkgConfig::GAUGEHOST_GRAPHICS)
# The header-only libraries are Debian's own (nlohmann-json3-dev and
# libcli11-dev): their folders are linked into the build tree, so that no
# other header of /usr/include, glibc's among them, reaches a MinGW
# compile.
set(TIVERON_LINUX_HEADERS ${CMAKE_BINARY_DIR}/linux-headers)
file(MAKE_DIRECTORY ${TIVERON_LINUX_HEADERS})
foreach(entry nlohmann CLI)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "/usr/include/${entry} is missing: scripts/setup.sh installs nlohmann-json3-dev and "
                        "libcli11-dev")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${TIVERON_LINUX_HEADERS}/${entry} SYMBOLIC)
endforeach()
foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${TIVERON_LINUX_HEADERS})
endforeach()
# The live server's Beast and Asio are header-only: Debian's boost folder
# alone is linked in, as above, over Winsock.
if(NOT EXISTS /usr/include/boost/beast.hpp)
  message(FATAL_ERROR "/usr/include/boost/beast.hpp is missing: scripts/setup.sh installs libboost-dev")
endif()
file(CREATE_LINK /usr/include/boost ${TIVERON_LINUX_HEADERS}/boost SYMBOLIC)
add_library(Boost::headers INTERFACE IMPORTED GLOBAL)
target_include_directories(Boost::headers SYSTEM INTERFACE ${TIVERON_LINUX_HEADERS})
target_link_libraries(Boost::headers INTERFACE ws2_32 mswsock)
