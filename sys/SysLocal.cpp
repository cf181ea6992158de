/*
 * Implements the system services interface, mostly by handing each call unchanged to a platform
 * routine. The mouse event builders and the auxiliary display read do their own work instead,
 * writing their result through the caller's pointer. The engine reaches the single object through
 * sys.
 */
#include "sys/SysLocal.h"

#include "sys/events/SysEvent.h"
#include "sys/info/SystemInfo.h"
#include "sys/modules/Modules.h"
#include "sys/process/Process.h"
#include "sys/process/Processor.h"

zkSysLocal sysLocal;
zkSys* sys = &sysLocal;

void zkSysLocal::DebuggerPrintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // Variable arguments cannot be passed on as they are, so they travel as a va_list, which must
    // be ended before returning.
    Sys_DebuggerVPrintf(fmt, args);
    va_end(args);
}

void zkSysLocal::DebuggerVPrintf(const char* fmt, va_list args) {
    Sys_DebuggerVPrintf(fmt, args);
}

double zkSysLocal::GetHighResCounter() {
    return Sys_HighResCounter();
}

double zkSysLocal::GetProcessorHz() {
    return Sys_ProcessorHz();
}

int zkSysLocal::GetProcessorFeatures() {
    return Sys_ProcessorFeatures();
}

const char* zkSysLocal::GetProcessorName() {
    return Sys_ProcessorText();
}

bool zkSysLocal::LockMemory(void* address, int size) {
    return Sys_LockPages(address, size);
}

bool zkSysLocal::UnlockMemory(void* address, int size) {
    return Sys_UnlockPages(address, size);
}

void* zkSysLocal::DLL_Load(const char* path) {
    return Sys_DLL_Load(path);
}

void* zkSysLocal::DLL_GetProcAddress(void* module, const char* symbol) {
    return Sys_DLL_GetProcAddress(module, symbol);
}

void zkSysLocal::DLL_Unload(void* module) {
    Sys_DLL_Unload(module);
}

void zkSysLocal::DLL_BuildFileName(const char* baseName, char* out, int outSize) {
    Sys_DLL_BuildFileName(baseName, out, outSize);
}

zkSysEvent* zkSysLocal::MakeMouseButtonEvent(zkSysEvent* out, int button, bool down) {
    out->type = SE_KEY;
    // Buttons count from 1: button 1 gives key 187 and button 3 gives 189.
    out->value = MOUSE_BUTTON_KEY_BASE + button;
    out->value2 = down ? 1 : 0;
    out->dataLength = 0;
    out->data = nullptr;
    return out;
}

zkSysEvent* zkSysLocal::MakeMouseMoveEvent(zkSysEvent* out, int dx, int dy) {
    out->type = SE_MOUSE;
    out->value = dx;
    out->value2 = dy;
    out->dataLength = 0;
    out->data = nullptr;
    return out;
}

void zkSysLocal::OpenURL(const char* url, bool doExit) {
    Sys_OpenURL(url, doExit);
}

bool zkSysLocal::ReadAuxDisplayButtons(int* out) {
    // A caller that ignores the false result still finds no button pressed; a null pointer is
    // accepted.
    if (out != nullptr) {
        *out = 0;
    }
    return false;
}

int zkSysLocal::GetMilliseconds() {
    return Sys_Milliseconds();
}
