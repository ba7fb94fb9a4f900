#include "disc_command/disc_report.h"

#include <cstdio>

#include "plugin_host/report.h"
#include "plugin_host/visible_text.h"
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

std::int64_t TotalFrames(const DiscReport& disc) {
    return cdafields::disc::TrackEnd(disc.tracks.back()) - disc.tracks.front().sectorStart;
}

std::string OffsetsText(const cdafields::disc::TableOfContents& toc, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < toc.offsets.size(); ++i) {
        text += (i > 0 ? separator : "") + std::to_string(toc.offsets[i]);
    }
    return text;
}

void PrintDisc(std::ostream& out, const DiscReport& disc) {
    out << "disc " << SerialText(disc.serial);
    if (!disc.fault.empty()) {
        out << ": no disc ID: " << VisibleText(disc.fault) << '\n';
        return;
    }
    const auto& toc = disc.toc;
    out << "\n  " << disc.whole << "\n  tracks        " << toc.firstTrack << " to " << toc.lastTrack
        << '\n';
    for (const DiscTrack& track : disc.tracks) {
        char line[160];
        std::snprintf(
            line, sizeof line, "  track %-2d      start %s (sector %6d)  length %s (%6d frames)  ",
            static_cast<int>(track.track), FramesText(cdafields::disc::TrackOffset(track)).c_str(),
            static_cast<int>(track.sectorStart), FramesText(track.lengthFrames).c_str(),
            static_cast<int>(track.lengthFrames));
        out << line << VisibleText(track.file) << '\n';
    }
    out << "  total time    " << FramesText(TotalFrames(disc)) << " (" << TotalFrames(disc)
        << " frames)\n"
        << "  TOC           first " << toc.firstTrack << ", last " << toc.lastTrack << ", lead-out "
        << toc.leadOut << (disc.enhanced ? " (--enhanced)" : "") << ", offsets "
        << OffsetsText(toc, " ") << '\n'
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

std::string JsonOrNull(const std::string& text) {
    return text.empty() ? "null" : JsonString(text);
}

void PrintDiscJsonObject(std::ostream& out, const DiscReport& disc) {
    out << "  {\"serial\": \"" << SerialText(disc.serial)
        << "\", \"fault\": " << JsonOrNull(disc.fault)
        << ", \"whole\": " << (disc.fault.empty() ? "true" : "false");
    if (!disc.fault.empty()) {
        out << '}';
        return;
    }
    const auto& toc = disc.toc;
    out << ",\n   \"first_track\": " << toc.firstTrack << ", \"last_track\": " << toc.lastTrack
        << ", \"tracks\": [\n";
    for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
        const DiscTrack& track = disc.tracks[i];
        out << "    {\"track\": " << track.track << ", \"file\": " << JsonString(track.file)
            << ", \"start_sector\": " << track.sectorStart
            << ", \"start\": " << JsonString(FramesText(cdafields::disc::TrackOffset(track)))
            << ", \"length_frames\": " << track.lengthFrames
            << ", \"length\": " << JsonString(FramesText(track.lengthFrames)) << '}'
            << (i + 1 < disc.tracks.size() ? "," : "") << '\n';
    }
    out << "   ],\n   \"total_frames\": " << TotalFrames(disc)
        << ", \"total_time\": " << JsonString(FramesText(TotalFrames(disc)))
        << ",\n   \"toc\": {\"first\": " << toc.firstTrack << ", \"last\": " << toc.lastTrack
        << ", \"lead_out\": " << toc.leadOut << ", \"offsets\": [" << OffsetsText(toc, ", ")
        << "]},\n   \"enhanced\": " << (disc.enhanced ? "true" : "false")
        << ", \"musicbrainz_id\": " << JsonString(disc.musicBrainzId)
        << ", \"freedb_id\": " << (disc.enhanced ? "null" : JsonString(disc.freedbId))
        << ",\n   \"attach_url\": " << JsonString(disc.attachAddress) << ",\n   \"database\": ";
    if (!disc.database.Found()) {
        out << "null}";
    } else {
        out << "{\"title\": " << JsonOrNull(disc.database.title)
            << ", \"artist\": " << JsonOrNull(disc.database.artist) << "}}";
    }
}

}  // namespace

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

void PrintDiscJson(std::ostream& out, const std::vector<DiscReport>& discs,
                   const std::vector<FileProblem>& problems,
                   const std::function<void(std::ostream&)>& members) {
    out << "{\"discs\": [\n";
    for (std::size_t i = 0; i < discs.size(); ++i) {
        PrintDiscJsonObject(out, discs[i]);
        out << (i + 1 < discs.size() ? "," : "") << '\n';
    }
    out << "], \"problems\": [\n";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        out << "  {\"file\": " << JsonString(problems[i].file)
            << ", \"problem\": " << JsonString(problems[i].problem) << '}'
            << (i + 1 < problems.size() ? "," : "") << '\n';
    }
    out << ']';
    if (members) {
        members(out);
    }
    out << "}\n";
}

}  // namespace cdainfo
