/*
 * Renders finished disc reports and file problems in two forms, aligned text for a person and JSON
 * for a program. Both forms walk the discs first and the problems after, and both stop early at a
 * disc with a fault, because its remaining fields are not set. Nothing is computed about a disc
 * here except its total length; a value added to one form usually belongs in the other too.
 */
#include "disc_command/disc_report.h"

#include <cstdio>

#include "output/json_document.h"
#include "output/visible_text.h"
#include "text/number_text.h"

namespace cdainfo {

namespace {

using cdafields::disc::DiscTrack;
using cdafields::disc::FramesText;

std::string SerialText(std::uint32_t serial) {
    const cdafields::NumberText text = cdafields::SerialText(serial);
    return std::string(text.chars, text.length);
}

// An enhanced CD's freedb ID counts its data track and the disc's end after it: the serial
// shows where the data track starts, but no track file holds where it ends.
std::string NoFreedbId(const DiscReport& disc) {
    return "none: the data track starts at " + FramesText(disc.dataTrackOffset) +
           ", but an enhanced CD's freedb ID also counts where it ends, which no track file holds";
}

// Measured from the first track's start to the last one's end, so a gap between tracks counts,
// which a sum of lengths would miss: from sector 32 to an end of 200032 is 200000 frames. The
// tracks must be in disc order and not empty, since front and back are undefined on an empty
// vector; both callers ask only after the fault check.
std::int64_t TotalFrames(const DiscReport& disc) {
    return cdafields::disc::TrackEnd(disc.tracks.back()) - disc.tracks.front().sectorStart;
}

// The separator goes before every offset but the first, so 150 and 15000 give "150 15000" with no
// space at either end.
std::string OffsetsText(const cdafields::disc::TableOfContents& toc) {
    std::string text;
    for (std::size_t i = 0; i < toc.offsets.size(); ++i) {
        text += (i > 0 ? " " : "") + std::to_string(toc.offsets[i]);
    }
    return text;
}

void PrintDisc(std::ostream& out, const DiscReport& disc) {
    out << "disc " << SerialText(disc.serial);
    // The serial is known even for a disc with a fault, so it is printed before this test;
    // everything after it reads fields that a fault leaves unset.
    if (!disc.fault.empty()) {
        out << ": no disc ID: " << VisibleText(disc.fault) << '\n';
        return;
    }
    const auto& toc = disc.toc;
    out << "\n  " << disc.whole << "\n  tracks        " << toc.firstTrack << " to " << toc.lastTrack
        << '\n';
    for (const DiscTrack& track : disc.tracks) {
        // The buffer holds only the fixed columns. The file name can be of any length and is
        // streamed after it, so that snprintf cannot cut it short. The casts give the %d
        // conversions the int they require.
        char line[160];
        std::snprintf(
            line, sizeof line, "  track %-2d      start %s (sector %6d)  length %s (%6d frames)  ",
            static_cast<int>(track.track), FramesText(cdafields::disc::TrackOffset(track)).c_str(),
            static_cast<int>(track.sectorStart), FramesText(track.lengthFrames).c_str(),
            static_cast<int>(track.lengthFrames));
        out << line << VisibleText(track.file) << '\n';
    }
    // An enhanced disc keeps its freedb row, but with the reason there is no ID in place of one.
    out << "  total time    " << FramesText(TotalFrames(disc)) << " (" << TotalFrames(disc)
        << " frames)\n"
        << "  TOC           first " << toc.firstTrack << ", last " << toc.lastTrack << ", lead-out "
        << toc.leadOut << (disc.enhanced ? " (--enhanced)" : "") << ", offsets " << OffsetsText(toc)
        << '\n'
        << "  MusicBrainz   " << disc.musicBrainzId << '\n'
        << "  freedb        " << (disc.enhanced ? NoFreedbId(disc) : disc.freedbId) << '\n'
        << "  look up       " << disc.attachAddress << '\n'
        << "  database      ";
    if (!disc.database.Found()) {
        out << "not in the database\n";
    } else {
        out << '"' << VisibleText(disc.database.title) << "\" by "
            << VisibleText(disc.database.artist) << '\n';
    }
}

Json DiscObject(const DiscReport& disc) {
    const cdafields::NumberText serial = cdafields::SerialText(disc.serial);
    Json object = {{"serial", std::string(serial.chars, serial.length)},
                   {"fault", JsonTextOrNull(disc.fault, TextKind::kSystem)},
                   {"whole", disc.fault.empty()}};
    // A disc with a fault is an object of just these three members, so a reader has to look at
    // "whole" or "fault" before asking for the rest.
    if (!disc.fault.empty()) {
        return object;
    }
    const auto& toc = disc.toc;
    object["first_track"] = toc.firstTrack;
    object["last_track"] = toc.lastTrack;
    // The reference is used up before further members are added to the object, so no later
    // insertion can move the array under it.
    Json& tracks = object["tracks"] = Json::array();
    for (const DiscTrack& track : disc.tracks) {
        tracks.push_back({{"track", track.track},
                          {"file", JsonText(track.file, TextKind::kSystem)},
                          {"start_sector", track.sectorStart},
                          {"start", FramesText(cdafields::disc::TrackOffset(track))},
                          {"length_frames", track.lengthFrames},
                          {"length", FramesText(track.lengthFrames)}});
    }
    object["total_frames"] = TotalFrames(disc);
    object["total_time"] = FramesText(TotalFrames(disc));
    object["toc"] = {{"first", toc.firstTrack},
                     {"last", toc.lastTrack},
                     {"lead_out", toc.leadOut},
                     {"offsets", toc.offsets}};
    object["enhanced"] = disc.enhanced;
    object["musicbrainz_id"] = disc.musicBrainzId;
    // A default Json is null: the member is still there for an enhanced disc, and no empty string
    // can pass for an ID.
    object["freedb_id"] = disc.enhanced ? Json() : Json(disc.freedbId);
    object["attach_url"] = disc.attachAddress;
    object["database"] =
        disc.database.Found()
            ? Json{{"title", JsonTextOrNull(disc.database.title, TextKind::kSystem)},
                   {"artist", JsonTextOrNull(disc.database.artist, TextKind::kSystem)}}
            : Json();
    return object;
}

}  // namespace

// Blank lines only separate: two discs and a problem give one between the discs and one before the
// problem, while problems alone start at once.
void PrintDiscTable(std::ostream& out, const std::vector<DiscReport>& discs,
                    const std::vector<FileProblem>& problems) {
    for (std::size_t i = 0; i < discs.size(); ++i) {
        out << (i > 0 ? "\n" : "");
        PrintDisc(out, discs[i]);
    }
    if (!problems.empty()) {
        out << (discs.empty() ? "" : "\n");
    }
    for (const FileProblem& problem : problems) {
        out << VisibleText(problem.file) << ": " << problem.problem << '\n';
    }
}

Json DiscDocument(const std::vector<DiscReport>& discs, const std::vector<FileProblem>& problems) {
    // Both arrays are created up front, so a run without discs or problems gives [] and not a
    // missing member.
    Json document = {{"discs", Json::array()}, {"problems", Json::array()}};
    for (const DiscReport& disc : discs) {
        document["discs"].push_back(DiscObject(disc));
    }
    for (const FileProblem& problem : problems) {
        document["problems"].push_back({{"file", JsonText(problem.file, TextKind::kSystem)},
                                        {"problem", JsonText(problem.problem, TextKind::kSystem)}});
    }
    return document;
}

}  // namespace cdainfo
