// Each deliverable keeps its own list of static cvars: the game module's
// declarations never join the engine's list, and registering one list
// leaves the other alone.

#include <dlfcn.h>

#include "framework/CVar.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/framework/module/CVarModuleApi.h"

namespace {

// Loads the module as a shared library for each test, next to the program's own registered list.
class StaticCVarList : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // RTLD_NOW makes an unresolved symbol fail here and not in mid-test; RTLD_LOCAL keeps the
        // module's symbols out of the lookup for libraries loaded later.
        handle = dlopen(CVAR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto getAPI = reinterpret_cast<GetCVarModuleAPI_t>(dlsym(handle, "GetGameAPI"));
        ASSERT_NE(getAPI, nullptr);
        api = getAPI(CVAR_MODULE_API_VERSION);
        ASSERT_NE(api, nullptr);
    }
    void TearDown() override {
        // The cvar system shuts down before the library is closed, because cvar objects registered
        // from the module live in its memory.
        FrameworkTest::TearDown();
        // Null when loading failed: gtest still runs TearDown after a fatal failure in SetUp.
        if (handle != nullptr) {
            dlclose(handle);
        }
    }

    void* handle = nullptr;
    cvarModuleAPI_t* api = nullptr;
};

TEST_F(StaticCVarList, ModuleDeclarationsStayOnTheModulesList) {
    EXPECT_EQ(api->StaticListHead(), api->ModuleCVar()) << "the module's list holds its own cvar";
    EXPECT_EQ(zkCVar::staticVars, zkCVar::RegisteredMark()) << "the program's list is registered already";
    EXPECT_EQ(cvars->Find("module_setting"), nullptr) << "the program's registration did not see it";
}

TEST_F(StaticCVarList, RegisteringTheModulesListLeavesTheProgramsAlone) {
    api->RegisterStatics(cvars.get());
    EXPECT_EQ(api->StaticListHead(), zkCVar::RegisteredMark());
    zkCVar* record = cvars->Find("module_setting");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetInteger(), 7);
    EXPECT_EQ(api->ModuleCVar()->GetInteger(), 7) << "the module's object reads the engine's record";
    // The change is made in the engine's system and read back through the module's own object.
    cvars->SetString("module_setting", "9");
    EXPECT_EQ(api->ModuleCVar()->GetInteger(), 9);
    EXPECT_EQ(zkCVar::staticVars, zkCVar::RegisteredMark());
}

}  // namespace
