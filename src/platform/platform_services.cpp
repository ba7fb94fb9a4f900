/*
 * Gathers this platform's file-head reader and profile lookup into one constant table.
 */
#include "platform/platform_services.h"

namespace cdafields {

const SystemServices kPlatformServices = {ReadFileHead, LookUpProfileStringByName};

}  // namespace cdafields
