// Texts from the system (file names, and the plugin's values, which come in the system's
// 8-bit character set) on their way to UTF-8.
#pragma once

#include <cstddef>
#include <iostream>
#include <string>

#include "database/database_encoding.h"

namespace cdainfo {

// On Windows, `text` from the ANSI code page to UTF-8; elsewhere, where names and the
// plugin's texts are UTF-8 bytes already, `text` unchanged. The result may still hold bytes
// that are not UTF-8; `WriteJson` and `Utf8OrReplacement` write them as U+FFFD.
std::string SystemTextToUtf8(const std::string& text);

// The other way, for UTF-8 text (titles from a document) shown in the table among the system's
// texts: on Windows in the ANSI code page, a character it cannot hold shown as the system
// chooses ("?" or a look-alike); elsewhere unchanged. For showing only, never for writing.
std::string Utf8ToSystemText(const std::string& text);

enum class TextKind {
    kSystem,  // the system's 8-bit text: the ANSI code page on Windows
    kUtf8,
};

// `line` and a line end on standard error, after what standard output holds. On a Windows console,
// through the wide console call, so that the console's own code page (the OEM one, not the ANSI
// one) garbles nothing; elsewhere as the bytes they are.
void WriteErrorLine(const std::string& line, TextKind kind);

#if defined(_WIN32)
// `line` of `kind` as the wide console call takes it.
std::wstring ConsoleLine(const std::string& line, TextKind kind);

// The Windows conversions every one of the above goes through, for the W functions: `text` in
// the code page `codePage` (CP_ACP, CP_UTF8) as UTF-16, and back. Empty when the system cannot
// convert it.
std::wstring WideText(const std::string& text, unsigned codePage);
std::string NarrowText(const wchar_t* text, std::size_t count, unsigned codePage);

// UTF-8 into the ANSI code page for the database, one character at a time, so that the first
// one the code page cannot hold is the one named.
const cdafields::database::AnsiEncoder& SystemAnsiEncoder();
#endif

}  // namespace cdainfo
