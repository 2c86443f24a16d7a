# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# variant: the win32-threads one has no std::mutex, which GoogleTest needs).
# Programs are linked statically so that they run under Wine, or on Windows,
# with no MinGW runtime DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TW_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TW_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TW_MINGW_PREFIX}-windres)

# Debian's MinGW libraries (zlib), and libzip and pugixml cross-built from
# Debian's sources by scripts/mingw-deps.sh at set-up.
if(DEFINED ENV{TW_MINGW_DEPS})
  set(TW_MINGW_DEPS $ENV{TW_MINGW_DEPS})
else()
  set(TW_MINGW_DEPS /opt/tarnwick/mingw-w64)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${TW_MINGW_PREFIX} ${TW_MINGW_DEPS})
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here run under Wine (tests, tools used by the build).
find_program(TW_WINE wine)
if(TW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TW_WINE})
endif()

# Qt for Windows (cross-built by scripts/mingw-deps.sh) runs its code
# generators from Debian's own Qt 6 of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Qt 6 of the build machine")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Its CMake packages")
