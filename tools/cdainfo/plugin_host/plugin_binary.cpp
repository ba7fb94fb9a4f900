/*
 * Recognises a library by its leading bytes and words the refusal when it is not the kind this
 * build loads. ClassifyBinary tries ELF first, then follows the MZ header to the PE machine field;
 * ThisCdainfo answers from compile-time facts. Mismatch compares the two in an order that matters,
 * since its later returns rely on the cases ruled out before them.
 */
#include "plugin_host/plugin_binary.h"

#include <cstdint>

namespace cdainfo {

namespace {

// Builds the number from the highest byte down: bytes 64 86 give 0x86, then 0x8664. The caller
// must make sure that `at + count` lies within `bytes`; a count above 4 would not fit the result.
std::uint32_t Le(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// ELF: the magic, then the class byte (1 for 32-bit, 2 for 64-bit).
constexpr std::size_t kElfClass = 4;
// PE: "MZ", the offset of the "PE\0\0" header at 0x3C, the machine field just after it.
constexpr std::size_t kPeOffset = 0x3C;
constexpr std::uint32_t kMachineI386 = 0x14C;
constexpr std::uint32_t kMachineAmd64 = 0x8664;

bool IsWindows(Binary kind) {
    return kind == Binary::PeI386 || kind == Binary::PeAmd64 || kind == Binary::PeOther;
}

}  // namespace

Binary ClassifyBinary(const std::vector<unsigned char>& head) {
    const std::size_t size = head.size();
    if (size > kElfClass && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        return head[kElfClass] == 1   ? Binary::Elf32
               : head[kElfClass] == 2 ? Binary::Elf64
                                      : Binary::Unknown;
    }
    // The offset occupies bytes 0x3C to 0x3F, so 64 bytes must be there before it is read.
    if (size < kPeOffset + 4 || head[0] != 'M' || head[1] != 'Z') {
        return Binary::Unknown;
    }
    const std::size_t pe = Le(head, kPeOffset, 4);
    // Six bytes are needed from `pe`: four of signature, two of machine. Testing `pe > size` first
    // keeps `size - pe` from wrapping around. With 1024 bytes, an offset of 1018 passes and 1019
    // does not.
    if (pe > size || size - pe < 6 || head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 ||
        head[pe + 3] != 0) {
        return Binary::Unknown;
    }
    const std::uint32_t machine = Le(head, pe + 4, 2);
    return machine == kMachineI386    ? Binary::PeI386
           : machine == kMachineAmd64 ? Binary::PeAmd64
                                      : Binary::PeOther;
}

Binary ThisCdainfo() {
#if defined(_WIN64)
    // _WIN32 is defined on 64-bit Windows too, so _WIN64 must be tested first.
    return Binary::PeAmd64;
#elif defined(_WIN32)
    return Binary::PeI386;
#else
    return sizeof(void*) == 8 ? Binary::Elf64 : Binary::Elf32;
#endif
}

std::string Mismatch(Binary plugin) {
    const Binary self = ThisCdainfo();
    if (plugin == Binary::Unknown || plugin == self) {
        return std::string();
    }
    if (IsWindows(self) && !IsWindows(plugin)) {
        return "a Linux plugin, not a Windows DLL: use cdafields.wdx (32-bit) or "
               "cdafields.wdx64 (64-bit) from the Windows package";
    }
    if (!IsWindows(self) && IsWindows(plugin)) {
        return "a Windows DLL, not a Linux plugin: use cdafields.wdx from the Linux package";
    }
    // Both sides are Windows by now.
    if (plugin == Binary::PeOther) {
        return "a DLL for another processor than x86; this cdainfo loads x86 DLLs";
    }
    if (self == Binary::PeAmd64) {
        return "a 32-bit plugin; this cdainfo is 64-bit: use the 32-bit cdainfo.exe "
               "(cdainfo\\win32 in the package) or the 64-bit plugin (cdafields.wdx64)";
    }
    if (self == Binary::PeI386) {
        return "a 64-bit plugin; this cdainfo is 32-bit: use the 64-bit cdainfo.exe "
               "(cdainfo\\win64 in the package) or the 32-bit plugin (cdafields.wdx)";
    }
    // Only two differing ELF kinds remain, so this build's word size also tells the plugin's.
    return self == Binary::Elf64
               ? "a 32-bit plugin; this cdainfo is 64-bit and loads only 64-bit plugins"
               : "a 64-bit plugin; this cdainfo is 32-bit and loads only 32-bit plugins";
}

}  // namespace cdainfo
