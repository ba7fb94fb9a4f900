# 32-bit Windows (the host's own architecture), with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CDAFIELDS_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
