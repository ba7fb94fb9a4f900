#include "profile/profile_memory.h"

#include <cstdint>
#include <cstring>

#include "profile/profile_answer.h"
#include "profile/profile_decoder.h"
#include "profile/profile_pass.h"
#include "profile/profile_reader.h"

namespace cdafields {

namespace {

// Static: it is large, and a host may run queries on threads with small stacks.
ProfileMemory gSharedMemory;

bool SameName(const unsigned char* kept, std::size_t keptLength, ProfileName name) {
    return keptLength == name.length && std::memcmp(kept, name.text, name.length) == 0;
}

// A section's kept text as the source of a pass: the text, then the end of the file when the
// section ran to it. Otherwise the text held the section up to the next header, so a scan
// still reading at its end finds it is not what was kept: that ends the pass as a failure.
class KeptText final : public ProfileTextSource {
  public:
    KeptText(const unsigned char* text, std::size_t length, bool atFileEnd)
        : text_(text), length_(length), atFileEnd_(atFileEnd) {}
    Step Next(TextSpan& span) override {
        if (!given_ && length_ > 0) {
            given_ = true;
            span = {text_, text_ + length_};
            return Step::Text;
        }
        return atFileEnd_ ? Step::End : Step::Failed;
    }

  private:
    const unsigned char* text_;
    std::size_t length_;
    bool atFileEnd_;
    bool given_ = false;
};

// The search of ReadProfileString, with a second scan beside it that finds where the section
// ends whatever the key, and, for a file not read before, the names of all its sections: those
// need the whole file, the search only its start.
class ScansSideBySide final : public ProfileTextSink {
  public:
    ScansSideBySide(ProfileScan& search, ProfileScan& bounds, ProfileSectionNames* names)
        : search_(search), bounds_(bounds), names_(names) {}
    bool Take(const unsigned char* begin, const unsigned char* end) override {
        if (searching_) {
            searching_ = search_.Scan(begin, end);
        }
        if (measuring_) {
            measuring_ = bounds_.Scan(begin, end);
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
            bounds_.Finish();
        }
    }
    bool searching() const { return searching_; }

