#ifndef SYS_SYSLOCAL_H
#define SYS_SYSLOCAL_H

// The engine's system services object. It keeps no state of its own: every
// operation forwards to the platform routines, and the placeholders return
// the fixed results the game module expects, so the module's optional paths
// (the auxiliary display, the FPU reports) stay off.

#include "sys/Sys.h"

class zkSysLocal : public zkSys {
public:
    void DebuggerPrintf(const char* fmt, ...) override __attribute__((format(printf, 2, 3)));
    void DebuggerVPrintf(const char* fmt, va_list args) override;
    double GetHighResCounter() override;
    double GetProcessorHz() override;
    int GetProcessorFeatures() override;
    const char* GetProcessorName() override;
    const char* GetFpuStateText() override { return ""; }
    bool QueryFpuStatus() override { return false; }
    void SetFlushToZero(bool) override {}
    void SetDenormalsAreZero(bool) override {}
    void SetFpuExceptions() override {}
    bool LockMemory(void* address, int size) override;
    bool UnlockMemory(void* address, int size) override;
    void ReservedVoid13() override {}
    const char* ReservedText14() override { return ""; }
    const char* ReservedText15() override { return ""; }
    void ReservedVoid16() override {}
    void* DLL_Load(const char* path) override;
    void* DLL_GetProcAddress(void* module, const char* symbol) override;
    void DLL_Unload(void* module) override;
    void DLL_BuildFileName(const char* baseName, char* out, int outSize) override;
    zkSysEvent* MakeMouseButtonEvent(zkSysEvent* out, int button, bool down) override;
    zkSysEvent* MakeMouseMoveEvent(zkSysEvent* out, int dx, int dy) override;
    void OpenURL(const char* url, bool doExit) override;
    // Running downloaded files is not supported.
    void LaunchProcess(const char*, bool) override {}
    bool ReservedBool25() override { return false; }
    void ReservedVoid26() override {}
    bool IsAuxDisplayPresent() override { return false; }
    void ResetAuxDisplay(int, int, int, int, int) override {}
    bool ReadAuxDisplayButtons(int* out) override;
    void ClearAuxDisplay() override {}
    void PresentAuxDisplay(int) override {}
    void ReservedVoid32() override {}
    void DrawAuxDisplayText(const char*, int, int, const void*) override {}
    void DrawAuxDisplayImage(int, int, int, const float*) override {}
    int GetMilliseconds() override;
};

// Key number of the first mouse button is this base plus 1.
constexpr int MOUSE_BUTTON_KEY_BASE = 186;

extern zkSysLocal sysLocal;
// The engine's system services object; the first pointer handed to the game module.
extern zkSys* sys;

#endif
