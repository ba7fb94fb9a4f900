// When cdainfo waits for a key before its window closes, and how it runs itself again with the
// administrator's rights: when, and with which command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line/elevation.h"
#include "command_line/own_console.h"

#if defined(_WIN32)
#include <windows.h>

#include <shellapi.h>
#endif

namespace cdainfo {
namespace {

TEST(OwnWindow, WaitsOnlyAsTheOneProcessOfAConsoleItReadsAndWrites) {
    const struct {
        const char* name;
        // The values are, in order, whether the input is a console, whether the output is one, and
        // how many processes share it. A wait needs both flags and a count of exactly 1: 2 means
        // that someone else still uses the window, and 0 that the number is not known.
        ConsoleFacts console;
        bool waits;
    } cases[] = {
        {"started from a button: a console of its own", {true, true, 1}, true},
        {"from a prompt: the prompt shares the console", {true, true, 2}, false},
        {"output redirected to a file", {true, false, 1}, false},
        {"input from a pipe", {false, true, 1}, false},
        {"no console at all, or a system without the count", {true, true, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.waits, OwnsItsConsole(c.console)) << c.name;
    }
}

TEST(Elevation, AsksOnlyForTheOwnDatabaseRefusedNeverForAScriptOrWhenElevated) {
    Options plain;
    Options namedDatabase;
    namedDatabase.database = "C:\\cdplayer.ini";
    Options lines;
    lines.tsv = true;
    Options document;
    document.json = true;
    const struct {
        const char* name;
        // A reference, so the four objects above must live as long as the table.
        const Options& options;
        // The first row meets every condition, and each later row changes one thing about it: the
        // run is already elevated, the options differ, the failure is another one, or the system
        // cannot ask. A row that wrongly asks therefore points at the condition that was missed.
        bool folderDenied, canElevate, elevated;
        bool asks;
    } cases[] = {
        {"the own database refused", plain, true, true, false, true},
        {"the elevated run asks again", plain, true, true, true, false},
        {"a database named with --db", namedDatabase, true, true, false, false},
        {"another failure", plain, false, true, false, false},
        {"a system that cannot ask", plain, true, false, false, false},
        {"--tsv: a script reads the lines", lines, true, true, false, false},
        {"--json: a script reads the document", document, true, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.asks,
                  ShouldAskForElevation(c.options, c.folderDenied, c.canElevate, c.elevated))
            << c.name;
    }
}

TEST(Elevation, TakesTheArgumentsAsGivenAfterTheProgramsName) {
    // The program's name is quoted because its path has a blank, so its end is the closing quote
    // and not the first blank. The two blanks after it are dropped; what follows is kept as typed,
    // escaped quotes and doubled backslashes included.
    const std::wstring quoted =
        L"\"C:\\Program Files\\cdafields\\cdainfo.exe\"  --disc --fill "
        L"--musicbrainz \"D:\\Caf\u00E9 \\\"disc\\\" & more\\\\\"";
    const std::wstring arguments =
        L"--disc --fill --musicbrainz \"D:\\Caf\u00E9 \\\"disc\\\" & "
        L"more\\\\\"";
    EXPECT_EQ(arguments, ElevatedArguments(quoted, ""));
    // A tab ends an unquoted name as a blank does, and a line with nothing after the name gives an
    // empty text.
    EXPECT_EQ(L"--disc X:\\", ElevatedArguments(L"cdainfo.exe\t--disc X:\\", ""));
    EXPECT_EQ(L"", ElevatedArguments(L"cdainfo", ""));
    // An ID in one of two shapes is added as --release: five groups of hexadecimal digits joined
    // by hyphens, or a category, a slash and eight such digits in small letters.
    EXPECT_EQ(L"--disc d --release b7c2e0a4-3f5d-4c8e-9a61-2d4f7e8b1c03",
              ElevatedArguments(L"cdainfo --disc d", "b7c2e0a4-3f5d-4c8e-9a61-2d4f7e8b1c03"));
    EXPECT_EQ(L"--disc d --release rock/9d0b4e0b",
              ElevatedArguments(L"cdainfo --disc d", "rock/9d0b4e0b"));
    // An ID from an answer that could be read as more arguments, or is of neither shape, is
    // left out.
    for (const char* id : {"x\" --db \"C:\\evil.ini", "rock/9d0b4e0b --db x", "rock/9D0B4E0B",
                           "rock/9d0b4e0", "/9d0b4e0b", "rock /9d0b4e0b", "rock/9d0b/4e0b"}) {
        // Several of these miss the second shape by little: capital letters, seven digits for
        // eight, nothing before the slash, a blank, a second slash. The ID is dropped whole, and
        // the arguments typed by the user still go through.
        EXPECT_EQ(L"--disc d", ElevatedArguments(L"cdainfo --disc d", id)) << id;
    }
}

#if defined(_WIN32)
// The system's own reading of the elevated run's command line gives the first run's arguments.
TEST(Elevation, TheSystemReadsTheSameArgumentsAgain) {
    // The hard parts are an escaped quote inside quotes and a path ending in a backslash, which is
    // doubled so that it does not escape the closing quote.
    const std::wstring first =
        L"\"C:\\a b\\cdainfo.exe\" --disc --fill \"D:\\it's a \\\"disc\\\" & $HOME\" "
        L"\"E:\\Caf\u00E9 \u5149\\\\\" plain";
    const auto argv = [](const std::wstring& line) {
        int count = 0;
        LPWSTR* parts = CommandLineToArgvW(line.c_str(), &count);
        // The first part is the program's name and is skipped. The strings are copied out before
        // LocalFree, since the array and its strings are one block that this call releases.
        std::vector<std::wstring> out(parts + 1, parts + count);
        LocalFree(parts);
        return out;
    };
    // ElevatedArguments drops the program's name, so it is put back here: CommandLineToArgvW takes
    // the first part of a line as the program.
    const std::wstring second = L"\"C:\\a b\\cdainfo.exe\" " + ElevatedArguments(first, "");
    EXPECT_EQ(argv(first), argv(second));
    // Two equal readings could both be wrong, so the count and one argument are also checked
    // against fixed values. The assertion on the count protects the index 2 below.
    ASSERT_EQ(5u, argv(first).size());
    EXPECT_EQ(L"D:\\it's a \"disc\" & $HOME", argv(first)[2]);
}
#endif

}  // namespace
}  // namespace cdainfo
