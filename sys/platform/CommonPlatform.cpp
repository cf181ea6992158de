/*
 * Keeps the pointer through which callers reach the platform; it starts at a static built-in
 * instance, so there is one to use before anything is installed.
 */
#include "sys/platform/CommonPlatform.h"

#include <chrono>

#include "sys/platform/BuiltInCommonPlatform.h"

namespace {

zkBuiltInCommonPlatform builtInPlatform;
zkCommonPlatform* installedPlatform = &builtInPlatform;

}  // namespace

int zkBuiltInCommonPlatform::Milliseconds() {
    // The first call sets the zero point, so it returns about 0.
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

zkCommonPlatform& CommonPlatform() {
    return *installedPlatform;
}

void SetCommonPlatform(zkCommonPlatform* platform) {
    installedPlatform = platform != nullptr ? platform : &builtInPlatform;
}
