// Every input kept in fuzz/corpus/track_file, each a named test through the built library:
// the fuzzer's seeds, and every input that ever made it crash or hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_plugin.h"
#include "kept_inputs.h"
#include "temp_folder.h"
#include "track_file_checks.h"

namespace {

class KeptTrackFileInput : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptTrackFileInput, AnswersAsTheModelSays) {
    const std::vector<std::uint8_t> bytes =
        testing_support::FileBytes(CDAFIELDS_FUZZ_CORPUS "/track_file/" + GetParam());
    const testing_support::TempFolder folder;
    EXPECT_EQ("", fuzz_checks::CheckTrackFile(testing_support::Plugin().GetValue,
                                              folder.path().string(), bytes.data(), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, KeptTrackFileInput,
                         ::testing::ValuesIn(testing_support::KeptInputNames(CDAFIELDS_FUZZ_CORPUS
                                                                             "/track_file")),
                         testing_support::KeptInputTestName);

}  // namespace
