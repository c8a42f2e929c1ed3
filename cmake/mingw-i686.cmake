# 32-bit Windows, with MinGW-w64.
set(CMAKE_SYSTEM_NAME Windows)
# The renderer's libraries are built for this triplet (scripts/windows_libs.sh).
set(TIVERON_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The POSIX thread model: the default one has no std::thread, which
# gaugehost's live server and a run's writers need.
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# SSE2 arithmetic, as in 64-bit builds: the x87 unit would keep intermediate
# results in 80 bits, and a double computation would round differently.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
