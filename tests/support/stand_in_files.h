// A file system in memory under the database writer: folders, files, symbolic links and hard
// links with owners, modes, extended attributes and locks, any one operation of which fails
// on demand, and a clock that moves only when the writer pauses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/database_files.h"

namespace cdafields::testing {

class StandInFiles final : public database::DatabaseFiles {
  public:
    struct Node {
        database::FileStatus::Kind kind = database::FileStatus::Kind::kRegular;
        std::string bytes;
        std::uint64_t claimedSize = 0;  // a size the status gives without the bytes (0: none)
        std::string linkTo;             // for a link: the path it leads to
        std::uint32_t owner = 0;
        std::uint32_t group = 0;
        std::uint32_t mode = 0644;
        database::WindowsAttributes windows;
        std::vector<database::ExtendedAttribute> attributes;
        std::uint64_t index = 0;
        bool locked = false;
    };

    StandInFiles();

    // Made with the owner of `filler` unless said otherwise.
    void Folder(const std::string& path, std::uint32_t mode, std::uint32_t owner = 0);
    std::shared_ptr<Node> File(const std::string& path, const std::string& bytes);
    std::shared_ptr<Node> Link(const std::string& path, const std::string& to,
                               std::uint32_t owner = 0);
    void HardLink(const std::string& path, const std::string& existing);
    std::shared_ptr<Node> At(const std::string& path) const;  // null when nothing is there
    std::vector<std::string> Names() const;                   // every path, in order
    std::string Bytes(const std::string& path) const;

    database::Filler filler;
    bool posix = true;  // false: statuses carry Windows attributes instead of owner and mode
    // Every operation the writer called, in order, by name.
    std::vector<std::string> calls;
    // The call (counted from 1 over all operations) that fails with kOther; 0: none.
    std::size_t failCall = 0;
    // Called after every operation by name, for a change another process makes meanwhile.
    std::function<void(const std::string& operation)> meanwhile;
    std::size_t readCalls = 0;

    // The interface.
    const char* Separators() const override { return "/"; }
    std::string Shown(const std::string& path) const override { return path; }
    database::Filler Who() const override { return filler; }
    database::FileOutcome Status(const std::string& path, bool followLinks,
                                 database::FileStatus& status) override;
    database::FileOutcome Resolve(const std::string& path, std::string& file) override;
    database::FileOutcome OpenLock(const std::string& path,
                                   std::unique_ptr<database::OpenFile>& file,
                                   bool& created) override;
    database::FileOutcome TryLock(database::OpenFile& file) override;
    std::uint64_t Milliseconds() override { return clock_; }
    void Pause() override { clock_ += 20; }
    database::FileOutcome Remove(const std::string& path) override;
    database::FileOutcome OpenRead(const std::string& path,
                                   std::unique_ptr<database::OpenFile>& file) override;
    database::FileOutcome StatusOf(database::OpenFile& file, database::FileStatus& status) override;
    database::FileOutcome Read(database::OpenFile& file, char* buffer, std::size_t size,
                               std::size_t& got) override;
    database::FileOutcome Attributes(database::OpenFile& file,
                                     std::vector<database::ExtendedAttribute>& list) override;
    database::FileOutcome OpenWrite(const std::string& path,
                                    std::unique_ptr<database::OpenFile>& file) override;
    database::FileOutcome Truncate(database::OpenFile& file) override;
    database::FileOutcome SetOwner(database::OpenFile& file, std::uint32_t owner,
                                   std::uint32_t group) override;
    database::FileOutcome SetMode(database::OpenFile& file, std::uint32_t mode) override;
    database::FileOutcome SetAttribute(database::OpenFile& file,
                                       const database::ExtendedAttribute& attribute) override;
    database::FileOutcome RemoveAttribute(database::OpenFile& file,
                                          const std::string& name) override;
    database::FileOutcome Write(database::OpenFile& file, const char* bytes, std::size_t size,
                                std::size_t& put) override;
    database::FileOutcome Flush(database::OpenFile& file) override;
    database::FileOutcome Close(std::unique_ptr<database::OpenFile>& file) override;
    database::FileOutcome Replace(const std::string& aside, const std::string& target,
                                  bool existed) override;
    database::FileOutcome FlushFolder(const std::string& folder) override;

    // Attribute names SetAttribute refuses (kDenied), as a file system without them would.
    std::vector<std::string> refusedAttributes;

  private:
    // Counts the call; the failure when it is the chosen one.
    database::FileOutcome Call(const char* operation);
    database::FileOutcome After(const char* operation, database::FileOutcome outcome);
    std::shared_ptr<Node> Follow(const std::string& path) const;
    void Describe(const Node& node, database::FileStatus& status) const;

    std::map<std::string, std::shared_ptr<Node>> names_;
    std::uint64_t clock_ = 0;
    std::uint64_t nextIndex_ = 1;
};

}  // namespace cdafields::testing
