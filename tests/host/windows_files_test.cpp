// What only Windows can show: share modes, pipes, the error mode, names past MAX_PATH, letter
// case, overlapping queries, where cdplayer.ini is looked for and how its texts come back, and
// the library as the loader sees it: its ordinals, its entry point and, on 32-bit, the stack
// its exports leave behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "guarded_buffer.h"
#include "host_plugin.h"
#include "installed_plugin.h"
#include "query.h"
#include "temp_folder.h"
#include "track_builder.h"

namespace {

using testing_support::GuardedBuffer;
using testing_support::InstalledPlugin;
using testing_support::Plugin;
using testing_support::Query;
using testing_support::Serial;
using testing_support::TempFolder;
using testing_support::TrackBuilder;

// A handle of the test's own, closed when it goes.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (IsOpen()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

HANDLE OpenExisting(const std::string& name, DWORD access, DWORD share) {
    return CreateFileA(name.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST(WindowsFiles, AFileHeldByAnotherHandleIsRefused) {
    struct Holder {
        const char* what;
        DWORD access;
        DWORD share;
    };
    // The plugin shares with nobody, so even the most tolerant reader keeps it out.
    const Holder holders[] = {
        {"a reader sharing everything", GENERIC_READ, kShareAll},
        {"a reader sharing reading", GENERIC_READ, FILE_SHARE_READ},
        {"a writer sharing everything", GENERIC_WRITE, kShareAll},
        {"a writer sharing nothing", GENERIC_READ | GENERIC_WRITE, 0},
    };
    TempFolder folder;
    const auto file = folder.Write("held.cda", TrackBuilder().Serial(0x4E1D).File());
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.what);
        {
            const Handle held(OpenExisting(file, holder.access, holder.share));
            ASSERT_TRUE(held.IsOpen());
            const auto refused = Query(file, 0, 0);
            EXPECT_EQ(cdafields::FileError, refused.result);
            EXPECT_TRUE(refused.value->Untouched());
        }
        // Once the holder lets go, the file reads. Reading another file then moves the cache
        // on, so that the next holder meets a real open and not a cache hit.
        EXPECT_EQ("4E1D", Serial(file));
        EXPECT_EQ("12345678", Serial(folder.Write("other.cda", TrackBuilder().File())));
    }
}

TEST(WindowsFiles, QueriesLeaveTheFileAsItWasAndLetGoOfIt) {
    struct Case {
        const char* what;
        std::string content;
        DWORD attributes;
        const char* serial;
    };
    const Case cases[] = {
        {"a valid track", TrackBuilder().Serial(0x60).File(60), FILE_ATTRIBUTE_NORMAL, "60"},
        {"a read-only, hidden track, as on a disc", TrackBuilder().Serial(0xD15C).File(),
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, "D15C"},
        {"a bad signature", TrackBuilder().Byte(0, 'X').File(), FILE_ATTRIBUTE_NORMAL, "result -2"},
        {"a short file", TrackBuilder().File(10), FILE_ATTRIBUTE_NORMAL, "result -2"},
    };
    TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder.Write("same" + std::to_string(n++) + ".cda", c.content);
        ASSERT_TRUE(SetFileAttributesA(file.c_str(), c.attributes));
        WIN32_FILE_ATTRIBUTE_DATA before{};
        ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &before));
        EXPECT_EQ(c.serial, Serial(file));
        WIN32_FILE_ATTRIBUTE_DATA after{};
        ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &after));
        EXPECT_EQ(before.nFileSizeLow, after.nFileSizeLow);
        EXPECT_EQ(before.dwFileAttributes, after.dwFileAttributes);
        EXPECT_EQ(0, CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime));
        // No handle of the plugin's outlives the query: the file opens exclusively, and goes.
        ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));
        EXPECT_TRUE(Handle(OpenExisting(file, GENERIC_READ | GENERIC_WRITE, 0)).IsOpen());
        EXPECT_TRUE(DeleteFileA(file.c_str()));
    }
}

