/*
 * Answers queries about time, memory, disk space and the user through Linux and POSIX calls.
 * Memory sizes are computed in 64-bit bytes and only then reduced to megabytes. Page locking and
 * unlocking share one range calculation, so equal arguments cover equal pages. Text results live
 * in static buffers, so a caller that keeps one across calls must copy it.
 */
#include "sys/info/SystemInfo.h"

#include <malloc.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "baselib/core/Lib.h"
#include "baselib/core/SizeUnits.h"
#include "baselib/text/Str.h"
#include "framework/CVarSystem.h"

namespace {

constexpr int MEGABYTE_SHIFT = 20;
constexpr int TEXT_BUFFER_SIZE = 1024;
constexpr const char* DEFAULT_USER_NAME = "player";

int32_t ToMB(uint64_t bytes) {
    return static_cast<int32_t>(bytes >> MEGABYTE_SHIFT);
}

uint32_t MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(milliseconds);
}

// Pages are locked whole: widen the range to page boundaries.
bool PageRange(void* address, int size, void** start, size_t* length) {
    // An empty or negative size makes both page functions return false without a system call.
    if (size <= 0) {
        return false;
    }
    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The mask works because page sizes are powers of two. With 4096-byte pages, address 0x1234
    // and size 0x100 give start 0x1000 and length 0x334; the kernel itself extends the end to a
    // whole page.
    const uintptr_t first = reinterpret_cast<uintptr_t>(address) & ~(pageSize - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(address) + static_cast<uintptr_t>(size);
    *start = reinterpret_cast<void*>(first);
    *length = end - first;
    return true;
}

}  // namespace

int Sys_Milliseconds() {
    static uint32_t base = 0;
    // A separate flag is needed because 0 is also a possible clock reading.
    static bool baseTaken = false;
    if (!baseTaken) {
        base = MonotonicMilliseconds();
        baseTaken = true;
    }
    // Unsigned subtraction survives a wrap of the 32-bit reading: base 4294967290 and a reading of
    // 10 give 16. As an int the result turns negative after about 24.9 days.
    return static_cast<int>(MonotonicMilliseconds() - base);
}

void Sys_QueryMemoryStatus(sysMemoryStatus* out) {
    // Clearing first means a failed sysinfo call leaves zeros in every field.
    std::memset(out, 0, sizeof(*out));
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        return;
    }
    // The kernel reports memory in units of mem_unit bytes, so each count must be multiplied by
    // it.
    const uint64_t unit = info.mem_unit;
    const uint64_t totalPhysical = info.totalram * unit;
    const uint64_t freePhysical = (info.freeram + info.bufferram) * unit;
    constexpr uint64_t PERCENT = 100;
    // Buffers count as free here: 8 GB in total with 2 GB free or in buffers gives a load of 75.
    // The zero test guards the division.
    out->memoryLoad = totalPhysical == 0
                          ? 0
                          : static_cast<int32_t>((totalPhysical - freePhysical) * PERCENT / totalPhysical);
    out->totalPhysicalMB = ToMB(totalPhysical);
    out->availablePhysicalMB = ToMB(freePhysical);
    out->totalPageFileMB = ToMB(totalPhysical + info.totalswap * unit);
    out->availablePageFileMB = ToMB(freePhysical + info.freeswap * unit);

    rlimit addressSpace{};
    constexpr uint64_t USER_ADDRESS_SPACE = 1ull << 47;
    uint64_t virtualBytes = USER_ADDRESS_SPACE;
    // A process limit below the default address space replaces it; an unlimited or higher one
    // changes nothing.
    if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY &&
        addressSpace.rlim_cur < virtualBytes) {
        virtualBytes = addressSpace.rlim_cur;
    }
    out->totalVirtualMB = ToMB(virtualBytes);
    // Address space already in use is not subtracted.
    out->availableVirtualMB = out->totalVirtualMB;
}

