/*
 * Pulls one span at a time from a source into a sink, so a span need only stay valid until the
 * next pull.
 */
#include "profile/profile_pass.h"

namespace cdafields {

TextInMemory::Step TextInMemory::Next(TextSpan& span) {
    // Zero-length text goes straight to End or Failed, as a Text span is never empty.
    if (!given_ && length_ > 0) {
        given_ = true;
        span = {text_, text_ + length_};
        return Step::Text;
    }
    return endsFile_ ? Step::End : Step::Failed;
}

ProfilePassEnd RunProfilePass(ProfileTextSource& source, ProfileTextSink& sink) {
    for (;;) {
        TextSpan span{};
        switch (source.Next(span)) {
            case ProfileTextSource::Step::Failed:
                return ProfilePassEnd::Failed;
            case ProfileTextSource::Step::End:
                // Not called on failure, where it would end a cut-off line as if complete.
                sink.Finish();
                return ProfilePassEnd::Finished;
            case ProfileTextSource::Step::Text:
                if (!sink.Take(span.begin, span.end)) {
                    return ProfilePassEnd::Stopped;
                }
                break;
        }
    }
}

}  // namespace cdafields
