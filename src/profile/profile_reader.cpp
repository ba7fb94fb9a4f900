#include "profile/profile_reader.h"

namespace cdafields {

namespace {

// The bytes of a source as an open file without an identity, which no memory could keep.
class SourceFile final : public ProfileFile {
  public:
    explicit SourceFile(ProfileByteSource& source) : source_(source) {}
    std::ptrdiff_t Read(unsigned char* into, std::size_t capacity) override {
        return source_.Read(into, capacity);
    }
    std::ptrdiff_t ReadAt(std::uint64_t, unsigned char*, std::size_t) override { return -1; }
    bool Identity(ProfileFileIdentity&) override { return false; }

  private:
    ProfileByteSource& source_;
};

// The source as the one file a lookup finds.
class SourceOpener final : public ProfileFileOpener {
  public:
    explicit SourceOpener(ProfileByteSource& source) : file_(source) {}
    bool IdentityByName(ProfileFileIdentity&) override { return true; }
    ProfileTime Now() override { return {}; }
    ProfileFile* Open() override { return &file_; }

  private:
    SourceFile file_;
};

}  // namespace

std::int32_t ReadProfileString(ProfileByteSource& source, const char* section, const char* key,
                               const char* defaultText, char* destination,
                               std::int32_t destinationSize, unsigned char* work,
                               std::size_t workSize) {
    SourceOpener opener(source);
    return LookUpProfileStringInFile(opener, section, key, defaultText, destination,
                                     destinationSize, work, workSize);
}

}  // namespace cdafields
