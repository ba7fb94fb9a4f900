// A fresh folder for one test's files, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `content` to `name` inside the folder and answers the file's full name.
    std::string Write(const std::string& name, const std::string& content) const;
    // Writes `content` to the file `path`, anywhere.
    static void WriteTo(const std::string& path, const std::string& content);
    std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
    // Writes `content` to a file whose full name is exactly `length` characters, in nested
    // folders joined by "/" as needed, and answers that name.
    std::string WriteWithNameLength(std::size_t length, const std::string& content) const;
    // The names of the entries in the folder, sorted: shows whether anything was created.
    std::vector<std::string> Entries() const;

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
