// Every input kept in fuzz/corpus/profile_reader, each a named test: the fuzzer's seeds from
// the table of reading rules, and every input that ever made the reader crash, hang or answer
// otherwise than the reference reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "profile_reader_checks.h"

namespace {

std::vector<std::string> KeptInputs() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(CDAFIELDS_FUZZ_CORPUS "/profile_reader")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class KeptProfileInput : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptProfileInput, AnswersAsTheReference) {
    std::ifstream in(CDAFIELDS_FUZZ_CORPUS "/profile_reader/" + GetParam(), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    EXPECT_EQ("", fuzz_checks::CheckProfileInput(bytes.data(), bytes.size()));
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, KeptProfileInput, ::testing::ValuesIn(KeptInputs()), TestName);

}  // namespace
