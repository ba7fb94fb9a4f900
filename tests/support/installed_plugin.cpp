/*
 * Gives a test its own copy of the library and control over the database that copy reads. The
 * constructor copies, loads and, on Windows, moves an existing database out of the way; the
 * destructor undoes that move. WriteDatabase goes through DatabasePath, so tests need not know
 * which platform's location applies.
 */
#include "installed_plugin.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>

#include "host_plugin.h"

namespace testing_support {

#if defined(_WIN32)
namespace {
std::string SetAsidePath(const std::string& database) {
    return database + ".cdafields-test";
}
}  // namespace
#endif

InstalledPlugin::InstalledPlugin() {
    std::filesystem::copy_file(BuiltPluginPath(), LibraryPath());
    plugin_ = LoadPluginOrDie(LibraryPath());
#if defined(_WIN32)
    // Comes after loading, because a failed load aborts without running the destructor and would
    // leave the database set aside. Having none to move is normal, so the error is ignored.
    std::error_code ignored;
    std::filesystem::rename(DatabasePath(), SetAsidePath(DatabasePath()), ignored);
#endif
}

InstalledPlugin::~InstalledPlugin() {
#if defined(_WIN32)
    std::error_code ignored;
    // Removes the test's own database even when none was set aside, so that nothing of it stays in
    // the Windows folder.
    std::filesystem::remove(DatabasePath(), ignored);
    std::filesystem::rename(SetAsidePath(DatabasePath()), DatabasePath(), ignored);
#endif
}

std::string InstalledPlugin::DatabasePath() const {
#if defined(_WIN32)
    char folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length written, so the buffer is not
    // used then.
    return std::string(folder, length < MAX_PATH ? length : 0) + "\\cdplayer.ini";
#else
    return folder_.PathOf("cdplayer.ini");
#endif
}

void InstalledPlugin::WriteDatabase(const std::string& content) const {
    TempFolder::WriteTo(DatabasePath(), content);
}

std::string InstalledPlugin::LibraryPath() const {
    return folder_.PathOf(cdainfo::PluginFileName());
}

QueryResult InstalledPlugin::Query(const std::string& file, std::int32_t field, std::int32_t unit,
                                   std::int32_t maxlen) const {
    // Qualified because the member of the same name hides the free function.
    return testing_support::Query(*plugin_, file, field, unit, maxlen);
}

}  // namespace testing_support
