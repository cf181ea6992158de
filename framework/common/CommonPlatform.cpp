/*
 * Holds the single pointer through which engine code reaches the platform, with a built-in object
 * behind it until SetCommonPlatform installs another. The built-in one has a working clock and
 * working locks; its other methods do nothing or give fixed answers.
 */
#include "framework/common/CommonPlatform.h"

#include <chrono>
#include <mutex>

namespace {

constexpr int CRITICAL_SECTION_COUNT = 4;
// Memory figures reported when nothing was measured.
constexpr int UNMEASURED_RAM_MB = 1024;

class zkBuiltInCommonPlatform : public zkCommonPlatform {
public:
    int Milliseconds() override {
        // Set once, by whichever call comes first, so time counts from that call and not from
        // process start.
        static const auto start = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    // The index is not checked and must be 0 to 3. The mutexes are recursive: a thread may enter
    // again, but must leave as often as it entered.
    void EnterCriticalSection(int index) override { locks[index].lock(); }
    void LeaveCriticalSection(int index) override { locks[index].unlock(); }
    void StopAsyncThread() override {}
    void StartPlatform() override {}
    void ShutdownPlatform() override {}
    void InitNetworking() override {}
    bool IsOtherInstanceRunning() override { return false; }
    const char* InstanceLockPath() override { return ""; }
    // Without the platform the file system in use is not the OS's: there is
    // no OS file to protect.
    bool MakeOwnerOnlyFile(const char*) override { return true; }
    void ShowConsole(int, bool) override {}
    void SetMouseGrab(bool) override {}
    void ApplyKeyboardLanguage() override {}
    void ShowWarningBox(const char*, const char*) override {}
    double ProcessorHz() override { return 0.0; }
    int SystemRamMB() override { return UNMEASURED_RAM_MB; }
    int VideoRamMB() override { return UNMEASURED_RAM_MB; }
    int ListDirectory(const char*, const char*, zkList<zkStr>&) override { return -1; }

private:
    std::recursive_mutex locks[CRITICAL_SECTION_COUNT];
};

zkBuiltInCommonPlatform builtInPlatform;
zkCommonPlatform* installedPlatform = &builtInPlatform;

}  // namespace

zkCommonPlatform& CommonPlatform() {
    return *installedPlatform;
}

// Null brings back the built-in platform, which keeps CommonPlatform's dereference valid. The
// object is not owned here.
void SetCommonPlatform(zkCommonPlatform* platform) {
    installedPlatform = platform != nullptr ? platform : &builtInPlatform;
}
