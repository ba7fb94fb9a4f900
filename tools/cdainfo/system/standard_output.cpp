/*
 * Gives stdout a 64 KiB full buffer on Windows; does nothing elsewhere.
 */
#include "system/standard_output.h"

#include <cstdio>

namespace cdainfo {

void BufferStandardOutput() {
#if defined(_WIN32)
    constexpr std::size_t kBufferSize = 64 * 1024;
    std::setvbuf(stdout, nullptr, _IOFBF, kBufferSize);
#endif
}

}  // namespace cdainfo
