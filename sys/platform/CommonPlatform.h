#ifndef SYS_PLATFORM_COMMONPLATFORM_H
#define SYS_PLATFORM_COMMONPLATFORM_H

// What start-up, the frame, the async tic and the machine classification
// need from the platform layer, reached through this interface so that tests
// can stand in for the machine: the program entry installs one that forwards
// to the platform, tests install one with a clock they drive.
//
// Until something is installed a built-in one serves: a steady clock, real
// recursive locks, and no platform facilities (no networking, no system
// console, no other instances, nothing measured).

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkCommonPlatform {
public:
    virtual ~zkCommonPlatform() = default;

    // The millisecond clock of the async tic, the tic statistics and "freeze".
    virtual int Milliseconds() = 0;
    // The engine's numbered critical sections (recursive).
    virtual void EnterCriticalSection(int index) = 0;
    virtual void LeaveCriticalSection(int index) = 0;

    // Stops the async tic thread and waits for it to end; nothing when it
    // does not run. Shutdown calls it first, so no tic touches a service
    // while the services stop.
    virtual void StopAsyncThread() = 0;
    // Platform start-up: user name, system name, processor, memory report.
    virtual void StartPlatform() = 0;
    // Releases what platform start-up took; the last step of the shutdown's platform part.
    virtual void ShutdownPlatform() = 0;
    virtual void InitNetworking() = 0;
    virtual bool IsOtherInstanceRunning() = 0;
    // The lock file of the single-instance rule, for the refusal's message.
    virtual const char* InstanceLockPath() = 0;
    // Makes the OS file owner-only before it is written (creating it empty,
    // with its folders, when missing); false when that failed.
    virtual bool MakeOwnerOnlyFile(const char* osPath) = 0;

    // The system console window: level 0 hides it, 1 shows it.
    virtual void ShowConsole(int level, bool quitOnClose) = 0;
    virtual void SetMouseGrab(bool grab) = 0;
    // Lets the keyboard glue adjust its language-dependent key code.
    virtual void ApplyKeyboardLanguage() = 0;
    // A warning box for the user (never waits in a run without a user).
    virtual void ShowWarningBox(const char* caption, const char* text) = 0;

    // Machine facts for the quality classification.
    virtual double ProcessorHz() = 0;
    virtual int SystemRamMB() = 0;
    virtual int VideoRamMB() = 0;

    // Appends the names of the OS folder's entries with the extension ("/"
    // lists sub-folders); -1 when the folder cannot be read.
    virtual int ListDirectory(const char* directory, const char* extension, zkList<zkStr>& list) = 0;
};

// The installed platform; never null.
zkCommonPlatform& CommonPlatform();
// Null puts the built-in one back.
void SetCommonPlatform(zkCommonPlatform* platform);

// Holds a critical section for the scope.
class zkCriticalSectionScope {
public:
    explicit zkCriticalSectionScope(int index) : index(index) { CommonPlatform().EnterCriticalSection(index); }
    ~zkCriticalSectionScope() { CommonPlatform().LeaveCriticalSection(index); }
    zkCriticalSectionScope(const zkCriticalSectionScope&) = delete;
    zkCriticalSectionScope& operator=(const zkCriticalSectionScope&) = delete;

private:
    int index;
};

#endif