int Sys_RoundSystemRamMB(int64_t megabytes) {
    constexpr int64_t ROUNDING = 8;
    constexpr int64_t LOW_BITS = 15;
    // Rounds to the nearest multiple of 16, ties upwards: 15990 gives 15984, 15992 gives 16000,
    // and anything below 8 gives 0.
    return static_cast<int>((megabytes + ROUNDING) & ~LOW_BITS);
}

int Sys_SystemRamMB() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        return 0;
    }
    return Sys_RoundSystemRamMB(static_cast<int64_t>(ToMB(static_cast<uint64_t>(info.totalram) * info.mem_unit)));
}

int Sys_VideoRamMB() {
    return SYS_VIDEO_RAM_FALLBACK_MB;
}

int Sys_DriveFreeSpaceMB(const char* path) {
    struct statvfs volume {};
    if (path == nullptr || statvfs(path, &volume) != 0) {
        return SYS_DRIVE_FREE_SPACE_FALLBACK_MB;
    }
    // Multiplying as doubles avoids integer overflow on huge volumes; the later cast drops the
    // fraction of a megabyte.
    const double freeBytes = static_cast<double>(volume.f_bavail) * static_cast<double>(volume.f_frsize);
    return static_cast<int>(freeBytes / BYTES_PER_MB);
}

const char* Sys_CurrentUserName() {
    static char buffer[TEXT_BUFFER_SIZE];
    buffer[0] = '\0';
    // This fails when the process has no login terminal; the effective user's database record is
    // tried next.
    if (getlogin_r(buffer, sizeof(buffer)) != 0) {
        buffer[0] = '\0';
        passwd entry{};
        passwd* found = nullptr;
        char scratch[TEXT_BUFFER_SIZE];
        if (getpwuid_r(geteuid(), &entry, scratch, sizeof(scratch), &found) == 0 && found != nullptr) {
            // The name points into scratch, so it is copied out before that buffer goes out of
            // scope.
            zkStr::Copynz(buffer, found->pw_name, sizeof(buffer));
        }
    }
    if (buffer[0] == '\0') {
        zkStr::Copynz(buffer, DEFAULT_USER_NAME, sizeof(buffer));
    }
    return buffer;
}

bool Sys_LockPages(void* address, int size) {
    void* start = nullptr;
    size_t length = 0;
    return PageRange(address, size, &start, &length) && mlock(start, length) == 0;
}

bool Sys_UnlockPages(void* address, int size) {
    void* start = nullptr;
    size_t length = 0;
    return PageRange(address, size, &start, &length) && munlock(start, length) == 0;
}

bool Sys_SetWorkingSetSize(int minimumBytes, int maximumBytes) {
    if (minimumBytes == -1 && maximumBytes == -1) {
        // Reports success whether or not the heap had memory to give back.
        malloc_trim(0);
        return true;
    }
    return false;
}

const char* Sys_FormatLocalTime(long long timeStamp) {
    static char buffer[TEXT_BUFFER_SIZE];
    const time_t seconds = static_cast<time_t>(timeStamp);
    tm local{};
    localtime_r(&seconds, &local);

    // The tm fields count years from 1900 and months from 0.
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    const char* language = zkLib::cvarSystem->GetString("sys_lang");
    if (zkStr::CompareNoCase(language, "english") == 0) {
        constexpr int NOON = 12;
        // Hour 0 becomes 12 am, 12 stays 12 pm and 15 becomes 3 pm.
        int hour12 = local.tm_hour;
        if (local.tm_hour == 0) {
            hour12 = NOON;
        } else if (local.tm_hour > NOON) {
            hour12 = local.tm_hour - NOON;
        }
        zkStr::snPrintf(buffer, sizeof(buffer), "%02d/%02d/%d\t%02d:%02d%s", month, local.tm_mday, year, hour12,
                        local.tm_min, local.tm_hour < NOON ? "am" : "pm");
    } else {
        // Other languages put the day first and use 24 hours: 5 March 2024, 15:07 starts
        // 05/03/2024 here but 03/05/2024 in English.
        zkStr::snPrintf(buffer, sizeof(buffer), "%02d/%02d/%d\t%02d:%02d", local.tm_mday, month, year,
                        local.tm_hour, local.tm_min);
    }
    return buffer;
}
