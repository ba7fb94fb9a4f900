/*
 * Runs the reader's profile pass over text in memory to learn where one section begins and ends.
 */
#include "database/section_place.h"

#include "profile/profile_pass.h"
#include "profile/profile_scan.h"

namespace cdafields::database {

bool FindProfileSection(const unsigned char* text, std::size_t length, const char* section,
                        ProfileSectionPlace& place) {
    const ProfileName wanted = TrimmedProfileName(section);
    // A name with nothing left after trimming matches no section; place stays as the caller had
    // it.
    if (wanted.length == 0) {
        return false;
    }
    ProfileScan bounds(wanted);
    TextInMemory whole(text, length, true);
    RunProfilePass(whole, bounds);
    if (!bounds.entered()) {
        return false;
    }
    place.begin = bounds.headerAt();
    place.end = bounds.sectionEndAt();
    return true;
}

}  // namespace cdafields::database
