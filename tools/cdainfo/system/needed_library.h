// The system libraries that only some commands need (libcurl for --musicbrainz, libcrypto for
// --disc), loaded when a command first needs them rather than linked: cdainfo then starts
// without them, as fast as its plain report allows, and runs that report on a system that lacks
// them. Linux only; on Windows the same services are system DLLs, linked as usual.
#pragma once

#include <string>

namespace cdainfo {

// A library as the loader, the user and the message know it.
struct NeededLibrary {
    const char* name;    // "libcurl", as the user knows it
    const char* soname;  // "libcurl.so.4", the run-time file the loader looks for
    // "libcurl4", Debian 12's package of that file: an example only, since later releases
    // renamed their packages ("libcurl4t64")
    const char* package;
    const char* neededBy;  // "--musicbrainz", what needs it, for the message
};

// The functions cdainfo calls in a needed library, bound as the object is made: the library's
// struct derives from this and declares each with CDAINFO_NEEDED_FUNCTION. The constructor
// loads the library through the loader's own search (LD_LIBRARY_PATH, the cache, the system's
// folders), and it stays loaded to the end of the process: both libraries keep state for the
// whole process, which unloading would leave dangling. Once the library cannot be loaded or
// lacks a function, bound() is false, that function and every later one is null, and error()
// is one line saying what needs the library, why not (the first function it lacks) and a
// package to install.
class NeededFunctions {
  public:
    bool bound() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    NeededFunctions(const NeededFunctions&) = delete;
    NeededFunctions& operator=(const NeededFunctions&) = delete;

  protected:
    explicit NeededFunctions(const NeededLibrary& library);
    ~NeededFunctions() = default;

    // The library's function `name`, as the type its header gives it.
    template <typename Function>
    Function Bind(const char* name) {
        return reinterpret_cast<Function>(Find(name));
    }

  private:
    void* Find(const char* name);

    const NeededLibrary library_;
    std::string error_;  // before the handle, which the constructor opens into it
    void* const handle_;
};

// The functions of `Library` (a NeededFunctions), bound at the first call, whatever the thread;
// the outcome holds for the process.
template <typename Library>
const Library& BindOnce() {
    static const Library library;
    return library;
}

}  // namespace cdainfo

// A member of a NeededFunctions bound to the library's function `function`, named once: its
// name is the one looked up, and the member has the type the library's header gives it.
#define CDAINFO_NEEDED_FUNCTION(member, function) \
    decltype(&::function) const member = Bind<decltype(&::function)>(#function)