  private:
    ProfileScan& search_;
    ProfileScan& bounds_;
    ProfileSectionNames* names_;
    bool searching_ = true;
    bool measuring_ = true;
};

}  // namespace

bool operator==(const ProfileFileIdentity& a, const ProfileFileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds &&
           a.modifiedNanoseconds == b.modifiedNanoseconds && a.changedSeconds == b.changedSeconds &&
           a.changedNanoseconds == b.changedNanoseconds;
}

bool SettledBefore(const ProfileFileIdentity& identity, const ProfileTime& readStarted) {
    // Compared as (seconds, nanoseconds) pairs, which overflow for no time a system reports.
    if (readStarted.seconds < INT64_MIN + kProfileSettleSeconds) {
        return false;
    }
    const std::int64_t limit = readStarted.seconds - kProfileSettleSeconds;
    return identity.changedSeconds < limit ||
           (identity.changedSeconds == limit &&
            identity.changedNanoseconds < readStarted.nanoseconds);
}

ProfileMemory& SharedProfileMemory() {
    return gSharedMemory;
}

void ProfileMemory::Forget() {
    known_ = false;
    for (Section& kept : sections_) {
        kept.kind = Section::Kind::Unused;
    }
}

ProfileMemory::Section* ProfileMemory::Find(ProfileName section) {
    for (Section& kept : sections_) {
        if (kept.kind != Section::Kind::Unused && SameName(kept.name, kept.nameLength, section)) {
            return &kept;
        }
    }
    return nullptr;
}

bool ProfileMemory::Recall(const ProfileFileIdentity& identity, const char* section,
                           const char* key, const char* defaultText, char* destination,
                           std::int32_t destinationSize, std::int32_t& count) {
    if (destinationSize <= 0) {
        count = 0;
        return true;
    }
    // The section with the empty name is the lines before the first header: not kept.
    const ProfileName wanted = TrimmedProfileName(section);
    if (!known_ || !(identity == identity_) || wanted.length == 0) {
        return false;
    }
    const auto capacity = static_cast<std::size_t>(destinationSize);
    const auto out = reinterpret_cast<unsigned char*>(destination);
    const Section* kept = Find(wanted);
    if (kept == nullptr) {
        if (names_.MayHold(wanted)) {
            return false;
        }
        count = DefaultAnswer(defaultText, out, capacity);
        return true;
    }
    switch (kept->kind) {
        case Section::Kind::Absent:
            count = DefaultAnswer(defaultText, out, capacity);
            return true;
        case Section::Kind::Text: {
            ProfileScan scan(wanted, TrimmedProfileName(key), out, capacity);
            KeptText text(kept->text, kept->textLength, kept->atFileEnd);
            if (RunProfilePass(text, scan) == ProfilePassEnd::Failed) {
                return false;
            }
            // The text starts with the section's header line, or it is not what was kept.
            if (!scan.entered() || scan.headerAt() != 0) {
                return false;
            }
            count =
                AnswerOfScan(scan, defaultText, out, capacity, false);  // kept: the file's bytes
            return true;
        }
        default:
            return false;
    }
}

std::int32_t ProfileMemory::Read(ProfileFile& file, const ProfileTime& readStarted,
                                 const char* section, const char* key, const char* defaultText,
                                 char* destination, std::int32_t destinationSize,
                                 unsigned char* work, std::size_t workSize) {
    if (destinationSize <= 0 || workSize < kProfileWorkMinimum) {
        return ReadProfileString(file, section, key, defaultText, destination, destinationSize,
                                 work, workSize);
    }
    ProfileFileIdentity before;
    if (!file.Identity(before)) {
        Forget();
        return ReadProfileString(file, section, key, defaultText, destination, destinationSize,
                                 work, workSize);
    }
    std::int32_t count = 0;
    if (Recall(before, section, key, defaultText, destination, destinationSize, count)) {
        return count;
    }
    const auto capacity = static_cast<std::size_t>(destinationSize);
    const auto out = reinterpret_cast<unsigned char*>(destination);
    const ProfileName wanted = TrimmedProfileName(section);
    const ProfileName wantedKey = TrimmedProfileName(key);
    const bool sameFile = known_ && before == identity_;
    if (!sameFile) {
        Forget();
        names_.Clear();
    }
    // A file that changed a moment ago may still be being written: nothing it gives is kept, so
    // its read stops at the answer, without the names of its sections.
    const bool settled = SettledBefore(before, readStarted);

    ProfileDecoder decoder(file, work, workSize);
    ProfileScan scan(wanted, wantedKey, out, capacity);
    ProfileScan bounds(wanted);
    ScansSideBySide scans(scan, bounds, sameFile || !settled ? nullptr : &names_);
    const ProfilePassEnd end = RunProfilePass(decoder, scans);
    if (end == ProfilePassEnd::Failed && scans.searching()) {
        return ProfileDefaultOnly(defaultText, destination, destinationSize);
    }
    // A failure after the answer was known keeps nothing.
    const bool complete = end != ProfilePassEnd::Failed;
    std::size_t markLength = 0;
    const bool passesBytes = decoder.PassesBytes(markLength);
    count = AnswerOfScan(scan, defaultText, out, capacity, !passesBytes);
    if (complete && !settled) {
        Forget();
    } else if (complete) {
        Remember(file, wanted, bounds, passesBytes, markLength);
        // What was read must be all of one version of the file.
        ProfileFileIdentity after;
        if (file.Identity(after) && after == before) {
            known_ = true;
            identity_ = before;
        } else {
            Forget();
        }
    }
    return count;
}

void ProfileMemory::Remember(ProfileFile& file, ProfileName section, const ProfileScan& bounds,
                             bool passesBytes, std::size_t markLength) {
    if (section.length == 0 || section.length > kNameCapacity) {
        return;
    }
    Section* kept = Find(section);
    if (kept == nullptr) {
        kept = &sections_[next_];
        next_ = (next_ + 1) % kSections;
    }
    kept->kind = Section::Kind::Unused;
    std::memcpy(kept->name, section.text, section.length);
    kept->nameLength = section.length;
    if (!bounds.entered()) {
        kept->kind = Section::Kind::Absent;
        return;
    }
    // UTF-16 text is no copy of the file's bytes: such a section is read afresh every time.
    if (!passesBytes) {
        return;
    }
    const std::uint64_t offset = bounds.headerAt() + markLength;
    kept->atFileEnd = !bounds.done();
    const std::uint64_t length = bounds.stoppedAt() - bounds.headerAt();
    if (length > kSectionTextCapacity - textShortfall_) {
        return;
    }
    std::size_t got = 0;
    while (got < length) {
        const std::ptrdiff_t n =
            file.ReadAt(offset + got, kept->text + got, static_cast<std::size_t>(length) - got);
        if (n <= 0) {
            return;
        }
        got += static_cast<std::size_t>(n);
    }
    kept->textLength = got;
    kept->kind = Section::Kind::Text;
}

}  // namespace cdafields
