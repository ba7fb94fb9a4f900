#include "disc_command/database_file.h"

#include "system/system_database_files.h"
#include "system/system_text.h"

namespace cdainfo {

std::string DefaultDatabasePath(const std::string& pluginPath) {
    return SystemDatabasePath(pluginPath);
}

cdafields::database::EditRules PlatformEditRules() {
    cdafields::database::EditRules rules;
#if defined(_WIN32)
    rules.unmarked = cdafields::database::DatabaseEncoding::kAnsi;
    rules.fresh = cdafields::database::DatabaseEncoding::kAnsi;
    rules.lineEnd = "\r\n";
    rules.ansi = &SystemAnsiEncoder();
#endif
    return rules;
}

// The writer works in UTF-8 paths, which every name on Windows has and the ANSI code page may
// not; the system's files show them back in the code page.
bool ReadDatabaseFile(const std::string& path, std::optional<std::string>& bytes,
                      DatabaseWriteError& error) {
    return cdafields::database::ReadDatabase(SystemDatabaseFiles(), SystemTextToUtf8(path), bytes,
                                             error);
}

DatabaseUpdate UpdateDatabaseFile(const std::string& path,
                                  const cdafields::database::DatabaseEditor& edit, int waitSeconds,
                                  DatabaseWriteError& error) {
    return cdafields::database::UpdateDatabase(SystemDatabaseFiles(), SystemTextToUtf8(path), edit,
                                               waitSeconds, error);
}

}  // namespace cdainfo
