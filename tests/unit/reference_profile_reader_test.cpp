// The reference reader the fuzzer trusts, held to the table of reading rules (the table the
// platform's own service answers too); the real reader held to the reference on every row in
// pieces, work buffers and destinations of many sizes; and every input the fuzzer ever found
// failing (kept in fuzz/corpus/profile_reader beside the seeds), each a named test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kept_inputs.h"
#include "profile_cases.h"
#include "profile_reader_checks.h"
#include "reference_profile_reader.h"

namespace fuzz_checks {

// Found by argument-dependent lookup, so outside the unnamed namespace.
std::ostream& operator<<(std::ostream& out, const ProfileAnswer& a) {
    return out << a.count << " \"" << a.text << '"';
}

namespace {

using testing_support::kProfileCases;
using testing_support::ProfileCase;

TEST(ReferenceProfileReader, AnswersEachRuleAsTheTableSays) {
    for (const ProfileCase& c : kProfileCases) {
        EXPECT_EQ((ProfileAnswer{c.count, c.text}),
                  ReferenceProfileString(std::string(c.file, c.fileSize), c.section, c.key,
                                         c.defaultText, c.destinationSize))
            << c.name;
    }
}

// The default and cut rows are in the table; a destination of no bytes, and the default as it
// stands for a file that cannot be read.
TEST(ReferenceProfileReader, NoDestinationAndNoFile) {
    EXPECT_EQ((ProfileAnswer{0, ""}), ReferenceProfileString("[A]\nk=v", "A", "k", "", 0));
    EXPECT_EQ((ProfileAnswer{6, "'none'"}), ReferenceDefaultOnly("'none'  ", 260));
    EXPECT_EQ((ProfileAnswer{2, "'n"}), ReferenceDefaultOnly("'none'", 3));
}

// Control bytes of fuzz inputs, chosen so that each piece plan, work buffer and destination
// below comes up at least once: pieces of 1 byte, of 1 to 3, of 3, of 1 to 16 bytes, whole;
// read errors at the start and two thirds of the way; work buffers of 16, 17, 33 and 65536
// bytes; destinations of 260, 1, 4, 259 and 261 bytes.
TEST(ProfileReaderAgainstReference, EveryRowInPiecesAndSizes) {
    struct Run {
        std::uint8_t pieces, work, destination;
    } const runs[] = {
        {0x00, 0x00, kFieldDestination},
        {0x12, 0x01, 4},
        {0x19, 0x0B, 7},
        {kWholeFilePieces, kFieldWorkBuffer, 24},
        {0x8F, 0x00, 25},
        {0xC2, 0x01, kFieldDestination},
        {0x00, 0xFF, 24},
        {0x02, 0x00, 7},
    };
    for (const ProfileCase& c : kProfileCases) {
        for (const Run& run : runs) {
            ProfileInput input;
            input.pieces = run.pieces;
            input.work = run.work;
            input.destination = run.destination;
            input.section = c.section;
            input.key = c.key;
            input.defaultText = c.defaultText;
            input.file.assign(c.file, c.fileSize);
            const std::string bytes = input.Bytes();
            EXPECT_EQ("", CheckProfileInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size()))
                << c.name;
        }
    }
}

TEST(ProfileInput, ReadsBackWhatItWrites) {
    ProfileInput input;
    input.pieces = 1;
    input.work = 2;
    input.destination = 3;
    input.section = "S";
    input.key = "k";
    input.defaultText = "d";
    input.file = std::string("[S]\0k=v", 7);
    const std::string bytes = input.Bytes();
    const ProfileInput back =
        ProfileInput::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(1, back.pieces);
    EXPECT_EQ(2, back.work);
    EXPECT_EQ(3, back.destination);
    EXPECT_EQ("S", back.section);
    EXPECT_EQ("k", back.key);
    EXPECT_EQ("d", back.defaultText);
    EXPECT_EQ(input.file, back.file);
}

// The inputs the fuzzer found. (Its seeds made from the rows of the table, "rule-" and a row's
// name, are written by the fuzz build; the test above reads those rows in more ways.)
class FoundProfileInput : public ::testing::TestWithParam<std::string> {};

TEST_P(FoundProfileInput, AnswersAsTheReference) {
    const std::vector<std::uint8_t> bytes =
        testing_support::FileBytes(CDAFIELDS_FUZZ_CORPUS "/profile_reader/" + GetParam());
    EXPECT_EQ("", CheckProfileInput(bytes.data(), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, FoundProfileInput,
                         ::testing::ValuesIn(testing_support::KeptInputNames(CDAFIELDS_FUZZ_CORPUS
                                                                             "/profile_reader",
                                                                             "rule-")),
                         testing_support::KeptInputTestName);

}  // namespace
}  // namespace fuzz_checks
