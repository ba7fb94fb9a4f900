// The check that a name reads as no track file at all, for the tests of names and files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "query.h"

namespace testing_support {

// Every field of `file` answers FileError and writes nothing.
inline void ExpectFileErrorEverywhere(const std::string& file) {
    for (int field = 0; field <= 8; ++field) {
        const auto answer = Query(file, field, 0);
        EXPECT_EQ(cdafields::FileError, answer.result) << file << " field " << field;
        EXPECT_TRUE(answer.value->Untouched()) << file << " field " << field;
    }
}

}  // namespace testing_support
