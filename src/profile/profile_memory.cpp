#include "profile/profile_memory.h"

#include <cstdint>
#include <cstring>

#include "profile/profile_answer.h"
#include "profile/profile_decoder.h"

namespace cdafields {

namespace {

// Static: it is large, and a host may run queries on threads with small stacks.
ProfileMemory gSharedMemory;

bool SameName(const unsigned char* kept, std::size_t keptLength, ProfileName name) {
    return keptLength == name.length && std::memcmp(kept, name.text, name.length) == 0;
}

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
            if (scan.Scan(kept->text, kept->text + kept->textLength)) {
                if (!kept->atFileEnd) {
                    return false;  // the text held the whole section, up to the next header
                }
                scan.Finish();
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

bool ProfileMemory::ReadFromOffset(ProfileFile& file, const Section& kept, ProfileName section,
                                   ProfileName key, const char* defaultText,
                                   unsigned char* destination, std::size_t capacity,
                                   unsigned char* work, std::size_t workSize, std::int32_t& count) {
    ProfileScan scan(section, key, destination, capacity);
    for (std::uint64_t at = kept.offset;;) {
        const std::ptrdiff_t got = file.ReadAt(at, work, workSize);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            if (!kept.atFileEnd) {
                return false;  // the file ends before the section did
            }
            scan.Finish();
            break;
        }
        at += static_cast<std::uint64_t>(got);
        if (!scan.Scan(work, work + got)) {
            break;
        }
        if (!scan.entered() && scan.headerAt() != 0) {
            return false;  // the header line is not where it was
        }
    }
    if (!scan.entered() || scan.headerAt() != 0) {
        return false;
    }
    count = AnswerOfScan(scan, defaultText, destination, capacity, false);  // the file's bytes
    return true;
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
    if (sameFile && wanted.length > 0) {
        const Section* kept = Find(wanted);
        if (kept != nullptr && kept->kind == Section::Kind::Offset &&
            ReadFromOffset(file, *kept, wanted, wantedKey, defaultText, out, capacity, work,
                           workSize, count)) {
            return count;
        }
    }
    if (!sameFile) {
        Forget();
        names_.Clear();
    }

    // The search of ReadProfileString, with a second scan beside it that finds where the
    // section ends whatever the key, and, for a file not read before, the names of all its
    // sections: those need the whole file, the search only its start.
    ProfileDecoder decoder(file, work, workSize);
    ProfileScan scan(wanted, wantedKey, out, capacity);
    ProfileScan bounds(wanted);
    bool searching = true;
    bool measuring = true;
    bool complete = false;
    for (bool reading = true; reading;) {
        TextSpan span{};
        switch (decoder.Next(span)) {
            case ProfileDecoder::Step::Failed:
                if (searching) {
                    return ProfileDefaultOnly(defaultText, destination, destinationSize);
                }
                reading = false;  // the answer was known before the error; keep nothing
                break;
            case ProfileDecoder::Step::End:
                if (searching) {
                    scan.Finish();
                }
                if (measuring) {
                    bounds.Finish();
                }
                complete = true;
                reading = false;
                break;
            case ProfileDecoder::Step::Text:
                if (searching) {
                    searching = scan.Scan(span.begin, span.end);
                }
                if (measuring) {
                    measuring = bounds.Scan(span.begin, span.end);
                }
                if (sameFile) {
                    complete = !searching && !measuring;
                    reading = !complete;
                } else {
                    names_.Scan(span.begin, span.end);
                }
                break;
        }
    }
    std::size_t markLength = 0;
    const bool passesBytes = decoder.PassesBytes(markLength);
    count = AnswerOfScan(scan, defaultText, out, capacity, !passesBytes);
    if (complete) {
        Remember(file, wanted, bounds, passesBytes, markLength);
        // What was read must be all of one version of the file, and one no write was still
        // copying into.
        ProfileFileIdentity after;
        if (file.Identity(after) && after == before && SettledBefore(before, readStarted)) {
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
    kept->offset = bounds.headerAt() + markLength;
    kept->atFileEnd = !bounds.done();
    const std::uint64_t length = bounds.stoppedAt() - bounds.headerAt();
    if (length > textLimit_) {
        kept->kind = Section::Kind::Offset;
        return;
    }
    std::size_t got = 0;
    while (got < length) {
        const std::ptrdiff_t n = file.ReadAt(kept->offset + got, kept->text + got,
                                             static_cast<std::size_t>(length) - got);
        if (n <= 0) {
            return;
        }
        got += static_cast<std::size_t>(n);
    }
    kept->textLength = got;
    kept->kind = Section::Kind::Text;
}

}  // namespace cdafields
