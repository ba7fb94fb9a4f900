// The one loop over a profile file's text: pieces of text from a source, each handed to a
// sink, until the text ends, the sink needs no more, or the source fails. The reader, the
// memory's reads, its reads from a kept offset and its recalls from kept text all run it.
#pragma once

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
