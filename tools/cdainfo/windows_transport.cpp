#include "service_transport.h"

namespace cdainfo {

// The Windows build has no web client yet: --musicbrainz says so, and --from takes a saved
// document instead.
std::unique_ptr<cdafields::lookup::HttpTransport> MakeTransport(const TransportSettings&,
                                                                std::string& error) {
    error =
        "--musicbrainz is not in the Windows build yet; save the service's document and "
        "give it to --from";
    return nullptr;
}

cdafields::lookup::LookupClock& SystemClock() {
    struct NoClock final : cdafields::lookup::LookupClock {
        std::int64_t NowMs() override { return 0; }
        void SleepMs(std::int64_t) override {}
    };
    static NoClock clock;
    return clock;
}

}  // namespace cdainfo
