// The one loop over a profile file's text: pieces of text from a source, each handed to a
// sink, until the text ends, the sink needs no more, or the source fails. Every lookup, from the
// file or from the memory's kept text, and the writer's search for a section run it.
#pragma once

#include <cstddef>

namespace cdafields {

// A piece of text; valid until the next call that produces one.
struct TextSpan {
    const unsigned char* begin;
    const unsigned char* end;
};

// Hands out a file's text in pieces (ProfileDecoder; the memory's kept text).
class ProfileTextSource {
  public:
    enum class Step { Text, End, Failed };
    // Text: `span` holds the next piece, never empty. End: the text is over. Failed: the file
    // could not be read.
    virtual Step Next(TextSpan& span) = 0;

  protected:
    ~ProfileTextSource() = default;
};

// Text already in memory, handed out as one piece: a section's text the memory kept, or the
// whole file the database's writer holds. `endsFile`: the text runs to the end of the file, so
// the pass ends there as at a file's end. Otherwise the text was only a part of the file, and
// a sink still reading at its end needed more than it holds: that ends the pass as a failure.
class TextInMemory final : public ProfileTextSource {
  public:
    TextInMemory(const unsigned char* text, std::size_t length, bool endsFile)
        : text_(text), length_(length), endsFile_(endsFile) {}
    Step Next(TextSpan& span) override;

  private:
    const unsigned char* text_;
    std::size_t length_;
    bool endsFile_;
    bool given_ = false;
};

// Takes a file's text in pieces (ProfileScan, or scans side by side).
class ProfileTextSink {
  public:
    // Reads on through the next piece; false once it needs no more.
    virtual bool Take(const unsigned char* begin, const unsigned char* end) = 0;
    // The text is over, which also ends its last line.
    virtual void Finish() = 0;

  protected:
    ~ProfileTextSink() = default;
};

enum class ProfilePassEnd {
    Finished,  // the text ended, and the sink was told
    Stopped,   // the sink needed no more
    Failed,    // the source could not be read
};

ProfilePassEnd RunProfilePass(ProfileTextSource& source, ProfileTextSink& sink);

}  // namespace cdafields
