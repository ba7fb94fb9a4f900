#include "system_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace cdainfo {

#if defined(_WIN32)
namespace {

// `text` from one code page to another through UTF-16; unchanged when either step fails.
std::string Convert(const std::string& text, UINT from, UINT to) {
    if (text.empty() || from == to) {
        return text;
    }
    const int size = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(from, 0, text.data(), size, nullptr, 0);
    if (wideLength <= 0) {
        return text;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(from, 0, text.data(), size, &wide[0], wideLength);
    const int length =
        WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return text;
    }
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(to, 0, wide.data(), wideLength, &out[0], length, nullptr, nullptr);
    return out;
}

}  // namespace

std::string SystemTextToUtf8(const std::string& text) {
    return Convert(text, GetACP(), CP_UTF8);
}

std::string Utf8ToSystemText(const std::string& text) {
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
