/*
 * Checks what the platform layer reports about the machine (memory, drives, clock, user and
 * processor), and also local time text and the completion of language names. Conversions are
 * tested with fixed inputs, while most measured values are only held against limits or each other,
 * since they differ between machines. Sys_StartPlatform brings the parts together: it reads or
 * fills cvars such as sys_cpustring and prints its figures, so the tests look at the cvars and the
 * captured output afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "framework/CmdSystem.h"
#include "sys/PlatformCVars.h"
#include "sys/Sys.h"
#include "sys/info/SystemInfo.h"
#include "sys/process/Processor.h"
#include "tests/sys/SysFixture.h"

namespace {

class SystemInfoTest : public SysTest {};

TEST_F(SystemInfoTest, SystemRamRoundsToMultiplesOfSixteen) {
    EXPECT_EQ(Sys_RoundSystemRamMB(16383), 16384);
    // Rounds to the nearest multiple, with halves going up: 8199 is 7 above 8192 and falls back to
    // it, while 8200 is 8 above and becomes 8208.
    EXPECT_EQ(Sys_RoundSystemRamMB(8199), 8192);
    EXPECT_EQ(Sys_RoundSystemRamMB(8200), 8208);
    const int ram = Sys_SystemRamMB();
    EXPECT_GT(ram, 0);
    EXPECT_EQ(ram % 16, 0);
}

TEST_F(SystemInfoTest, FiguresFallBackWhenTheyCannotBeMeasured) {
    EXPECT_EQ(Sys_VideoRamMB(), 1024);
    // A path that cannot be measured gives the fixed figure 26, not a negative number or an error.
    EXPECT_EQ(Sys_DriveFreeSpaceMB("/no/such/volume/path"), 26);
    EXPECT_GE(Sys_DriveFreeSpaceMB("/"), 0);
    EXPECT_STRNE(Sys_CurrentUserName(), "");
}

TEST_F(SystemInfoTest, MemoryStatusIsConsistent) {
    sysMemoryStatus status{};
    Sys_QueryMemoryStatus(&status);
    EXPECT_GT(status.totalPhysicalMB, 0);
    EXPECT_LE(status.availablePhysicalMB, status.totalPhysicalMB);
    // This must also hold on a machine without swap space, so the page file figure has to include
    // physical memory.
    EXPECT_GE(status.totalPageFileMB, status.totalPhysicalMB);
    EXPECT_GE(status.memoryLoad, 0);
    EXPECT_LE(status.memoryLoad, 100);
    // Both figures must come from the same measurement, or the rounded values could differ.
    EXPECT_EQ(Sys_RoundSystemRamMB(status.totalPhysicalMB), Sys_SystemRamMB());
}

TEST_F(SystemInfoTest, PagesLockAndUnlock) {
    static char buffer[8192];
    // The range need not start or end on a page border; with pages of 4096 bytes, these 5000 bytes
    // touch at least two.
    EXPECT_TRUE(Sys_LockPages(buffer + 100, 5000));
    EXPECT_TRUE(Sys_UnlockPages(buffer + 100, 5000));
    EXPECT_FALSE(Sys_LockPages(buffer, 0));
}

TEST_F(SystemInfoTest, OnlyTheTrimRequestOfTheWorkingSetIsHonoured) {
    EXPECT_TRUE(Sys_SetWorkingSetSize(-1, -1));
    // A real size, here 192 MB to 1 GB, is refused; only the pair -1, -1 succeeds.
    EXPECT_FALSE(Sys_SetWorkingSetSize(192 << 20, 1 << 30));
}

TEST_F(SystemInfoTest, MillisecondsAdvanceWithTheRealClock) {
    const int before = Sys_Milliseconds();
    EXPECT_GE(before, 0);
    // 20 * 1000000 nanoseconds are 20 ms. The upper limit below is wide because a busy machine may
    // wake the test late.
    timespec pause{0, 20 * 1000000L};
    nanosleep(&pause, nullptr);
    const int elapsed = Sys_Milliseconds() - before;
    EXPECT_GE(elapsed, 20);
    EXPECT_LT(elapsed, 5000);
}

// The stamp of a local date and time, however the machine's time zone is set.
long long LocalStamp(int year, int month, int day, int hour, int minute) {
    tm local{};
    // A tm counts years from 1900 and months from 0, so July 2026 is stored as 126 and 6.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // -1 lets mktime find out whether summer time applies. With 0, a July time such as 14:05 would
    // come back as 15:05 in a zone that has summer time.
    local.tm_isdst = -1;
    return static_cast<long long>(mktime(&local));
}

TEST_F(SystemInfoTest, LocalTimeFollowsTheLanguage) {
    struct Case {
        const char* language;
        int hour;
        int minute;
        const char* text;
    };
    // English, in either case, puts the month first and uses a 12-hour clock, in which hour 0 is
    // 12:00am and hour 12 is 12:00pm. German puts the day first and keeps 24 hours, so 3 July
    // reads 03/07.
    const Case cases[] = {
        {"english", 14, 5, "07/03/2026\t02:05pm"},
        {"English", 0, 0, "07/03/2026\t12:00am"},
        {"english", 12, 0, "07/03/2026\t12:00pm"},
        {"english", 23, 59, "07/03/2026\t11:59pm"},
        {"english", 9, 30, "07/03/2026\t09:30am"},
        {"german", 14, 5, "03/07/2026\t14:05"},
        {"", 0, 0, "03/07/2026\t00:00"},
    };
    for (const Case& c : cases) {
        cvars->SetString("sys_lang", c.language);
        EXPECT_STREQ(Sys_FormatLocalTime(LocalStamp(2026, 7, 3, c.hour, c.minute)), c.text) << c.language;
    }
}

// --- processor ---

TEST_F(SystemInfoTest, ProcessorDescriptionListsVendorThenFeatures) {
    EXPECT_STREQ(Sys_DescribeProcessor(CPUID_INTEL), "Intel CPU");
    // With both vendor flags set, AMD wins. The features come in a fixed order, whatever order the
    // flags are written in: the first follows "with", the others follow "&".
    EXPECT_STREQ(Sys_DescribeProcessor(CPUID_AMD | CPUID_INTEL | CPUID_SSE2 | CPUID_MMX), "AMD CPU with MMX & SSE2");
    EXPECT_STREQ(Sys_DescribeProcessor(CPUID_UNSUPPORTED | CPUID_HTT), "unsupported CPU with HTT");
    EXPECT_STREQ(Sys_DescribeProcessor(CPUID_NONE), "generic CPU");
    EXPECT_STREQ(Sys_DescribeProcessor(CPUID_GENERIC | CPUID_3DNOW | CPUID_SSE | CPUID_SSE3),
                 "generic CPU with 3DNow! & SSE & SSE3");
}

TEST_F(SystemInfoTest, ProcessorWordsGiveTheirFlags) {
    EXPECT_EQ(Sys_ParseProcessorWords("sse2 htt"), CPUID_SSE2 | CPUID_HTT);
    EXPECT_EQ(Sys_ParseProcessorWords("AMD MMX 3dnow"), CPUID_AMD | CPUID_MMX | CPUID_3DNOW);
    // The words so far were all known, in either case, so no warning may have been printed; an
    // unknown word gives the generic flag and a warning.
    EXPECT_EQ(TestHost().common.Output(), "");
    EXPECT_EQ(Sys_ParseProcessorWords("quantum"), CPUID_GENERIC);
    EXPECT_EQ(TestHost().common.Output(), "WARNING: unknown sys_cpustring 'quantum'\n");
}

TEST_F(SystemInfoTest, PlatformStartForcesTheProcessorFromItsWords) {
    // Has to be set before the start, which reads the words and then takes the flags from them
    // instead of detecting the processor.
    cvars->SetString("sys_cpustring", "sse2 htt");
    Sys_StartPlatform();
    EXPECT_EQ(Sys_ProcessorFeatures(), CPUID_SSE2 | CPUID_HTT);
    const std::string output = TestHost().common.Output();
    // rfind with position 0 matches only at the very beginning, so this asks whether the output
    // starts with that line.
    EXPECT_EQ(output.rfind("forcing CPU type to sse2 htt\n", 0), 0u) << output;
    EXPECT_NE(output.find(" MB System Memory\n"), std::string::npos);
    EXPECT_NE(output.find("1024 MB Video Memory\n"), std::string::npos);
    EXPECT_STREQ(sys_cpustring.GetString(), "sse2 htt");
    EXPECT_STREQ(win_username.GetString(), Sys_CurrentUserName());
    EXPECT_EQ(std::string(sys_arch.GetString()).rfind("Linux ", 0), 0u);
}

TEST_F(SystemInfoTest, PlatformStartRegistersTheInputRestart) {
    Sys_StartPlatform();
    // Drops what the start printed, so the checks below see only the output of the command.
    TestHost().common.Clear();
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "in_restart");
    const std::string output = TestHost().common.Output();
    EXPECT_EQ(output.find("Unknown command"), std::string::npos) << output;
    EXPECT_NE(output.find("------- Input Initialization -------\n"), std::string::npos) << output;
}

TEST_F(SystemInfoTest, PlatformStartDetectsAnIntelProcessor) {
    Sys_StartPlatform();
    EXPECT_EQ(Sys_ProcessorFeatures(), CPUID_INTEL);
    // No words were set here, so the start itself writes the description of the processor into the
    // cvar.
    EXPECT_STREQ(sys_cpustring.GetString(), "Intel CPU");
    EXPECT_STREQ(Sys_ProcessorText(), "Intel CPU");
    const std::string output = TestHost().common.Output();
    EXPECT_NE(output.find(" MHz Intel CPU\n"), std::string::npos) << output;
}

TEST_F(SystemInfoTest, ProcessorClockIsCachedAndCounterMovesForward) {
    const double hz = Sys_ProcessorHz();
    EXPECT_GE(hz, 0.0);
    // Exact equality is right for a cached value; a second measurement would hardly give the same
    // double.
    EXPECT_EQ(Sys_ProcessorHz(), hz);
    const double first = Sys_HighResCounter();
    const double second = Sys_HighResCounter();
    EXPECT_GE(second, first);
    EXPECT_GT(first, 0.0);
}

}  // namespace

#include "sys/info/Languages.h"

namespace {

// The callback receives nothing but the text, so the results gather in this shared list, which a
// test must clear before each use.
std::vector<std::string> completions;

void CollectCompletion(const char* text) {
    completions.push_back(text);
}

TEST_F(SystemInfoTest, LanguageNamesCompleteAfterTheCommandsFirstWord) {
    completions.clear();
    // The typed "ger" does not narrow the list: all ten names come back, each behind the command's
    // first word.
    CompleteLanguageNames(zkCmdArgs("sys_lang ger", false), CollectCompletion);
    const std::vector<std::string> expected = {
        "sys_lang english", "sys_lang spanish", "sys_lang italian",  "sys_lang german", "sys_lang french",
        "sys_lang russian", "sys_lang polish",  "sys_lang korean",   "sys_lang japanese", "sys_lang chinese"};
    EXPECT_EQ(completions, expected);
    completions.clear();
    CompleteLanguageNames(zkCmdArgs("", false), CollectCompletion);
    // An ASSERT, because reading completions[0] from an empty list would be out of range.
    ASSERT_EQ(completions.size(), 10u);
    EXPECT_EQ(completions[0], " english");
}

}  // namespace
