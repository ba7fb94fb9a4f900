#include "profile/profile_reader.h"

#include "profile/profile_answer.h"
#include "profile/profile_decoder.h"
#include "profile/profile_pass.h"
#include "profile/profile_scan.h"

namespace cdafields {

std::int32_t ReadProfileString(ProfileByteSource& source, const char* section, const char* key,
                               const char* defaultText, char* destination,
                               std::int32_t destinationSize, unsigned char* work,
                               std::size_t workSize) {
    if (destinationSize <= 0) {
        return 0;
    }
    if (workSize < kProfileWorkMinimum) {
        return ProfileDefaultOnly(defaultText, destination, destinationSize);
    }
    const auto capacity = static_cast<std::size_t>(destinationSize);
    const auto out = reinterpret_cast<unsigned char*>(destination);
    ProfileDecoder decoder(source, work, workSize);
    ProfileScan scan(TrimmedProfileName(section), TrimmedProfileName(key), out, capacity);
    if (RunProfilePass(decoder, scan) == ProfilePassEnd::Failed) {
        return ProfileDefaultOnly(defaultText, destination, destinationSize);
    }
    std::size_t markLength = 0;
    return AnswerOfScan(scan, defaultText, out, capacity, !decoder.PassesBytes(markLength));
}

bool FindProfileSection(const unsigned char* text, std::size_t length, const char* section,
                        ProfileSectionPlace& place) {
    const ProfileName wanted = TrimmedProfileName(section);
    if (wanted.length == 0) {
        return false;
    }
    ProfileScan bounds(wanted);
    if (bounds.Scan(text, text + length)) {
        bounds.Finish();
    }
    if (!bounds.entered()) {
        return false;
    }
    place.begin = bounds.headerAt();
    place.end = bounds.sectionEndAt();
    return true;
}

}  // namespace cdafields
