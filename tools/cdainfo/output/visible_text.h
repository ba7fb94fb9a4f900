// What cdainfo shows a person on a terminal: names and values as their bytes, except those
// that would act on the terminal instead of showing.
#pragma once

#include <string>

namespace cdainfo {

// `text` with every C0 control character (TAB, CR and LF included) and DEL written as `\xHH`,
// every other byte as it is. A title or a file name can carry an escape sequence that rewrites
// the screen, or a line break that forges a line of cdainfo's own; neither may reach the
// terminal. Bytes from 0x80 up stand: they are characters in UTF-8 and in every ANSI code
// page, and no byte of a multi-byte character is below 0x80 except in DBCS trail bytes,
// which start at 0x40. A backslash stands too, so that Windows paths read as they are.
std::string VisibleText(const std::string& text);

}  // namespace cdainfo
