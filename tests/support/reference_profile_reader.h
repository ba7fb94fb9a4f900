// A slow reader of profile files that is plainly right: the whole file in one string, decoded
// whole, split into lines, and the reading rules of profile_cases.h applied one after another
// as they are written there. The fuzzer and the tests hold the real reader to it.
// It shares no code with the real reader, and it is written for reading, not for speed.
#pragma once

#include <cstdint>
#include <string>

namespace fuzz_checks {

struct ProfileAnswer {
    std::int32_t count;
    std::string text;  // what the destination holds up to its NUL

    bool operator==(const ProfileAnswer& other) const {
        return count == other.count && text == other.text;
    }
};

// What ReadProfileString answers for the file `bytes`. A destinationSize of 0 or less answers
// {0, ""}: nothing is written.
ProfileAnswer ReferenceProfileString(const std::string& bytes, const std::string& section,
                                     const std::string& key, const std::string& defaultText,
                                     std::int32_t destinationSize);

// What ProfileDefaultOnly answers: the answer for a file that cannot be read.
ProfileAnswer ReferenceDefaultOnly(const std::string& defaultText, std::int32_t destinationSize);

// The file's text as the reader scans it: byte-order marks and UTF-16 decoded to UTF-8.
std::string ReferenceProfileText(const std::string& bytes);

}  // namespace fuzz_checks