TEST(WindowsFiles, TheHostsErrorModeIsBackAfterEveryQuery) {
    TempFolder folder;
    const auto valid = folder.Write("valid.cda", TrackBuilder().File());
    const auto bad = folder.Write("bad.cda", TrackBuilder().Byte(8, 'c').File());
    const UINT original = SetErrorMode(SEM_NOGPFAULTERRORBOX);
    for (const std::string& name :
         {valid, bad, folder.PathOf("missing.cda"), folder.path().string()}) {
        Query(name, 0, 0);
        EXPECT_EQ(static_cast<UINT>(SEM_NOGPFAULTERRORBOX), GetErrorMode()) << name;
    }
    SetErrorMode(original);
}

TEST(WindowsFiles, MissingNamesAreErrorsAndCreateNothing) {
    TempFolder folder;
    const std::string names[] = {
        folder.PathOf("missing.cda"),
        folder.PathOf("no-such-folder\\missing.cda"),
        folder.path().string() + "\\missing.cda.",
        // A drive letter nothing is mapped to: the error comes back without a dialog.
        "Q:\\track01.cda",
    };
    for (const std::string& name : names) {
        const auto answer = Query(name, 0, 0);
        EXPECT_EQ(cdafields::FileError, answer.result) << name;
        EXPECT_TRUE(answer.value->Untouched()) << name;
    }
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(WindowsFiles, FoldersInEverySpellingAreNoFiles) {
    TempFolder folder;
    folder.Write("a.cda", TrackBuilder().File());
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    ASSERT_GT(length, 0u);
    for (const std::string& name :
         {folder.path().string(), folder.path().string() + "\\", folder.path().string() + "/",
          std::string(windows, length), std::string(windows, 2) + "\\", std::string(".")}) {
        const auto answer = Query(name, 0, 0);
        EXPECT_EQ(cdafields::FileError, answer.result) << name;
        EXPECT_TRUE(answer.value->Untouched()) << name;
    }
}

// A pipe opens like a file, but a read from it waits for the writer. The writer here sends a
// valid record at once, so a plugin that took the pipe for a file would answer, not hang.
TEST(WindowsFilesWithThreads, APipeIsNoFile) {
    const std::string name = "\\\\.\\pipe\\cdafields-test-" + std::to_string(GetCurrentProcessId());
    const Handle server(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(server.IsOpen());
    const std::string record = TrackBuilder().File();
    std::thread writer([&] {
        if (ConnectNamedPipe(server.get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            DWORD written = 0;
            WriteFile(server.get(), record.data(), static_cast<DWORD>(record.size()), &written,
                      nullptr);
        }
    });
    const auto answer = Query(name, 0, 0);
    {
        // Should the plugin not have connected, connecting here releases the writer.
        const Handle client(OpenExisting(name, GENERIC_READ, 0));
    }
    writer.join();
    EXPECT_EQ(cdafields::FileError, answer.result);
    EXPECT_TRUE(answer.value->Untouched());
}

// Queries from several threads take turns: each answers what it would alone. Without that, one
// thread's read would replace the record under another's answer, and, since a track file is
// opened without sharing, two threads reading the same file would refuse each other.
TEST(WindowsFilesWithThreads, OverlappingQueriesTakeTurns) {
    TempFolder folder;
    const std::string files[] = {folder.Write("a.cda", TrackBuilder().Serial(0xAAAA).File()),
                                 folder.Write("b.cda", TrackBuilder().Serial(0xBBBB).File())};
    const std::string serials[] = {"AAAA", "BBBB"};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Alternating names make every query a miss that reads its file.
            for (int i = 0; i < 200; ++i) {
                const int which = (i + t) % 2;
                if (Serial(files[which]) != serials[which]) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, wrong.load());
}

TEST(WindowsFiles, AnotherLetterCaseIsAnotherCacheEntry) {
    // Windows folds case when it opens a file, the cache does not: both spellings name the
    // same file, and each change of spelling reads it again.
    TempFolder folder;
    const auto lower = folder.Write("case.cda", TrackBuilder().Serial(0xA).File());
    const auto upper = folder.PathOf("CASE.CDA");
    EXPECT_EQ("A", Serial(lower));
    folder.Write("case.cda", TrackBuilder().Serial(0xB).File());
    EXPECT_EQ("A", Serial(lower));
    EXPECT_EQ("B", Serial(upper));
    folder.Write("case.cda", TrackBuilder().Serial(0xC).File());
    EXPECT_EQ("C", Serial(lower));
}

// The ANSI file calls take no name longer than MAX_PATH (260) characters: a longer one does not
// open, so it is never cached and never read by a shorter form. Such files can only be made
// through the wide calls with the "\\?\" prefix.
TEST(WindowsFiles, NamesLongerThanMaxPathDoNotOpen) {
    TempFolder folder;
    const std::string base = std::filesystem::absolute(folder.path()).string();
    const std::filesystem::path extended("\\\\?\\" + base);
    for (std::size_t length : {261, 262, 400}) {
        std::string name = base + "\\l" + std::to_string(length);
        std::filesystem::create_directory("\\\\?\\" + name);
        while (name.size() + 1 + 100 < length) {
            name += "\\" + std::string(99, 'd');
            std::filesystem::create_directory("\\\\?\\" + name);
        }
        name += "\\" + std::string(length - name.size() - 1, 'f');
        ASSERT_EQ(length, name.size());
        {
            std::ofstream out(std::filesystem::path("\\\\?\\" + name), std::ios::binary);
            out << TrackBuilder().File();
            ASSERT_TRUE(out.good()) << length;
        }
        ASSERT_TRUE(std::filesystem::exists("\\\\?\\" + name)) << length;
        EXPECT_EQ(cdafields::FileError, Query(name, 0, 0).result) << length;
        EXPECT_EQ(cdafields::FileError, Query(name, 0, 0).result) << length;
    }
    std::error_code ignored;
    std::filesystem::remove_all(extended, ignored);
}

class WindowsCdPlayer : public ::testing::Test {
  protected:
    std::string Track() const {
        return tracks_.Write("track.cda", TrackBuilder().Serial(0x8A0F2C1D).Track(1).File());
    }
    testing_support::QueryResult Artist(const std::string& track) const {
        return installed_.Query(track, 8, 1);
    }

    InstalledPlugin installed_;
    TempFolder tracks_;
};

// The platform's profile service looks for a bare name in the Windows folder, and only there.
TEST_F(WindowsCdPlayer, TheDatabaseIsTheOneInTheWindowsFolder) {
    tracks_.Write("cdplayer.ini", "[8A0F2C1D]\r\nartist=beside the track\r\n");
    installed_.folder().Write("cdplayer.ini", "[8A0F2C1D]\r\nartist=beside the library\r\n");
    const std::string track = Track();
    EXPECT_EQ(cdafields::FieldEmpty, Artist(track).result);

    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    ASSERT_EQ(std::string(windows, length) + "\\cdplayer.ini", installed_.DatabasePath());
    installed_.WriteDatabase("[8A0F2C1D]\r\nartist=in the Windows folder\r\n");
    const auto answer = Artist(track);
    EXPECT_EQ(cdafields::String, answer.result);
    EXPECT_EQ("in the Windows folder", answer.value->Text());
}

// Texts come back in the ANSI code page, whatever the file's own encoding.
TEST_F(WindowsCdPlayer, AUtf16DatabaseComesBackInTheAnsiCodePage) {
    const std::wstring artist = L"Caf\u00E9 \U0001F3B5";  // UTF-16 on Windows
    std::string bytes;
    for (const wchar_t unit : L"\xFEFF[8A0F2C1D]\r\nartist=" + artist + L"\r\n") {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    installed_.WriteDatabase(bytes);
    char expected[64] = {};
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, artist.c_str(), -1, expected, sizeof expected, nullptr,
                                  nullptr),
              0);
    const auto answer = Artist(Track());
    EXPECT_EQ(cdafields::String, answer.result);
    EXPECT_EQ(expected, answer.value->Text()) << "code page " << GetACP();
}

// A function pointer of type Fn from a void pointer, as the loader hands out addresses.
template <typename Fn>
Fn As(void* address) {
    return reinterpret_cast<Fn>(address);
}

void* ByOrdinal(HMODULE module, WORD ordinal) {
    return reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

void* ByName(HMODULE module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

// The library loaded once more, for tests that look at it as a module.
class LoadedModule {
  public:
    LoadedModule() : module_(LoadLibraryA(testing_support::BuiltPluginPath().c_str())) {}
    ~LoadedModule() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    HMODULE get() const { return module_; }

  private:
    HMODULE module_;
};

TEST(WindowsLoader, OrdinalsOneToFourAreTheExportsInAlphabeticalOrder) {
    const LoadedModule plugin;
    ASSERT_NE(nullptr, plugin.get());
    const char* const names[] = {"ContentGetDetectString", "ContentGetSupportedField",
                                 "ContentGetValue", "ContentSetDefaultParams"};
    for (WORD ordinal = 1; ordinal <= 4; ++ordinal) {
        void* address = ByOrdinal(plugin.get(), ordinal);
        EXPECT_NE(nullptr, address) << ordinal;
        EXPECT_EQ(ByName(plugin.get(), names[ordinal - 1]), address) << ordinal;
    }
    EXPECT_EQ(nullptr, ByOrdinal(plugin.get(), 5));
    for (const char* other : {"_ContentGetValue@24", "ContentGetValue@24", "DllMain", "_DllMain@12",
                              "contentgetvalue"}) {
        EXPECT_EQ(nullptr, ByName(plugin.get(), other)) << other;
    }
}

TEST(WindowsLoader, AHostBindingByOrdinalGetsTheSameAnswers) {
    const LoadedModule plugin;
    ASSERT_NE(nullptr, plugin.get());
    const auto detect = As<cdafields::ContentGetDetectStringFn>(ByOrdinal(plugin.get(), 1));
    const auto field = As<cdafields::ContentGetSupportedFieldFn>(ByOrdinal(plugin.get(), 2));
    const auto value = As<cdafields::ContentGetValueFn>(ByOrdinal(plugin.get(), 3));
    const auto params = As<cdafields::ContentSetDefaultParamsFn>(ByOrdinal(plugin.get(), 4));
    ASSERT_TRUE(detect != nullptr && field != nullptr && value != nullptr && params != nullptr);

    GuardedBuffer text(260), units(260);
    detect(text.chars(), 260);
    EXPECT_EQ("EXT=\"CDA\" & SIZE=44", text.Text());
    EXPECT_EQ(2, field(7, text.chars(), units.chars(), 260));
    EXPECT_EQ("Audio Data Size", text.Text());
    EXPECT_EQ("bytes|kbytes|Mbytes", units.Text());
    params(nullptr);
    TempFolder folder;
    const auto file = folder.Write("o.cda", TrackBuilder().Serial(0x0D1A).Track(3).File());
    GuardedBuffer answer(260);
    EXPECT_EQ(cdafields::String, value(file.c_str(), 0, 0, answer.data(), 260, 0));
    EXPECT_EQ("D1A", answer.Text());
    EXPECT_EQ(cdafields::Numeric32, value(file.c_str(), 2, 0, answer.data(), 260, 0));
    EXPECT_EQ(3, answer.Int32());
}

using EntryPointFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

EntryPointFn EntryPointOf(HMODULE module) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return As<EntryPointFn>(base + nt->OptionalHeader.AddressOfEntryPoint);
}

TEST(WindowsLoader, TheEntryPointAnswersTheFourReasonsAndNothingElse) {
    const LoadedModule plugin;
    ASSERT_NE(nullptr, plugin.get());
    const EntryPointFn entry = EntryPointOf(plugin.get());
    struct Case {
        DWORD reason;
        BOOL answer;
    };
    const Case cases[] = {
        {DLL_PROCESS_DETACH, TRUE},
        {DLL_PROCESS_ATTACH, TRUE},
        {DLL_THREAD_ATTACH, TRUE},
        {DLL_THREAD_DETACH, TRUE},
        {4, FALSE},
        {5, FALSE},
        {0xFFFFFFFF, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, entry(plugin.get(), c.reason, nullptr)) << c.reason;
    }
    // It did nothing: the library answers as before.
    GuardedBuffer name(260), units(260);
    EXPECT_EQ(cdafields::String, Plugin().GetSupportedField(0, name.chars(), units.chars(), 260));
    EXPECT_EQ("CD Serial", name.Text());
}

#if defined(__i386__)
// Pushes `count` 32-bit arguments, calls `function` and answers by how many bytes the stack
// pointer moved across the call: 0 when the callee removed exactly its arguments, as stdcall
// asks. Written out in assembly so that no compiler bookkeeping hides a difference.
extern "C" __attribute__((naked)) std::int32_t MeasureStackDrift(const void* /*function*/,
                                                                 const std::uint32_t* /*arguments*/,
                                                                 std::int32_t /*count*/) {
    asm(R"(
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    movl %esp, %edi
1:  testl %ecx, %ecx
    jz 2f
    pushl -4(%esi,%ecx,4)
    decl %ecx
    jmp 1b
2:  call *8(%ebp)
    movl %esp, %eax
    subl %edi, %eax
    movl %edi, %esp
    popl %edi
    popl %esi
    popl %ebp
    ret
)");
}

std::uint32_t Word(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

TEST(WindowsLoader, EveryExportRemovesExactlyItsArguments) {
    const LoadedModule plugin;
    ASSERT_NE(nullptr, plugin.get());
    TempFolder folder;
    const auto valid = folder.Write("v.cda", TrackBuilder().File());
    const auto missing = folder.PathOf("missing.cda");
    GuardedBuffer a(1024), b(1024);
    const std::uint32_t buffer = Word(a.data()), units = Word(b.data());
    void* const detect = ByOrdinal(plugin.get(), 1);
    void* const field = ByOrdinal(plugin.get(), 2);
    void* const value = ByOrdinal(plugin.get(), 3);
    void* const params = ByOrdinal(plugin.get(), 4);
    void* const entry = reinterpret_cast<void*>(EntryPointOf(plugin.get()));
    struct Case {
        const char* what;
        void* function;
        std::vector<std::uint32_t> arguments;
    };
    // Every way out of each export, since each may end in a return of its own.
    const Case cases[] = {
        {"detect string", detect, {buffer, 260}},
        {"supported field", field, {3, buffer, units, 260}},
        {"field past the end", field, {9, buffer, units, 260}},
        {"value", value, {Word(valid.c_str()), 5, 0, buffer, 260, 0}},
        {"value, no such field", value, {Word(valid.c_str()), 9, 0, buffer, 260, 0}},
        {"value, file error", value, {Word(missing.c_str()), 0, 0, buffer, 260, 0}},
        {"value, field empty", value, {Word(valid.c_str()), 8, 0, buffer, 260, 0}},
        {"default params", params, {0}},
        {"entry point", entry, {Word(plugin.get()), DLL_THREAD_ATTACH, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.function) << c.what;
        EXPECT_EQ(0, MeasureStackDrift(c.function, c.arguments.data(),
                                       static_cast<std::int32_t>(c.arguments.size())))
            << c.what;
    }
}
#endif

}  // namespace
