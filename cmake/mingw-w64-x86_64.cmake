# Cross build for 64-bit Windows with MinGW-w64's GCC and POSIX threads
# (Debian: g++-mingw-w64-x86-64-posix). GCC for x86-64 keeps long double in
# the 80-bit x87 format on Windows too, which the exact arithmetic needs;
# MSVC's long double is only 64 bits wide.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry the C++ and thread runtimes inside them, so they run
# without MinGW's DLLs beside them.
# Static: no DLL beyond Windows' own. Each function and datum in a section
# of its own, and the linker drops those nothing calls: the static runtime
# brings much that the program never uses.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")
# Libraries too: zlib (Debian: libz-mingw-w64-dev) from its static archive.
set(ZLIB_USE_STATIC_LIBS ON)
