/*
 * Remembers sections of one profile file, so that later lookups can be answered without opening
 * it. Recall serves a lookup only while the file's identity equals the remembered one. Otherwise
 * StartRead takes the identity of the opened file and decides what the pass should gather, and
 * Learn stores the result after the pass. Learn must get the Reading that StartRead made for the
 * same open file, because it compares the identity before and after; a difference discards
 * everything kept.
 */
#include "profile/profile_memory.h"

#include <cstdint>
#include <cstring>

namespace cdafields {

namespace {

// Static: it is large, and a host may run queries on threads with small stacks.
ProfileMemory gSharedMemory;

// The lengths are compared first, so memcmp never reads past the shorter name.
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
    // The comparison is strict: a change exactly kProfileSettleSeconds before the read, to the
    // nanosecond, is not settled yet.
    return identity.changedSeconds < limit ||
           (identity.changedSeconds == limit &&
            identity.changedNanoseconds < readStarted.nanoseconds);
}

ProfileMemory& SharedProfileMemory() {
    return gSharedMemory;
}

// Leaves names_ as it is: Recall does not consult it while known_ is false, and StartRead clears
// it before a new file is learnt.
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

ProfileMemory::Recalled ProfileMemory::Recall(const ProfileFileIdentity& identity,
                                              ProfileName section) {
    Recalled recalled;
    // The section with the empty name is the lines before the first header: not kept.
    if (!known_ || !(identity == identity_) || section.length == 0) {
        return recalled;
    }
    const Section* kept = Find(section);
    if (kept == nullptr) {
        // The names come from a pass over the whole file, so a name they rule out is absent. One
        // they may hold proves nothing, and the caller has to read the file.
        if (!names_.MayHold(section)) {
            recalled.kind = Recalled::Kind::Absent;
        }
        return recalled;
    }
    if (kept->kind == Section::Kind::Absent) {
        recalled.kind = Recalled::Kind::Absent;
    } else if (kept->kind == Section::Kind::Text) {
        recalled.kind = Recalled::Kind::Text;
        recalled.text = kept->text;
        recalled.length = kept->textLength;
        recalled.atFileEnd = kept->atFileEnd;
    }
    return recalled;
}

ProfileMemory::Reading ProfileMemory::StartRead(ProfileFile& file, const ProfileTime& readStarted) {
    Reading reading;
    if (!file.Identity(reading.before)) {
        Forget();
        return reading;
    }
    reading.identified = true;
    // For the same file the kept sections stay and the names are already complete, so this read
    // can stop once its own section is measured.
    const bool sameFile = known_ && reading.before == identity_;
    if (!sameFile) {
        Forget();
        names_.Clear();
    }
    // A file that changed a moment ago may still be being written: nothing it gives is kept, so
    // its read stops at the answer, without the names of its sections.
    reading.settled = SettledBefore(reading.before, readStarted);
    if (!sameFile && reading.settled) {
        reading.names = &names_;
    }
    return reading;
}

void ProfileMemory::Learn(ProfileFile& file, const Reading& reading, ProfileName section,
                          const ProfileScan& bounds, bool passesBytes, std::size_t markLength) {
    if (!reading.identified) {
        return;
    }
    if (!reading.settled) {
        Forget();
        return;
    }
    // Remember reads from the file again, so the second identity check has to come after it to
    // cover those bytes as well.
    Remember(file, section, bounds, passesBytes, markLength);
    ProfileFileIdentity after;
    if (file.Identity(after) && after == reading.before) {
        known_ = true;
        identity_ = reading.before;
    } else {
        Forget();
    }
}

void ProfileMemory::Remember(ProfileFile& file, ProfileName section, const ProfileScan& bounds,
                             bool passesBytes, std::size_t markLength) {
    if (section.length == 0 || section.length > kNameCapacity) {
        return;
    }
    Section* kept = Find(section);
    if (kept == nullptr) {
        // Slots are taken in turn, so a new section replaces the one whose slot was assigned
        // longest ago, however often that one is used. A section already kept reuses its own slot.
        kept = &sections_[next_];
        next_ = (next_ + 1) % kSections;
    }
    // Stays Unused until the slot is complete, so the early returns below never leave half a text
    // to be recalled.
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
    // Scan offsets count from behind the mark: a header at text offset 0 in a file with a UTF-8
    // mark is at byte 3.
    const std::uint64_t offset = bounds.headerAt() + markLength;
    kept->atFileEnd = !bounds.done();
    const std::uint64_t length = bounds.stoppedAt() - bounds.headerAt();
    // A section too long to keep is not kept at all, since a cut copy would hide the keys behind
    // the cut.
    if (length > kSectionTextCapacity - textShortfall_) {
        return;
    }
    std::size_t got = 0;
    while (got < length) {
        const std::ptrdiff_t n =
            file.ReadAt(offset + got, kept->text + got, static_cast<std::size_t>(length) - got);
        // A read that ends early or fails leaves the slot Unused; shorter reads than asked for are
        // simply continued.
        if (n <= 0) {
            return;
        }
        got += static_cast<std::size_t>(n);
    }
    kept->textLength = got;
    kept->kind = Section::Kind::Text;
}

}  // namespace cdafields
