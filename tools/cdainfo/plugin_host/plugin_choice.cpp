/*
 * Settles which plugin file to use and turns each failure into an error line. LoadChosenPlugin
 * joins the steps: ChoosePlugin takes the named path or probes the default places, NoPluginFound
 * words an empty result, and OpenPlugin examines the file before PluginLibrary::Load gets it. The
 * bytes read in that examination are used again to explain a refusal by the loader.
 */
#include "plugin_host/plugin_choice.h"

#include <filesystem>

#include "plugin_host/plugin_binary.h"
#include "system/system_file.h"

namespace cdainfo {

namespace {

#if defined(_WIN32)
// The colon counts because a name such as C:plugin.wdx already carries a drive, and "./" in front
// would spoil it.
constexpr char kSeparators[] = "\\/:";
#else
constexpr char kSeparators[] = "/";
#endif

}  // namespace

PluginChoice ChoosePlugin(const std::string& named) {
    PluginChoice choice;
    if (!named.empty()) {
        choice.path = named.find_first_of(kSeparators) == std::string::npos ? "./" + named : named;
        return choice;
    }
    for (const std::string& place : DefaultPluginPaths()) {
        // Folds the dots by text alone, without following links:
        // /usr/bin/../lib/cdafields/cdafields.wdx becomes /usr/lib/cdafields/cdafields.wdx.
        const std::string path = std::filesystem::path(place).lexically_normal().string();
        // Recorded before the test, so that NoPluginFound can list the places that failed.
        choice.looked.push_back(path);
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored)) {
            choice.path = path;
            break;
        }
    }
    return choice;
}

std::string NoPluginFound(const PluginChoice& choice) {
    if (choice.looked.empty()) {
        return "no plugin found (cdainfo cannot tell which folder it is in): name one with "
               "--plugin PATH";
    }
    std::string places;
    for (const std::string& place : choice.looked) {
        places += (places.empty() ? "" : ", ") + place;
    }
    return "no plugin found (looked for " + places + "): name one with --plugin PATH";
}

std::unique_ptr<PluginLibrary> OpenPlugin(const std::string& path, std::string& error) {
    // Only a regular file goes to the loader: a FIFO would block it, a folder or device fail
    // in it with words about something else.
    const FileLook look = LookAtFile(path, kBinaryHeadSize, Opening::Shared);
    const std::string cannot = path + ": cannot load the plugin";
    switch (look.outcome) {
        case FileLook::Missing:
            error = cannot + ": no such file (" + look.systemReason + ")";
            return nullptr;
        case FileLook::NotRegularFile:
            error = cannot + ": not a regular file (" + look.systemReason + ")";
            return nullptr;
        case FileLook::Denied:
            error = cannot + ": permission denied (" + look.systemReason + ")";
            return nullptr;
        case FileLook::Held:
        case FileLook::Unreadable:
            error = cannot + ": cannot read it (" + look.systemReason + ")";
            return nullptr;
        case FileLook::Read:
            break;
    }
    auto plugin = PluginLibrary::Load(path, error);
    if (!plugin) {
        // When the kinds match, as for a library that lacks an export, Mismatch is empty and the
        // error from Load stands.
        const std::string mismatch = Mismatch(ClassifyBinary(look.head));
        if (!mismatch.empty()) {
            error = path + ": " + mismatch;
        }
    }
    return plugin;
}

std::unique_ptr<PluginLibrary> LoadChosenPlugin(const std::string& named, std::string& path,
                                                std::string& error) {
    const PluginChoice choice = ChoosePlugin(named);
    // Set before loading, so the caller has the path even when OpenPlugin fails.
    path = choice.path;
    if (path.empty()) {
        error = NoPluginFound(choice);
        return nullptr;
    }
    return OpenPlugin(path, error);
}

}  // namespace cdainfo
