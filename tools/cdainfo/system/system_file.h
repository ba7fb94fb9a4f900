// cdainfo's own look at a file: what the system says about the name, and the first bytes when
// it can be read. It gives the words of a refusal: of a track file, only after the plugin
// answered FileError, so that cdainfo's reading never stands in for the plugin's; of a plugin,
// before the loader sees anything but a regular file.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace cdainfo {

struct FileLook {
    enum Outcome {
        Read,            // `head` holds the first bytes, fewer only where the file ends
        Missing,         // no such file, or a folder on its way that is not there
        NotRegularFile,  // `systemReason` says what it is: "a folder", "a FIFO", ...
        Denied,          // the system refuses this user
        Held,            // another program holds it, locked or open without sharing
        Unreadable,      // any other failure to open or read
    };
    Outcome outcome = Unreadable;
    std::string systemReason;  // the system's own words, when it gave any
    std::vector<unsigned char> head;

    static FileLook Failed(Outcome outcome, std::string reason) {
        FileLook look;
        look.outcome = outcome;
        look.systemReason = std::move(reason);
        return look;
    }
};

// How to open the file. `AsTheTrackReader` opens as the plugin does (on Windows without
// sharing, on POSIX respecting another holder's exclusive flock), so that a file another
// program holds shows as Held; `Shared` reads past such a holder.
enum class Opening { AsTheTrackReader, Shared };

// Follows links; reads at most `count` bytes from the start. Never creates or writes.
FileLook LookAtFile(const std::string& path, std::size_t count, Opening opening);

#if defined(_WIN32)
// The system's message for a Windows error code, without the line break and full stop after
// it; "error N" when the system has none.
std::string WindowsErrorText(unsigned long code);
#endif

}  // namespace cdainfo
