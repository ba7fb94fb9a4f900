// libFuzzer target: the bytes of one track file, asked for every field and unit through the
// library's real ContentGetValue (linked in), checked by track_file_checks against a model.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cdafields/content_plugin.h"
#include "track_file_checks.h"

namespace {

// One folder for the whole run, removed when the fuzzer exits normally. Never destroyed, so
// that it outlives the exit handler that removes it.
const std::string& Folder() {
    static const std::string* const folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cdafields-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return new std::string(pattern);
    }();
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = fuzz_checks::CheckTrackFile(ContentGetValue, Folder(), data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "track file input of %zu bytes: %s\n", size, fault.c_str());
        std::abort();
    }
    return 0;
}
