#ifndef SYS_INFO_SYSTEMINFO_H
#define SYS_INFO_SYSTEMINFO_H

// The platform's clock and system facts: memory, video memory, free disk
// space, the user's name, page locking and the local time as text. None of
// them fails: each has a fallback value.

#include <cstdint>

// Milliseconds since the first call, wrapping after about 49.7 days. The
// first call is made on the main thread before any other thread starts.
int Sys_Milliseconds();

// The system memory figures, each MB value being bytes >> 20.
struct sysMemoryStatus {
    int32_t memoryLoad;                   // 0: percent of physical memory in use
    int32_t totalPhysicalMB;              // 4
    int32_t availablePhysicalMB;          // 8
    int32_t totalPageFileMB;              // 12: physical memory plus swap (the commit limit)
    int32_t availablePageFileMB;          // 16
    int32_t totalVirtualMB;               // 20: address space of the process
    int32_t availableVirtualMB;           // 24
    int32_t availableExtendedVirtualMB;   // 28: always 0 on this platform
};
static_assert(sizeof(sysMemoryStatus) == 32, "sysMemoryStatus is eight 32-bit integers");

void Sys_QueryMemoryStatus(sysMemoryStatus* out);
// Physical memory in MB rounded to a multiple of 16.
int Sys_SystemRamMB();
// The rounding of Sys_SystemRamMB: (MB + 8) with the low four bits cleared.
int Sys_RoundSystemRamMB(int64_t megabytes);
// Video memory cannot be measured without a graphics context here.
int Sys_VideoRamMB();
// Free space available to the caller on the volume of the path.
int Sys_DriveFreeSpaceMB(const char* path);

constexpr int SYS_VIDEO_RAM_FALLBACK_MB = 1024;
constexpr int SYS_DRIVE_FREE_SPACE_FALLBACK_MB = 26;

// The login name, or "player", in a process-wide buffer.
const char* Sys_CurrentUserName();

// Pin and unpin pages in physical memory; true on success.
bool Sys_LockPages(void* address, int size);
bool Sys_UnlockPages(void* address, int size);
// (-1, -1) gives the heap's free memory back to the system; this platform has
// no other working-set bounds, so any other request reports false.
bool Sys_SetWorkingSetSize(int minimumBytes, int maximumBytes);

// The local date and time of the stamp (seconds since 1970) as text, in the
// form of the language in "sys_lang", in a process-wide buffer that the next
// call overwrites.
const char* Sys_FormatLocalTime(long long timeStamp);

#endif
