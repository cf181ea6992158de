/*
 * Checks the engine's system interface: the positions of its virtual methods, the fixed answers of
 * its placeholders, the events it builds for mouse input and the loading of shared modules. Most
 * calls go through the global sys pointer, and the last test compares some of them with the
 * platform functions behind it. The table order is tested by itself because a separately built
 * module calls a virtual method by its position, not by its name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "sys/events/SysEvent.h"
#include "sys/SysLocal.h"
#include "sys/info/SystemInfo.h"
#include "sys/process/Process.h"
#include "sys/process/Processor.h"
#include "tests/support/VtableIndex.h"
#include "tests/sys/SysFixture.h"

namespace {

class SysLocalTest : public SysTest {};

// The interface has no virtual destructor, so slot n is table entry n.
TEST_F(SysLocalTest, SlotsFollowTheDeclaredOrder) {
    // Inserting or moving a method shifts those after it, and a module built against the former
    // order would then call the wrong function.
    EXPECT_EQ(VtableIndex(&zkSys::DebuggerPrintf), 0);
    EXPECT_EQ(VtableIndex(&zkSys::DebuggerVPrintf), 1);
    EXPECT_EQ(VtableIndex(&zkSys::GetHighResCounter), 2);
    EXPECT_EQ(VtableIndex(&zkSys::GetProcessorHz), 3);
    EXPECT_EQ(VtableIndex(&zkSys::GetProcessorFeatures), 4);
    EXPECT_EQ(VtableIndex(&zkSys::GetProcessorName), 5);
    EXPECT_EQ(VtableIndex(&zkSys::GetFpuStateText), 6);
    EXPECT_EQ(VtableIndex(&zkSys::QueryFpuStatus), 7);
    EXPECT_EQ(VtableIndex(&zkSys::SetFlushToZero), 8);
    EXPECT_EQ(VtableIndex(&zkSys::SetDenormalsAreZero), 9);
    EXPECT_EQ(VtableIndex(&zkSys::SetFpuExceptions), 10);
    EXPECT_EQ(VtableIndex(&zkSys::LockMemory), 11);
    EXPECT_EQ(VtableIndex(&zkSys::UnlockMemory), 12);
    // The reserved methods hold their places in the table: without this one, DLL_Load would move
    // from 17 to 16.
    EXPECT_EQ(VtableIndex(&zkSys::ReservedVoid13), 13);
    EXPECT_EQ(VtableIndex(&zkSys::ReservedText14), 14);
    EXPECT_EQ(VtableIndex(&zkSys::ReservedText15), 15);
    EXPECT_EQ(VtableIndex(&zkSys::ReservedVoid16), 16);
    EXPECT_EQ(VtableIndex(&zkSys::DLL_Load), 17);
    EXPECT_EQ(VtableIndex(&zkSys::DLL_GetProcAddress), 18);
    EXPECT_EQ(VtableIndex(&zkSys::DLL_Unload), 19);
    EXPECT_EQ(VtableIndex(&zkSys::DLL_BuildFileName), 20);
    EXPECT_EQ(VtableIndex(&zkSys::MakeMouseButtonEvent), 21);
    EXPECT_EQ(VtableIndex(&zkSys::MakeMouseMoveEvent), 22);
    EXPECT_EQ(VtableIndex(&zkSys::OpenURL), 23);
    EXPECT_EQ(VtableIndex(&zkSys::LaunchProcess), 24);
    EXPECT_EQ(VtableIndex(&zkSys::ReservedBool25), 25);
    EXPECT_EQ(VtableIndex(&zkSys::ReservedVoid26), 26);
    EXPECT_EQ(VtableIndex(&zkSys::IsAuxDisplayPresent), 27);
    EXPECT_EQ(VtableIndex(&zkSys::ResetAuxDisplay), 28);
    EXPECT_EQ(VtableIndex(&zkSys::ReadAuxDisplayButtons), 29);
    EXPECT_EQ(VtableIndex(&zkSys::ClearAuxDisplay), 30);
    EXPECT_EQ(VtableIndex(&zkSys::PresentAuxDisplay), 31);
    EXPECT_EQ(VtableIndex(&zkSys::ReservedVoid32), 32);
    EXPECT_EQ(VtableIndex(&zkSys::DrawAuxDisplayText), 33);
    EXPECT_EQ(VtableIndex(&zkSys::DrawAuxDisplayImage), 34);
    EXPECT_EQ(VtableIndex(&zkSys::GetMilliseconds), 35);
}

TEST_F(SysLocalTest, PlaceholdersGiveTheFixedResults) {
    EXPECT_STREQ(sys->GetFpuStateText(), "");
    EXPECT_FALSE(sys->QueryFpuStatus());
    EXPECT_STREQ(sys->ReservedText14(), "");
    EXPECT_STREQ(sys->ReservedText15(), "");
    EXPECT_FALSE(sys->ReservedBool25());
    EXPECT_FALSE(sys->IsAuxDisplayPresent());
    // Starts at a value other than 0, so the check below proves that the call clears the output
    // even though it returns false.
    int buttons = 99;
    EXPECT_FALSE(sys->ReadAuxDisplayButtons(&buttons));
    EXPECT_EQ(buttons, 0);
    EXPECT_FALSE(sys->ReadAuxDisplayButtons(nullptr));
}

TEST_F(SysLocalTest, MouseEventsForGuis) {
    zkSysEvent event;
    // The fill pattern makes a field that was left unset visible: dataLength and data can only be
    // zero and null if the call writes them.
    std::memset(&event, 0x55, sizeof(event));
    EXPECT_EQ(sys->MakeMouseButtonEvent(&event, 2, true), &event);
    EXPECT_EQ(event.type, SE_KEY);
    // Button 2 gives 188 and button 1 gives 187, so the key code follows the button number; value2
    // carries the last argument as 1 or 0.
    EXPECT_EQ(event.value, 188);
    EXPECT_EQ(event.value2, 1);
    EXPECT_EQ(event.dataLength, 0);
    EXPECT_EQ(event.data, nullptr);
    sys->MakeMouseButtonEvent(&event, 1, false);
    EXPECT_EQ(event.value, 187);
    EXPECT_EQ(event.value2, 0);

    std::memset(&event, 0x55, sizeof(event));
    EXPECT_EQ(sys->MakeMouseMoveEvent(&event, -2000, -2000), &event);
    EXPECT_EQ(event.type, SE_MOUSE);
    // Negative movement passes through unchanged, without clamping.
    EXPECT_EQ(event.value, -2000);
    EXPECT_EQ(event.value2, -2000);
    EXPECT_EQ(event.dataLength, 0);
    EXPECT_EQ(event.data, nullptr);
}

TEST_F(SysLocalTest, ModuleFileNames) {
    struct Case {
        const char* base;
        const char* file;
    };
    // In this table, names that begin with "game_", "game-" or "libkfx-", in either case, get only
    // ".so". The others get "x64.so", even if they already end in x64: "gamex64" becomes
    // "gamex64x64.so".
    const Case cases[] = {
        {"game_x64", "game_x64.so"}, {"game-x64", "game-x64.so"},   {"GAME_foo", "GAME_foo.so"},
        {"libkfx-x9", "libkfx-x9.so"}, {"LIBKFX-X9", "LIBKFX-X9.so"}, {"gamex64", "gamex64x64.so"},
        {"game", "gamex64.so"},        {"renderer", "rendererx64.so"},
    };
    for (const Case& c : cases) {
        char out[64];
        sys->DLL_BuildFileName(c.base, out, sizeof(out));
        EXPECT_STREQ(out, c.file) << c.base;
    }
    // Eight bytes hold seven characters and the terminator, so the name is cut to "rendere" and
    // still ends properly.
    char small[8];
    sys->DLL_BuildFileName("renderer", small, sizeof(small));
    EXPECT_STREQ(small, "rendere");
}

TEST_F(SysLocalTest, ModuleLoadsFindsItsSymbolAndUnloads) {
    char fileName[64];
    // The "game_" prefix keeps the name free of the x64 suffix, so the test module's file has to
    // be called game_systest.so.
    sys->DLL_BuildFileName("game_systest", fileName, sizeof(fileName));
    const std::string path = std::string(SYS_TEST_MODULE_DIR) + "/" + fileName;
    void* module = sys->DLL_Load(path.c_str());
    ASSERT_NE(module, nullptr) << path;
    using AnswerFunction = int (*)(int);
    auto answer = reinterpret_cast<AnswerFunction>(sys->DLL_GetProcAddress(module, "SysTestModuleAnswer"));
    // An ASSERT, because calling a null address would crash the whole test program.
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(sys->DLL_GetProcAddress(module, "NoSuchEntryPoint"), nullptr);
    // After this call, answer may point to code that is no longer mapped and must not be called.
    sys->DLL_Unload(module);
}

TEST_F(SysLocalTest, MissingModulesAndNullHandlesFailQuietly) {
    EXPECT_EQ(sys->DLL_Load("/no/such/folder/game_x64.so"), nullptr);
    EXPECT_EQ(sys->DLL_GetProcAddress(nullptr, "GetGameAPI"), nullptr);
    sys->DLL_Unload(nullptr);
    // A failed load, a lookup on a null handle and an unload of null print nothing; the caller
    // learns of a failure from the null result alone.
    EXPECT_EQ(TestHost().common.Output(), "");
}

TEST_F(SysLocalTest, ClockAndProcessorForwardToThePlatform) {
    const int before = Sys_Milliseconds();
    const int now = sys->GetMilliseconds();
    EXPECT_GE(now, before);
    // The clock may tick between the two readings, so they need not be equal; the limit of one
    // second still shows that both count from the same start.
    EXPECT_LT(now - before, 1000);
    EXPECT_EQ(sys->GetProcessorHz(), Sys_ProcessorHz());
    EXPECT_STREQ(sys->GetProcessorName(), Sys_ProcessorText());
}

}  // namespace
