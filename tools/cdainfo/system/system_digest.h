// The platform's hash library behind the disc layer's DigestServices: OpenSSL's libcrypto on
// Linux, BCrypt and CryptBinaryToStringA on Windows.
#pragma once

#include "disc/digest_services.h"

namespace cdainfo {

const cdafields::disc::DigestServices& PlatformDigest();

}  // namespace cdainfo
