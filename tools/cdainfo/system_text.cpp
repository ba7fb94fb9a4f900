/*
 * Converts text between the Windows ANSI code page and UTF-8 by way of UTF-16, measuring each
 * result before filling it; on other systems both conversions return their input as it is.
 */
#include "system_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace cdainfo {

#if defined(_WIN32)
std::wstring WideText(const std::string& text, unsigned codePage) {
    // The system call rejects a zero length, so empty text is answered here.
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    // With no buffer this only measures. The explicit size keeps embedded nulls and adds no
    // terminator to the count.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::string NarrowText(const wchar_t* text, std::size_t count, unsigned codePage) {
    if (count == 0) {
        return std::string();
    }
    const int size = static_cast<int>(count);
    // Counts bytes, not characters: one wide "é" needs two in UTF-8.
    const int length = WideCharToMultiByte(codePage, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::string();
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text, size, &narrow[0], length, nullptr, nullptr);
    return narrow;
}

namespace {

// `text` from one code page to another; unchanged when the system cannot convert it.
std::string Convert(const std::string& text, UINT from, UINT to) {
    if (text.empty() || from == to) {
        return text;
    }
    const std::wstring wide = WideText(text, from);
    const std::string out = NarrowText(wide.data(), wide.size(), to);
    // A failure in either step arrives here as an empty string, since empty `wide` gives empty
    // `out`.
    return out.empty() ? text : out;
}

}  // namespace

std::string SystemTextToUtf8(const std::string& text) {
    return Convert(text, GetACP(), CP_UTF8);
}

std::string Utf8ToSystemText(const std::string& text) {
    // A character the ANSI page lacks is substituted without notice, which doesn't count as
    // failure.
    return Convert(text, CP_UTF8, GetACP());
}
#else
std::string SystemTextToUtf8(const std::string& text) {
    return text;
}

std::string Utf8ToSystemText(const std::string& text) {
    return text;
}
#endif

}  // namespace cdainfo
