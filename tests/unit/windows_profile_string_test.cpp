// The rows our own profile reader is held to, read through the Windows build's lookup, that is
// the platform's GetPrivateProfileStringA: both readers must agree row for row.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/platform_services.h"
#include "profile_cases.h"
#include "temp_folder.h"

namespace {

using testing_support::kProfileCaseDestinationSize;
using testing_support::kProfileCases;
using testing_support::ProfileCase;
using testing_support::TempFolder;

TEST(WindowsProfileString, ReadsEachRuleAsOurReaderDoes) {
    TempFolder folder;
    int n = 0;
    for (const ProfileCase& c : kProfileCases) {
        // Texts converted from UTF-8 or UTF-16 are written for a UTF-8 code page.
        if ((!c.anyCodePage && GetACP() != CP_UTF8) || !c.platformAgrees) {
            continue;
        }
        // A file of its own per row: the service may remember a file it has read until its
        // time stamp changes, and rewrites can fall within one tick.
        const std::string file = folder.PathOf("rules" + std::to_string(n++) + ".ini");
        TempFolder::WriteTo(file, std::string(c.file, c.fileSize));
        char text[kProfileCaseDestinationSize + 16];
        std::memset(text, 0x5A, sizeof text);
        const std::int32_t count = cdafields::LookUpProfileStringByName(
            c.section, c.key, c.defaultText, text, c.destinationSize, file.c_str());
        EXPECT_EQ(c.count, count) << c.name;
        EXPECT_EQ(c.text, std::string(text)) << c.name;
        EXPECT_EQ(0x5A, static_cast<unsigned char>(text[c.destinationSize])) << c.name;
    }
}

}  // namespace
