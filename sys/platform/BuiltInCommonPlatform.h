#ifndef SYS_PLATFORM_BUILTINCOMMONPLATFORM_H
#define SYS_PLATFORM_BUILTINCOMMONPLATFORM_H

// The platform that serves until the program entry installs its own: a
// steady clock, real recursive locks, and no platform facilities (no
// networking, no system console, no other instances, nothing measured, no
// folder listing). A test that needs one real-looking service derives from
// it and replaces that service alone.

#include <mutex>

#include "sys/platform/CommonPlatform.h"

class zkBuiltInCommonPlatform : public zkCommonPlatform {
public:
    // Memory figures reported when nothing was measured.
    static constexpr int UNMEASURED_RAM_MB = 1024;
    static constexpr int CRITICAL_SECTION_COUNT = 4;

    int Milliseconds() override;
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

#endif
