// What kind of library a file is, from its first bytes, so that a plugin the loader refused
// for being built for another system or word size is said in words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cdainfo {

enum class Binary {
    Unknown,
    Elf32,    // a 32-bit Linux shared object
    Elf64,    // a 64-bit Linux shared object
    PeI386,   // a 32-bit Windows DLL
    PeAmd64,  // a 64-bit Windows DLL
    PeOther,  // a Windows DLL for another processor
};

// From the ELF identification, or the PE header the MZ header points to; Unknown when `head`
// is too short to say.
Binary ClassifyBinary(const std::vector<unsigned char>& head);

// The kind this cdainfo loads.
Binary ThisCdainfo();

// Why a plugin of kind `plugin` cannot be loaded by this cdainfo, and what to use instead; empty
// when the kinds match or the plugin's is Unknown.
std::string Mismatch(Binary plugin);

// How many bytes ClassifyBinary needs at most.
constexpr std::size_t kBinaryHeadSize = 1024;

}  // namespace cdainfo
