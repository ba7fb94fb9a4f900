// What every track-file input must satisfy, shared by the fuzzer and by the test that replays
// the inputs kept in fuzz/corpus/track_file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cdafields/content_plugin.h"

namespace fuzz_checks {

// Writes `data` as a track file into the existing folder `folder` and asks for every field and
// unit, one index past each end included, each with a maxlen and flags drawn from the input.
// It asks twice: first reading the file, then once the file is gone, when a valid record must
// come from the cache and an invalid one must fail again. Every answer is compared, result
// code and every byte of a guarded buffer, with a model of the record written here from the
// track format alone. Answers the first difference found, or "" when there is none.
std::string CheckTrackFile(cdafields::ContentGetValueFn getValue, const std::string& folder,
                           const std::uint8_t* data, std::size_t size);

}  // namespace fuzz_checks
