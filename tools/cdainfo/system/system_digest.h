// The platform's hash library behind the disc layer's DigestServices: OpenSSL's libcrypto on
// Linux, loaded at the first call (see needed_library.h); BCrypt and CryptBinaryToStringA on
// Windows.
#pragma once

#include <string>

#include "disc/digest_services.h"

namespace cdainfo {

// Null when the library cannot be loaded, with `error` one line naming what needs it and the
// package that holds it.
const cdafields::disc::DigestServices* PlatformDigest(std::string& error);

}  // namespace cdainfo
