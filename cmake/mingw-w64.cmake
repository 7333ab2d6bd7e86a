# Cross-compiling for 64-bit Windows on Debian with MinGW-w64 (scripts/build-windows, the
# `windows` preset). The posix-thread variant of the compiler: the win32 one lacks std::mutex and
# std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and packages only from MinGW's own tree and the prefix that scripts/build-windows
# fills (CMAKE_FIND_ROOT_PATH, set by the preset), never from the build machine's /usr.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows keeps the stack 16-byte aligned, while GCC assumes 32 or 64 bytes for AVX and AVX-512
# values it spills there: the assembler writes unaligned moves instead, so a spill can't fault.
# The arithmetic is the same.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# One executable that needs only the system's DLLs: the C++ library, winpthreads and OpenMP's
# libgomp are linked in. FindOpenMP would pick libgomp's DLL import library, so it is named here.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgomp.a OUTPUT_VARIABLE zeli_static_gomp
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(OpenMP_gomp_LIBRARY "${zeli_static_gomp}" CACHE FILEPATH "OpenMP's runtime, linked statically")
