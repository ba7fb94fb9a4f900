#include "profile/profile_lookup.h"

#include "profile/profile_answer.h"
#include "profile/profile_decoder.h"
#include "profile/profile_pass.h"
#include "profile/profile_scan.h"

namespace cdafields {

namespace {

// The search for the key, with, for the memory, a second scan beside it that finds where the
// section ends whatever the key, and, for a file read for a new identity, the names of all its
// sections: those need the whole file, the search only its start.
class ScansSideBySide final : public ProfileTextSink {
  public:
    ScansSideBySide(ProfileScan& search, ProfileScan* bounds, ProfileSectionNames* names)
        : search_(search), bounds_(bounds), names_(names), measuring_(bounds != nullptr) {}
    bool Take(const unsigned char* begin, const unsigned char* end) override {
        if (searching_) {
            searching_ = search_.Scan(begin, end);
        }
        if (measuring_) {
            measuring_ = bounds_->Scan(begin, end);
        }
        if (names_ != nullptr) {
            names_->Scan(begin, end);
            return true;
        }
        return searching_ || measuring_;
    }
    void Finish() override {
        if (searching_) {
            search_.Finish();
        }
        if (measuring_) {
            bounds_->Finish();
        }
    }
    bool searching() const { return searching_; }

  private:
    ProfileScan& search_;
    ProfileScan* bounds_;
    ProfileSectionNames* names_;
    bool searching_ = true;
    bool measuring_;
};

// Runs `scan` over the text of the file `opener` stands for: the text `memory` kept, or the
// file's, read with the work buffer. Answers where the text came from; the destination is the
// scan's, and only FinishProfileAnswer ends it.
ProfileText Search(ProfileMemory* memory, ProfileFileOpener& opener, ProfileScan& scan,
                   ProfileName section, unsigned char* work, std::size_t workSize) {
    ProfileFileIdentity identity;
    if (workSize < kProfileWorkMinimum || !opener.IdentityByName(identity)) {
        return ProfileText::Unread;
    }
    const ProfileMemory::Recalled recalled =
        memory != nullptr ? memory->Recall(identity, section) : ProfileMemory::Recalled{};
    if (recalled.kind == ProfileMemory::Recalled::Kind::Absent) {
        return ProfileText::Bytes;  // the scan found nothing: the default
    }
    if (recalled.kind == ProfileMemory::Recalled::Kind::Text) {
        TextInMemory kept(recalled.text, recalled.length, recalled.atFileEnd);
        // The text starts with the section's header line, or it is not what was kept.
        if (RunProfilePass(kept, scan) != ProfilePassEnd::Failed && scan.entered() &&
            scan.headerAt() == 0) {
            return ProfileText::Bytes;  // kept: the file's bytes
        }
        scan.Restart();
    }
    const ProfileTime readStarted = opener.Now();
    ProfileFile* const file = opener.Open();
    if (file == nullptr) {
        return ProfileText::Unread;
    }
    const ProfileMemory::Reading reading =
        memory != nullptr ? memory->StartRead(*file, readStarted) : ProfileMemory::Reading{};
    ProfileDecoder decoder(*file, work, workSize);
    ProfileScan bounds(section);
    ScansSideBySide scans(scan, reading.identified ? &bounds : nullptr, reading.names);
    const ProfilePassEnd end = RunProfilePass(decoder, scans);
    if (end == ProfilePassEnd::Failed && scans.searching()) {
        return ProfileText::Unread;
    }
    std::size_t markLength = 0;
    const bool passesBytes = decoder.PassesBytes(markLength);
    // A failure after the answer was known teaches nothing.
    if (end != ProfilePassEnd::Failed && memory != nullptr) {
        memory->Learn(*file, reading, section, bounds, passesBytes, markLength);
    }
    return passesBytes ? ProfileText::Bytes : ProfileText::Converted;
}

std::int32_t LookUp(ProfileMemory* memory, ProfileFileOpener& opener, const char* section,
                    const char* key, const char* defaultText, char* destination,
                    std::int32_t destinationSize, unsigned char* work, std::size_t workSize) {
    if (destinationSize <= 0) {
        return 0;
    }
    const auto capacity = static_cast<std::size_t>(destinationSize);
    const auto out = reinterpret_cast<unsigned char*>(destination);
    const ProfileName wanted = TrimmedProfileName(section);
    ProfileScan scan(wanted, TrimmedProfileName(key), out, capacity);
    const ProfileText text = Search(memory, opener, scan, wanted, work, workSize);
    return FinishProfileAnswer(scan, text, defaultText, out, capacity);
}

}  // namespace

std::int32_t LookUpProfileStringInFile(ProfileMemory& memory, ProfileFileOpener& opener,
                                       const char* section, const char* key,
                                       const char* defaultText, char* destination,
                                       std::int32_t destinationSize, unsigned char* work,
                                       std::size_t workSize) {
    return LookUp(&memory, opener, section, key, defaultText, destination, destinationSize, work,
                  workSize);
}

std::int32_t LookUpProfileStringInFile(ProfileFileOpener& opener, const char* section,
                                       const char* key, const char* defaultText, char* destination,
                                       std::int32_t destinationSize, unsigned char* work,
                                       std::size_t workSize) {
    return LookUp(nullptr, opener, section, key, defaultText, destination, destinationSize, work,
                  workSize);
}

}  // namespace cdafields
