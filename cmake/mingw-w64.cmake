# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads
# variant, whose C++ library has std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LPR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LPR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LPR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LPR_MINGW_TRIPLE}-windres)

# Libraries and packages come from the mingw-w64 tree only, never from the
# build machine's own /usr; programs (the Brotli tool, Python) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LPR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their C and C++ runtimes, so the .exe files run alone
# (no libstdc++-6.dll or libwinpthread-1.dll beside them).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Tests and tools built here run under Wine.
find_program(LPR_WINE wine)
if(LPR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LPR_WINE})
endif()
