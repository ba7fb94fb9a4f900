/*
 * Gives a test a folder of its own under the system's temporary directory and deletes it when the
 * object goes. The constructor claims the folder, and the writing and listing methods work from
 * its path. Writes end in WriteTo, which throws on failure, so a test stops at the file it could
 * not set up.
 */
#include "temp_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate =
            std::filesystem::temp_directory_path() /
            ("cdafields-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        // A false answer means the name is already taken, and the next round's counter gives
        // another one.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have taken the folder's rights away, and removal needs them back. The error code
    // keeps a failed call from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& content) const {
    const std::string file = (path_ / name).string();
    WriteTo(file, content);
    return file;
}

void TempFolder::WriteTo(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string TempFolder::WriteWithNameLength(std::size_t length, const std::string& content) const {
    std::string name = path_.string();
    // Each round adds 100 characters and leaves at least one for the file. From 40 characters to a
    // length of 260 the name grows to 140 and 240, then takes the slash and 19 letters.
    while (name.size() + 1 + 100 < length) {
        name += "/" + std::string(99, 'd');
        std::filesystem::create_directory(name);
    }
    name += "/";
    if (name.size() >= length) {
        throw std::runtime_error("the temporary folder's name is too long for this length");
    }
    name += std::string(length - name.size(), 'f');
    WriteTo(name, content);
    return name;
}

std::vector<std::string> TempFolder::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
