#include "profile/profile_pass.h"

namespace cdafields {

ProfilePassEnd RunProfilePass(ProfileTextSource& source, ProfileTextSink& sink) {
    for (;;) {
        TextSpan span{};
        switch (source.Next(span)) {
            case ProfileTextSource::Step::Failed:
                return ProfilePassEnd::Failed;
            case ProfileTextSource::Step::End:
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
