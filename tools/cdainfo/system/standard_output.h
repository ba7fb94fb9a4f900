// How cdainfo's results reach standard output.
#pragma once

namespace cdainfo {

// Gives standard output a buffer of its own, so that a report leaves in large writes. The
// Windows C runtime writes a character device (the console, NUL) one byte at a time otherwise:
// a write per byte, which costs seconds for a large report. Elsewhere the C library buffers
// already. Call before anything is written; WriteErrorLine flushes it before each line, so that
// the two streams keep their order.
void BufferStandardOutput();

}  // namespace cdainfo
