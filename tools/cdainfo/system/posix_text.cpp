/*
 * Hands texts through unchanged, and flushes standard output before an error line so that their
 * order holds.
 */
#include "system/system_text.h"

namespace cdainfo {

void WriteErrorLine(const std::string& line, TextKind /*kind*/) {
    std::cout.flush();
    std::cerr << line << '\n';
}

std::string SystemTextToUtf8(const std::string& text) {
    return text;
}

std::string Utf8ToSystemText(const std::string& text) {
    return text;
}

}  // namespace cdainfo
