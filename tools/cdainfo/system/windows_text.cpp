/*
 * Converts text between UTF-8, the ANSI code page and UTF-16, and writes error lines to the
 * console as UTF-16 so that they do not depend on its code page. WideText and NarrowText do the
 * conversions the rest builds on, with UTF-16 as the middle step between two code pages. The
 * encoder instead goes character by character, to name the first one that does not fit.
 */
#include "system/system_text.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace cdainfo {

std::wstring WideText(const std::string& text, unsigned codePage) {
    // Answered here because the system call treats a size of 0 as an error.
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    // The first call only measures, the second fills. As the size is given, no NUL is needed in
    // the input or counted in the length.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

// Here count is in UTF-16 units, so a character outside the first 65536 counts as two.
std::string NarrowText(const wchar_t* text, std::size_t count, unsigned codePage) {
    if (count == 0) {
        return std::string();
    }
    const int size = static_cast<int>(count);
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
    // Where the ANSI code page is itself UTF-8, both directions end here and even malformed bytes
    // pass through unchanged.
    if (text.empty() || from == to) {
        return text;
    }
    const std::wstring wide = WideText(text, from);
    const std::string out = NarrowText(wide.data(), wide.size(), to);
    return out.empty() ? text : out;
}

}  // namespace

std::string SystemTextToUtf8(const std::string& text) {
    return Convert(text, GetACP(), CP_UTF8);
}

std::string Utf8ToSystemText(const std::string& text) {
    return Convert(text, CP_UTF8, GetACP());
}

std::wstring ConsoleLine(const std::string& line, TextKind kind) {
    return WideText(line + "\n", kind == TextKind::kUtf8 ? CP_UTF8 : CP_ACP);
}

void WriteErrorLine(const std::string& line, TextKind kind) {
    // Flushed first so that earlier normal output appears before the error line.
    std::cout.flush();
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console. When the error stream goes to a file or a pipe,
    // the line's bytes are written below without conversion.
    if (error != INVALID_HANDLE_VALUE && error != nullptr && GetConsoleMode(error, &mode)) {
        // WriteConsoleW bypasses the stream, so whatever cerr still holds must go out before it.
        std::cerr.flush();
        const std::wstring wide = ConsoleLine(line, kind);
        DWORD written = 0;
        if (WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
            return;
        }
    }
    std::cerr << line << '\n';
}

namespace {

// Converts UTF-8 into the ANSI code page one character at a time, so that the first one the
// code page cannot hold is the one named. A character fits when the system neither put its
// default character for it nor a look-alike (best fit), and it reads back as itself.
class WindowsAnsiEncoder final : public cdafields::database::AnsiEncoder {
  public:
    // On failure unfit names the character and ansi keeps what was converted before it; on success
    // unfit is left alone.
    bool Encode(const std::string& utf8, std::string& ansi, std::string& unfit) const override {
        ansi.clear();
        const std::wstring wide = WideText(utf8, CP_UTF8);
        const UINT page = GetACP();
        for (std::size_t i = 0; i < wide.size();) {
            // A surrogate pair is tested as one character, since neither half converts on its own.
            // A lone half is taken with length 1.
            const std::size_t length =
                IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1])
                    ? 2
                    : 1;
            std::string bytes;
            if (!Fits(page, wide.data() + i, length, bytes)) {
                unfit = Named(wide.data() + i, length);
                return false;
            }
            ansi += bytes;
            i += length;
        }
        return true;
    }

  private:
    // Code pages that take neither flags nor the used-default answer (the conversion's rules):
    // UTF-7, UTF-8, symbol, the ISO-2022 pages and ISCII.
    static bool TakesFlags(UINT page) {
        return page != CP_UTF7 && page != CP_UTF8 && page != 42 &&
               !(page >= 50220 && page <= 50229) && !(page >= 57002 && page <= 57011);
    }

    static bool Fits(UINT page, const wchar_t* character, std::size_t length, std::string& bytes) {
        // Where flags are refused, passing them would fail the call for every character, so there
        // the reading back decides alone.
        const bool flags = TakesFlags(page);
        BOOL usedDefault = FALSE;
        char out[16];
        const int size = WideCharToMultiByte(page, flags ? WC_NO_BEST_FIT_CHARS : 0, character,
                                             static_cast<int>(length), out, sizeof out, nullptr,
                                             flags ? &usedDefault : nullptr);
        // With code page 1252, "é" becomes the byte E9 and goes on to the check below, while "Ω"
        // sets usedDefault and is refused.
        if (size <= 0 || usedDefault) {
            return false;
        }
        wchar_t back[4];
        const int backLength = MultiByteToWideChar(page, 0, out, size, back, 4);
        if (backLength != static_cast<int>(length) || std::wmemcmp(back, character, length) != 0) {
            return false;
        }
        bytes.assign(out, static_cast<std::size_t>(size));
        return true;
    }

    // "Ω" (U+03A9).
    static std::string Named(const wchar_t* character, std::size_t length) {
        // Joins a pair into its code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The format pads short ones to four digits, as in U+00E9.
        const unsigned code =
            length == 2 ? 0x10000 + ((character[0] - 0xD800u) << 10) + (character[1] - 0xDC00u)
                        : character[0];
        char number[16];
        std::snprintf(number, sizeof number, "U+%04X", code);
        return "\"" + NarrowText(character, length, CP_UTF8) + "\" (" + number + ")";
    }
};

}  // namespace

const cdafields::database::AnsiEncoder& SystemAnsiEncoder() {
    // Built on the first call and shared by all callers, which works because the encoder has no
    // fields; the reference stays valid until the program ends.
    static const WindowsAnsiEncoder encoder;
    return encoder;
}

}  // namespace cdainfo
