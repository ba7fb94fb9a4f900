// libFuzzer target: the bytes of a "cdplayer.ini" with a section, a key and a default, read by
// our profile reader from memory in pieces and buffers of varying sizes, checked by
// profile_reader_checks against the reference reader.
#include <cstdio>
#include <cstdlib>

#include "profile_reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = fuzz_checks::CheckProfileInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "profile input of %zu bytes: %s\n", size, fault.c_str());
        std::abort();
    }
    return 0;
}
