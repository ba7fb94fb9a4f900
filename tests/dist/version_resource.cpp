// Reads the version resource of the project's Windows binaries back through the platform's own
// version service, as Windows Explorer's "Details" page does, and checks it against the project
// version and the name the package gives each file. A program also carries the application
// manifest that asks to run as its invoker, read back as the loader finds it (RT_MANIFEST 1),
// so that the system never redirects its writes to the Windows folder to a per-user copy.
//   version_resource.exe VERSION FILE NAME [FILE NAME]...
// NAME is the file's name in the package (cdafields.wdx, cdafields.wdx64, cdainfo.exe): its
// OriginalFilename, its InternalName without the extension, and a program (.exe) or a DLL.
// Exit 0 when every entry of every file matches.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Check(const char* what, const std::string& got, const std::string& want) {
    const bool same = got == want;
    std::printf("%s %s: \"%s\"%s\n", same ? "ok  " : "FAIL", what, got.c_str(),
                same ? "" : (" expected \"" + want + "\"").c_str());
    return same;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The program's manifest asks for asInvoker without UI access, inside its trustInfo.
bool CheckManifest(const char* file) {
    // As data: the image of the other word size is read as well.
    const HMODULE image =
        LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (image == nullptr) {
        std::printf("FAIL cannot load it as data (error %lu)\n", GetLastError());
        return false;
    }
    std::string manifest;
    if (const HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        const HGLOBAL loaded = LoadResource(image, found);
        const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        if (data != nullptr) {
            manifest.assign(data, SizeofResource(image, found));
        }
    }
    FreeLibrary(image);
    if (manifest.empty()) {
        std::printf("FAIL no application manifest (RT_MANIFEST 1)\n");
        return false;
    }
    const std::size_t trust = manifest.find("<trustInfo");
    const std::size_t level = manifest.find("<requestedExecutionLevel");
    const std::size_t end = manifest.find("</trustInfo>");
    const std::string element =
        level == std::string::npos ? "" : manifest.substr(level, manifest.find('>', level) - level);
    const bool ok = trust < level && level < end && end != std::string::npos &&
                    element.find("level=\"asInvoker\"") != std::string::npos &&
                    element.find("uiAccess=\"false\"") != std::string::npos;
    std::printf("%s manifest: %s\n", ok ? "ok  " : "FAIL",
                ok ? "asInvoker, no UI access, in trustInfo" : manifest.c_str());
    return ok;
}

// Every entry of one file's version resource, printed; true when all are as they should be.
bool CheckFile(const char* file, const std::string& packagedName, const std::string& version) {
    std::printf("%s (%s)\n", file, packagedName.c_str());
    const bool program = EndsWith(packagedName, ".exe");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(file, 0, size, data.data())) {
        std::printf("FAIL no version resource (error %lu)\n", GetLastError());
        return false;
    }
    bool ok = !program || CheckManifest(file);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) &&
        length >= sizeof *fixed) {
        char text[64];
        std::snprintf(text, sizeof text, "%u.%u.%u", unsigned{HIWORD(fixed->dwFileVersionMS)},
                      unsigned{LOWORD(fixed->dwFileVersionMS)},
                      unsigned{HIWORD(fixed->dwFileVersionLS)});
        ok = Check("FILEVERSION", text, version) && ok;
        std::snprintf(text, sizeof text, "%u.%u.%u", unsigned{HIWORD(fixed->dwProductVersionMS)},
                      unsigned{LOWORD(fixed->dwProductVersionMS)},
                      unsigned{HIWORD(fixed->dwProductVersionLS)});
        ok = Check("PRODUCTVERSION", text, version) && ok;
        ok = Check("FILETYPE",
                   fixed->dwFileType == VFT_APP   ? "program"
                   : fixed->dwFileType == VFT_DLL ? "DLL"
                                                  : "other",
                   program ? "program" : "DLL") &&
             ok;
    } else {
        std::printf("FAIL no fixed file information\n");
        ok = false;
    }

    // The texts of the first language the resource lists.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation) {
        std::printf("FAIL no translation table\n");
        return false;
    }
    const std::string internalName = packagedName.substr(0, packagedName.find('.'));
    const char* const names[] = {"FileVersion",      "ProductVersion", "FileDescription",
                                 "ProductName",      "CompanyName",    "LegalCopyright",
                                 "OriginalFilename", "InternalName"};
    for (const char* name : names) {
        char path[128];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                      translation->codePage, name);
        char* value = nullptr;
        if (!VerQueryValueA(data.data(), path, reinterpret_cast<void**>(&value), &length) ||
            value == nullptr) {
            std::printf("FAIL %s is missing\n", name);
            ok = false;
        } else if (std::strstr(name, "Version") != nullptr) {
            ok = Check(name, value, version) && ok;
        } else if (std::strcmp(name, "OriginalFilename") == 0) {
            ok = Check(name, value, packagedName) && ok;
        } else if (std::strcmp(name, "InternalName") == 0) {
            ok = Check(name, value, internalName) && ok;
        } else {
            ok = Check(name, value, value[0] != '\0' ? value : "(a text)") && ok;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: version_resource VERSION FILE NAME [FILE NAME]...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 2; i + 1 < argc; i += 2) {
        ok = CheckFile(argv[i], argv[i + 1], argv[1]) && ok;
    }
    return ok ? 0 : 1;
}
