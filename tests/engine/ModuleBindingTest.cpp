/*
 * Binds real shared objects as game and effects modules and checks what the common object makes of
 * them. The test file system maps a candidate name to a path, the load goes through that path, and
 * fatal errors arrive as exceptions whose text is compared. The tests ask the dynamic loader
 * whether refused modules have left the process again. Tear-down unloads both modules while
 * zkLib::sys still points to the system set for the test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/common/CommonCVars.h"
#include "framework/common/EngineServices.h"
#include "framework/common/KFXManager.h"
#include "sys/SysLocal.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/EnginePaths.h"

namespace {

std::string FixturePath(const char* name) {
    return enginetest::FixtureModule(name);
}

// True while the module file is loaded in this process.
bool IsLoaded(const std::string& path) {
    // RTLD_NOLOAD never loads the file; it returns a handle only if the module is already
    // resident. That handle counts as a reference, so without the dlclose below the check itself
    // would keep the module loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

class ModuleBinding : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedSys = zkLib::sys;
        zkLib::sys = sys;
    }
    void TearDown() override {
        subject->UnloadGameModule();
        subject->UnloadKFXLibrary();
        zkLib::sys = savedSys;
        EngineTest::TearDown();
    }

    // The fatal error the binding ends in.
    std::string BindingFailure() {
        try {
            subject->LoadGameModule();
        } catch (const FatalErrorShown& shown) {
            return shown.text;
        }
        // Reached only if nothing was thrown; no expected error has this text, so an unexpected
        // success fails the comparison.
        return "bound";
    }

    zkTestFileSystem& files = TestHost().fileSystem;
    zkSys* savedSys = nullptr;
};

TEST_F(ModuleBinding, AGoodModuleGetsTheImportRecordAndIsInitialised) {
    files.dllPaths["game_x64"] = FixturePath("game_fixture_good");
    // The pending name doesn't choose the module: only game_x64 is looked up, and a good load
    // clears the name.
    com_nextGameModule.SetString("somethingElse");
    subject->LoadGameModule();

    ASSERT_NE(game, nullptr);
    EXPECT_NE(gameEdit, nullptr);
    EXPECT_EQ(files.locatedNames, std::vector<std::string>{"game_x64"});
    EXPECT_STREQ(com_activeGameModule.GetString(), "game");
    EXPECT_STREQ(com_nextGameModule.GetString(), "");
    EXPECT_TRUE(Printed("fixture import version 7"));
    EXPECT_TRUE(Printed("fixture game: Init"));

    // The order is that of the import record, since the fixture prints each pointer with its
    // index. The loop bound 13 must match this table.
    const void* expected[] = {zkLib::sys,      common,      cmdSystem,           cvarSystem,    zkLib::fileSystem,
                              networkSystem,   renderSystem, soundSystem,        renderModelManager, userInterfaceManager,
                              declManager,     AASFileManager, collisionModelManager};
    for (int i = 0; i < 13; i++) {
        ASSERT_NE(expected[i], nullptr) << i;
        char line[64];
        std::snprintf(line, sizeof(line), "fixture import %d %p", i, expected[i]);
        EXPECT_TRUE(Printed(line)) << line;
    }

    subject->UnloadGameModule();
    EXPECT_TRUE(Printed("fixture game: Shutdown"));
    EXPECT_EQ(game, nullptr);
    EXPECT_EQ(gameEdit, nullptr);
    EXPECT_STREQ(com_activeGameModule.GetString(), "");
    // Dropping the pointers isn't enough: the file itself must have left the process.
    EXPECT_FALSE(IsLoaded(FixturePath("game_fixture_good")));
}

TEST_F(ModuleBinding, TheSecondCandidateIsTriedWhenTheFirstIsMissing) {
    // game_x64 has no entry, so the search moves on to gamex64 and stops there; the third
    // candidate, game, is not looked up.
    files.dllPaths["gamex64"] = FixturePath("game_fixture_good");
    subject->LoadGameModule();
    EXPECT_NE(game, nullptr);
    EXPECT_EQ(files.locatedNames, (std::vector<std::string>{"game_x64", "gamex64"}));
}

TEST_F(ModuleBinding, AFailingLoadNamesTheCandidateThatGaveThePath) {
    // The path is found but can't be opened, so this ends in a load error and not in the error for
    // a module that wasn't found.
    files.dllPaths["gamex64"] = "/nonexistent/gamex64.so";
    EXPECT_EQ(BindingFailure(), "couldn't load game dynamic library 'gamex64'");
}

TEST_F(ModuleBinding, NoCandidateFoundListsEveryName) {
    EXPECT_EQ(BindingFailure(), "couldn't find game dynamic library for module 'game' (tried: game_x64, gamex64, game)");
}

TEST_F(ModuleBinding, AnotherVersionIsRefusedAndTheModuleUnloaded) {
    files.dllPaths["game_x64"] = FixturePath("game_fixture_version6");
    EXPECT_EQ(BindingFailure(), "wrong game DLL API version");
    EXPECT_EQ(game, nullptr);
    EXPECT_FALSE(IsLoaded(FixturePath("game_fixture_version6")));
}

TEST_F(ModuleBinding, AModuleWithoutAGameObjectIsRefusedAndUnloaded) {
    files.dllPaths["game_x64"] = FixturePath("game_fixture_nogame");
    EXPECT_EQ(BindingFailure(), "game DLL returned no game object");
    EXPECT_EQ(game, nullptr);
    EXPECT_EQ(gameEdit, nullptr);
    EXPECT_FALSE(IsLoaded(FixturePath("game_fixture_nogame")));
}

TEST_F(ModuleBinding, AModuleWithoutTheExportIsRefusedAndUnloaded) {
    files.dllPaths["game_x64"] = FixturePath("game_fixture_noexport");
    EXPECT_EQ(BindingFailure(), "couldn't find game DLL API");
    EXPECT_FALSE(IsLoaded(FixturePath("game_fixture_noexport")));
}

TEST_F(ModuleBinding, AnAbsentEffectsLibraryIsSilent) {
    subject->LoadKFXLibrary();
    EXPECT_EQ(effectsManager, &effectsManagerDisabled);
    EXPECT_EQ(hooks.console.find("WARNING"), std::string::npos);
    EXPECT_TRUE(platform.warningBoxes.empty());
}

TEST_F(ModuleBinding, AnEffectsLibraryOfAnotherVersionWarnsOncePerRun) {
    const std::string path = FixturePath("kfx_fixture_version3");
    files.dllPaths["libkfx-x9"] = path;
    // Both loads meet the same wrong version, but the console line and the warning box appear
    // once: the memory of the warning outlives the unload.
    subject->LoadKFXLibrary();
    subject->UnloadKFXLibrary();
    subject->LoadKFXLibrary();

    EXPECT_EQ(effectsManager, &effectsManagerDisabled);
    EXPECT_EQ(LinesStartingWith("^3WARNING: ^1KFX unavailable"),
              std::vector<std::string>{"^3WARNING: ^1KFX unavailable (KFX DLL API version mismatch). Corsk KFX "
                                       "effects will be disabled; Tolm 3 FX/particle decl effects remain available."});
    ASSERT_EQ(platform.warningBoxes.size(), 1u);
    EXPECT_EQ(platform.warningBoxes[0],
              "Vantrel Warning: Could not load KFX runtime library (libkfx-x9).\n\nReason: KFX DLL API version "
              "mismatch\n\nCorsk KFX effects will be disabled.\nTolm 3 FX/particle decl effects remain available.");
    EXPECT_FALSE(IsLoaded(path));
}

TEST_F(ModuleBinding, AFailingEffectsManagerIsReplacedWithoutAReasonGiven) {
    // A null reason is accepted and prints as "unknown reason". The report itself also leaves the
    // disabled manager in place.
    subject->ReportKFXUnavailable(nullptr);
    EXPECT_EQ(LinesStartingWith("^3WARNING: ^1KFX unavailable (unknown reason)").size(), 1u);
    EXPECT_EQ(effectsManager, &effectsManagerDisabled);
}

TEST(KFXManagerDisabled, DoesNothingAndKeepsItsItems) {
    xjKFXManagerDisabled manager;
    EXPECT_TRUE(manager.Init());
    EXPECT_FALSE(manager.PlayEffect(nullptr, 0.0f));
    EXPECT_EQ(manager.RenderEffect(nullptr, nullptr), nullptr);
    EXPECT_TRUE(manager.DefaultTrueQuery14());
    EXPECT_FALSE(manager.DefaultFalseQuery16());

    // The blocks come from plain operator new and the test doesn't delete them: they are handed
    // over to the manager.
    void* first = ::operator new(8);
    void* second = ::operator new(8);
    EXPECT_EQ(manager.AddToList(first), 0);
    EXPECT_EQ(manager.AddToList(second), 1);
    EXPECT_EQ(manager.GetFromList(1), second);
    EXPECT_EQ(manager.GetFromList(-1), nullptr);
    EXPECT_EQ(manager.GetFromList(2), nullptr);
    // A freed entry leaves a null slot, so index 1 still gives second. Indexes 5 and -1 lie
    // outside the two entries and change nothing.
    manager.FreeFromList(0);
    manager.FreeFromList(5);
    manager.FreeFromList(-1);
    EXPECT_EQ(manager.GetFromList(0), nullptr);
    EXPECT_EQ(manager.GetFromList(1), second);
    EXPECT_TRUE(manager.Shutdown());
    EXPECT_EQ(manager.GetFromList(1), nullptr);
}

}  // namespace
