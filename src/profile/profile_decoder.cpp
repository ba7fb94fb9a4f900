/*
 * Turns a file's raw bytes into spans of text inside the caller's work buffer. The first call to
 * Next reads enough to recognise a byte-order mark and fixes the encoding; later calls go straight
 * to the byte or the UTF-16 path. Bytes pass through unchanged, while UTF-16 is converted to UTF-8
 * in a separate part of the buffer, with an odd byte or a high surrogate carried over between
 * reads. Each call may overwrite the span handed out before it, so a caller must finish with one
 * span before asking for the next.
 */
#include "profile/profile_decoder.h"

namespace cdafields {

namespace {

constexpr unsigned kReplacement = 0xFFFD;

bool IsHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes 1 to 4 bytes and answers the position behind them; the caller makes sure there is room.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
unsigned char* PutUtf8(unsigned codePoint, unsigned char* out) {
    if (codePoint < 0x80) {
        *out++ = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | codePoint >> 6);
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | codePoint >> 12);
        *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | codePoint >> 18);
        *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// The most one code unit can add to the output: U+FFFD for a pending surrogate, then U+FFFF.
constexpr std::size_t kMostBytesPerUnit = 6;

}  // namespace

// The size tests come first, so a file shorter than a mark is never compared beyond its bytes.
ProfileMark ProfileMarkOf(const unsigned char* b, std::size_t size) {
    if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        return ProfileMark::kUtf16Le;
    }
    if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        return ProfileMark::kUtf16Be;
    }
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        return ProfileMark::kUtf8;
    }
    return ProfileMark::kNone;
}

// The mask keeps the raw part even, so it holds whole code units. A work buffer of 16 bytes gives
// 6 raw bytes and 10 for output, which covers the 3 bytes Decide needs and the 6 a single unit can
// add.
ProfileDecoder::ProfileDecoder(ProfileByteSource& source, unsigned char* work, std::size_t workSize)
    // Two fifths for the raw bytes leaves room for their UTF-8, at most 3 bytes per 2.
    : source_(source),
      work_(work),
      workSize_(workSize),
      rawCapacity_(workSize * 2 / 5 & ~std::size_t{1}) {}

ProfileDecoder::Step ProfileDecoder::Next(TextSpan& span) {
    switch (encoding_) {
        case Encoding::Undecided:
            return Decide(span);
        case Encoding::Bytes:
            return NextBytes(span);
        default:
            return NextUtf16(span);
    }
}

ProfileDecoder::Step ProfileDecoder::Decide(TextSpan& span) {
    // The first three bytes decide, however the source hands them out.
    while (rawEnd_ < 3) {
        const std::ptrdiff_t got = source_.Read(work_ + rawEnd_, rawCapacity_ - rawEnd_);
        if (got < 0) {
            return Step::Failed;
        }
        if (got == 0) {
            atEnd_ = true;
            break;
        }
        rawEnd_ += static_cast<std::size_t>(got);
    }
    const ProfileMark mark = ProfileMarkOf(work_, rawEnd_);
    if (mark == ProfileMark::kUtf16Le) {
        encoding_ = Encoding::Utf16Le;
    } else if (mark == ProfileMark::kUtf16Be) {
        encoding_ = Encoding::Utf16Be;
    } else {
        encoding_ = Encoding::Bytes;
        markLength_ = mark == ProfileMark::kUtf8 ? 3 : 0;
        // The bytes read along with the mark must go out now, because NextBytes fills the buffer
        // from its start again.
        if (rawEnd_ > markLength_) {
            span = {work_ + markLength_, work_ + rawEnd_};
            return Step::Text;
        }
        // Nothing but the mark has arrived: at the end of the file the text is empty, otherwise it
        // begins with the next read.
        return atEnd_ ? Step::End : NextBytes(span);
    }
    // Skips the two mark bytes; raw bytes already read behind them are converted first.
    rawBegin_ = 2;
    return NextUtf16(span);
}

ProfileDecoder::Step ProfileDecoder::NextBytes(TextSpan& span) {
    if (atEnd_) {
        return Step::End;
    }
    const std::ptrdiff_t got = source_.Read(work_, workSize_);
    if (got < 0) {
        return Step::Failed;
    }
    if (got == 0) {
        atEnd_ = true;
        return Step::End;
    }
    span = {work_, work_ + got};
    return Step::Text;
}

ProfileDecoder::Step ProfileDecoder::NextUtf16(TextSpan& span) {
    unsigned char* const outBegin = work_ + rawCapacity_;
    unsigned char* const outEnd = work_ + workSize_;
    unsigned char* out = outBegin;
    for (;;) {
        const bool little = encoding_ == Encoding::Utf16Le;
        // Stops when less than a whole unit is left or the output might not hold another one.
        // Unconverted raw bytes stay in place for the next call.
        while (rawEnd_ - rawBegin_ >= 2 &&
               static_cast<std::size_t>(outEnd - out) >= kMostBytesPerUnit) {
            const unsigned first = work_[rawBegin_];
            const unsigned second = work_[rawBegin_ + 1];
            rawBegin_ += 2;
            out = PutUnit(little ? first | second << 8 : first << 8 | second, out);
        }
        // Output can be empty even after a unit was taken, when that unit was a high surrogate now
        // waiting for its partner; the loop then reads on, so no empty span is handed out.
        if (out != outBegin) {
            span = {outBegin, out};
            return Step::Text;
        }
        if (atEnd_) {
            // PutUnit first turns a waiting high surrogate into U+FFFD, so the test below cannot
            // write it a second time.
            if (rawEnd_ - rawBegin_ == 1) {
                out = PutUnit(work_[rawBegin_++], out);
            }
            if (pendingHigh_ != 0) {
                pendingHigh_ = 0;
                out = PutUtf8(kReplacement, out);
            }
            if (out == outBegin) {
                return Step::End;
            }
            span = {outBegin, out};
            return Step::Text;
        }
        // Keep an odd byte for the next unit and read on behind it.
        const std::size_t kept = rawEnd_ - rawBegin_;
        // At most one byte is left here, since the output was empty and had room. It moves to the
        // front before the offsets are reset, or the next read would lose half a unit.
        if (kept == 1) {
            work_[0] = work_[rawBegin_];
        }
        rawBegin_ = 0;
        rawEnd_ = kept;
        const std::ptrdiff_t got = source_.Read(work_ + kept, rawCapacity_ - kept);
        if (got < 0) {
            return Step::Failed;
        }
        // Goes round once more instead of returning, so that a leftover byte or surrogate is still
        // written.
        if (got == 0) {
            atEnd_ = true;
        }
        rawEnd_ += static_cast<std::size_t>(got > 0 ? got : 0);
    }
}

// Joins surrogate pairs across calls: D83D is held and writes nothing, then DE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = U+1F600. A unit that does not complete the pair is still handled itself,
// after U+FFFD for the lost high half.
unsigned char* ProfileDecoder::PutUnit(unsigned unit, unsigned char* out) {
    if (pendingHigh_ != 0) {
        const unsigned high = pendingHigh_;
        pendingHigh_ = 0;
        if (IsLowSurrogate(unit)) {
            return PutUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
        }
        out = PutUtf8(kReplacement, out);
    }
    if (IsHighSurrogate(unit)) {
        pendingHigh_ = unit;
        return out;
    }
    return PutUtf8(IsLowSurrogate(unit) ? kReplacement : unit, out);
}

}  // namespace cdafields
