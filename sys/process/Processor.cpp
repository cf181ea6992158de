/*
 * Finds the processor clock, translates processor descriptions into flags and back, and reports
 * the machine at start-up. Sys_StartPlatform ties this together: a "sys_cpustring" other than
 * "detect" is parsed into flags, while "detect" takes the fixed vendor flag and writes its
 * description back into the cvar. The flags stay in processorFeatures, which holds CPUID_NONE
 * until start-up has run.
 */
#include "sys/process/Processor.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "baselib/parse/Lexer.h"
#include "baselib/text/Str.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "sys/PlatformCVars.h"
#include "sys/Sys.h"
#include "sys/info/SystemInfo.h"
#include "sys/process/Process.h"
#include "sys/sdl/InputEvents.h"

namespace {

constexpr double HZ_PER_MHZ = 1000000.0;
constexpr double HZ_PER_KHZ = 1000.0;
constexpr const char* DETECT_WORD = "detect";

// 0.0 means not known yet, so a failed reading is tried again on the next call.
double cachedProcessorHz = 0.0;
int processorFeatures = CPUID_NONE;

struct ProcessorWord {
    const char* word;
    int flag;
};

constexpr ProcessorWord PROCESSOR_WORDS[] = {
    {"generic", CPUID_GENERIC}, {"intel", CPUID_INTEL}, {"amd", CPUID_AMD},   {"mmx", CPUID_MMX},
    {"3dnow", CPUID_3DNOW},     {"sse", CPUID_SSE},     {"sse2", CPUID_SSE2}, {"sse3", CPUID_SSE3},
    {"htt", CPUID_HTT},
};

// The features in the order the description lists them.
constexpr ProcessorWord FEATURE_NAMES[] = {
    {"MMX", CPUID_MMX},   {"3DNow!", CPUID_3DNOW}, {"SSE", CPUID_SSE},
    {"SSE2", CPUID_SSE2}, {"SSE3", CPUID_SSE3},    {"HTT", CPUID_HTT},
};

// The first integer after "key" on a line of the file, or 0.
double ReadNumberAfter(const char* path, const char* key) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return 0.0;
    }
    char line[256];
    double value = 0.0;
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        // An empty key accepts the first line. The first accepted line ends the search, even when
        // it holds no number.
        if (key[0] != '\0' && std::strncmp(line, key, std::strlen(key)) != 0) {
            continue;
        }
        // The search begins at the start of the line, so a key must not contain digits itself.
        // Only the whole part is read: "cpu MHz : 2894.561" gives 2894.
        const char* number = std::strpbrk(line, "0123456789");
        if (number != nullptr) {
            long long whole = 0;
            std::sscanf(number, "%lld", &whole);
            value = static_cast<double>(whole);
        }
        break;
    }
    std::fclose(file);
    return value;
}

const char* SystemName() {
    static char name[256];
    utsname system{};
    // The fatal error never returns, so the name below is built from a filled structure.
    if (uname(&system) != 0) {
        Sys_ShowFatalError("Couldn't get OS info");
    }
    zkStr::snPrintf(name, sizeof(name), "%s %s", system.sysname, system.release);
    return name;
}

}  // namespace

double Sys_ProcessorHz() {
    if (cachedProcessorHz != 0.0) {
        return cachedProcessorHz;
    }
    const double maxKHz = ReadNumberAfter("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "");
    if (maxKHz > 0.0) {
        // The kernel states this figure in kHz: 3600000 becomes 3.6e9 Hz.
        cachedProcessorHz = maxKHz * HZ_PER_KHZ;
    } else {
        cachedProcessorHz = ReadNumberAfter("/proc/cpuinfo", "cpu MHz") * HZ_PER_MHZ;
    }
    return cachedProcessorHz;
}

double Sys_HighResCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // A double holds whole nanoseconds exactly up to 2^53, about 104 days on this clock; beyond
    // that the count moves in coarser steps.
    return static_cast<double>(now.tv_sec) * SYS_HIGHRES_COUNTER_HZ + static_cast<double>(now.tv_nsec);
}

int Sys_ProcessorVendorId() {
    return CPUID_INTEL;
}

const char* Sys_ProcessorText() {
    return sys_cpustring.GetString();
}

int Sys_ProcessorFeatures() {
    return processorFeatures;
}

int Sys_ParseProcessorWords(const char* text) {
    int flags = CPUID_NONE;
    // "3dnow" must stay one word, not a number followed by a name.
    zkLexer lexer(text, static_cast<int>(std::strlen(text)), "sys_cpustring",
                  LexFlag_NoErrors | LexFlag_NoWarnings | LexFlag_AllowNumberNames);
    zkToken token;
    while (lexer.ReadToken(&token)) {
        for (const ProcessorWord& known : PROCESSOR_WORDS) {
            // Whole tokens are compared and unknown ones skipped silently, so "amd sse foo" gives
            // CPUID_AMD | CPUID_SSE.
            if (zkStr::CompareNoCase(token.text.c_str(), known.word) == 0) {
                flags |= known.flag;
            }
        }
    }
    if (flags == CPUID_NONE) {
        zkLib::common->Printf("WARNING: unknown sys_cpustring '%s'\n", text);
        flags = CPUID_GENERIC;
    }
    return flags;
}

// The result points into a static string that the next call overwrites; copy it to keep it.
const char* Sys_DescribeProcessor(int flags) {
    static zkStr text;
    // The order decides when several vendor flags are set: AMD wins over Intel. CPUID_GENERIC
    // needs no test because it ends in the last branch.
    if (flags & CPUID_AMD) {
        text = "AMD CPU";
    } else if (flags & CPUID_INTEL) {
        text = "Intel CPU";
    } else if (flags & CPUID_UNSUPPORTED) {
        text = "unsupported CPU";
    } else {
        text = "generic CPU";
    }
    text += " with ";
    for (const ProcessorWord& feature : FEATURE_NAMES) {
        if (flags & feature.flag) {
            text += feature.word;
            text += " & ";
        }
    }
    // AMD with MMX and SSE has become "AMD CPU with MMX & SSE & " here and loses the last joiner.
    // Without features the text ends in " with ", which the second trim removes.
    text.TrimTrailingText(" & ");
    text.TrimTrailingText(" with ");
    return text.c_str();
}

namespace {

void InputRestart_f(const zkCmdArgs&) {
    Sys_StopInput();
    Sys_StartInput();
}

}  // namespace

void Sys_StartPlatform() {
    cmdSystem->AddCommand("in_restart", InputRestart_f, CMD_FL_SYSTEM, "restarts the input system");
    win_username.SetString(Sys_CurrentUserName());
    sys_arch.SetString(SystemName());

    // Both branches print the beginning of a line without a break; the description printed after
    // them completes it.
    if (zkStr::CompareNoCase(sys_cpustring.GetString(), DETECT_WORD) != 0) {
        zkLib::common->Printf("forcing CPU type to ");
        processorFeatures = Sys_ParseProcessorWords(sys_cpustring.GetString());
    } else {
        zkLib::common->Printf("%1.0f MHz ", Sys_ProcessorHz() / HZ_PER_MHZ);
        processorFeatures = Sys_ProcessorVendorId();
        sys_cpustring.SetString(Sys_DescribeProcessor(processorFeatures));
    }
    zkLib::common->Printf("%s\n", sys_cpustring.GetString());
    zkLib::common->Printf("%d MB System Memory\n", Sys_SystemRamMB());
    zkLib::common->Printf("%d MB Video Memory\n", Sys_VideoRamMB());
}
