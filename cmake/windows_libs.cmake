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
