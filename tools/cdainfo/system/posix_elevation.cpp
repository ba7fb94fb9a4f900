/*
 * Stands in where no way to elevate exists: both checks answer false, and a run fails with a fixed
 * reason.
 */
#include "system/system_elevation.h"

namespace cdainfo {

bool SystemCanElevate() {
    return false;
}

bool ProcessIsElevated() {
    return false;
}

std::wstring OwnCommandLine() {
    return std::wstring();
}

ElevatedRun RunElevated(const std::wstring& /*arguments*/, int& /*status*/, std::string& error) {
    error = "this system does not run programs elevated";
    return ElevatedRun::kFailed;
}

}  // namespace cdainfo
