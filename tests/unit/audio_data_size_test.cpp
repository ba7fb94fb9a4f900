/*
 * Checks the audio data size in two ways: the producer's eight answered bytes against the shared
 * table, and DivideRoundHalfEven alone against exact quotients and chosen ties.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cdafields/content_plugin.h"
#include "value_cases.h"
#include "values/audio_data_size_producer.h"

namespace cdafields {
namespace {

TEST(AudioDataSize, RoundsHalfToEvenSymmetrically) {
    for (const testing_support::AudioSizeCase& row : testing_support::kAudioSizeCases) {
        TrackRecord record{};
        record.lengthSectors = row.sectors;
        record.lengthMsf = MsfTime{0, 0, 4, 0};  // plays no part
        const std::int64_t expected[] = {row.bytes, row.kbytes, row.mbytes};
        for (int unit = 0; unit < 3; ++unit) {
            unsigned char value[8];
            ASSERT_EQ(Numeric64, AudioDataSizeProducer(record, unit, 0, value)) << row.sectors;
            std::int64_t got = 0;
            // Reads the answer as little-endian from its top byte down. The shift is done
            // unsigned, since shifting a negative signed value is undefined before C++20.
            for (int i = 7; i >= 0; --i) {
                got = static_cast<std::int64_t>(static_cast<std::uint64_t>(got) << 8 | value[i]);
            }
            EXPECT_EQ(expected[unit], got) << row.sectors << " sectors, unit " << unit;
        }
    }
}

TEST(AudioDataSize, DivideRoundHalfEvenAgainstTheExactQuotient) {
    // Every remainder class around the halfway points, both signs.
    for (std::int64_t n = -5000; n <= 5000; ++n) {
        for (unsigned shift : {0u, 1u, 2u, 10u, 20u}) {
            // A divisor that is a power of two leaves these quotients exact in binary, so nothing
            // is rounded before nearbyint. With n = 2560 and shift 10 the quotient is 2.5 and goes
            // to 2, while 3584 gives 3.5 and goes to 4.
            const long double exact = static_cast<long double>(n) / (1 << shift);
            long double nearest = std::nearbyint(exact);  // default rounding: ties to even
            ASSERT_EQ(static_cast<std::int64_t>(nearest), DivideRoundHalfEven(n, shift))
                << n << " >> " << shift;
        }
    }
}

// The shifts the units use: 0 for bytes, where nothing may be rounded, and 20 for Mbytes,
// around its halfway points.
TEST(AudioDataSize, DivideRoundHalfEvenAtTheUnitsShifts) {
    // Half a Mbyte is 524288, so an odd multiple of it is a tie: 3 halves are 1.5 and go up to 2,
    // 5 halves are 2.5 and go down to 2.
    constexpr std::int64_t kHalfMbyte = std::int64_t{1} << 19;
    const struct {
        std::int64_t numerator;
        unsigned shift;
        std::int64_t quotient;
    } rows[] = {
        {3, 0, 3},
        {-3, 0, -3},
        {0, 0, 0},
        {kHalfMbyte - 1, 20, 0},
        {kHalfMbyte, 20, 0},
        {kHalfMbyte + 1, 20, 1},
        {3 * kHalfMbyte, 20, 2},
        {5 * kHalfMbyte, 20, 2},
        {-5 * kHalfMbyte, 20, -2},
        {-7 * kHalfMbyte, 20, -4},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.quotient, DivideRoundHalfEven(row.numerator, row.shift))
            << row.numerator << " >> " << row.shift;
    }
}

}  // namespace
}  // namespace cdafields
