# Shared part of the Windows cross builds with Debian's mingw-w64; the per-architecture
# toolchain files set CDAFIELDS_MINGW_TRIPLE and include this one.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model, so that test programs can use std::thread. The library itself uses
# no C++ threading and reaches the lock through the Windows API only.
set(CMAKE_C_COMPILER ${CDAFIELDS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CDAFIELDS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CDAFIELDS_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${CDAFIELDS_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump for the target")

set(CMAKE_FIND_ROOT_PATH /usr/${CDAFIELDS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime goes inside every binary, so the DLL and the programs load on a
# Windows that has none of mingw's DLLs: only KERNEL32.dll and msvcrt.dll are imported.
set(CDAFIELDS_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${CDAFIELDS_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CDAFIELDS_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${CDAFIELDS_STATIC_RUNTIME}")
