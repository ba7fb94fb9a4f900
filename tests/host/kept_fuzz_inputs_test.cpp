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
#include "temp_folder.h"
#include "track_file_checks.h"

namespace {

std::vector<std::string> KeptInputs() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(CDAFIELDS_FUZZ_CORPUS "/track_file")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class KeptTrackFileInput : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptTrackFileInput, AnswersAsTheModelSays) {
    std::ifstream in(CDAFIELDS_FUZZ_CORPUS "/track_file/" + GetParam(), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const testing_support::TempFolder folder;
    EXPECT_EQ("", fuzz_checks::CheckTrackFile(testing_support::Plugin().GetValue,
                                              folder.path().string(), bytes.data(), bytes.size()));
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, KeptTrackFileInput, ::testing::ValuesIn(KeptInputs()), TestName);

}  // namespace
