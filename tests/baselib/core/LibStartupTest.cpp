#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "baselib/containers/Dict.h"
#include "baselib/core/Lib.h"
#include "baselib/math/Math.h"
#include "baselib/simd/SIMDProcessor.h"
#include "tests/baselib/module/IsolationModuleApi.h"
#include "tests/support/TestHost.h"

namespace {

// The test main started the library the way a host does.
TEST(LibStartup, EveryServiceIsReadyAfterInit) {
    ASSERT_NE(zkLib::byteOrder.LittleEndianInt32, nullptr);
    EXPECT_EQ(zkLib::byteOrder.BigEndianInt32(0x12345678), 0x78563412);
    ASSERT_NE(simdProcessor, nullptr);
    EXPECT_STREQ(simdProcessor->GetName(), "generic code");
    EXPECT_TRUE(zkMath::IsInitialized());

    zkDict first;
    zkDict second;
    first.Set("Name", "a");
    second.Set("name", "b");
    EXPECT_STREQ(second.GetPair(0)->GetKey(), "Name") << "the key pool ignores case";
}

// The module's copy of the library goes through a whole start-up and
// shut-down without touching ours.
class LibStartupInModule : public testing::Test {
protected:
    void SetUp() override {
        handle = dlopen(ISOLATION_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto getAPI = reinterpret_cast<GetIsolationAPI_t>(dlsym(handle, "GetGameAPI"));
        ASSERT_NE(getAPI, nullptr);
        api = getAPI(ISOLATION_MODULE_API_VERSION);
        ASSERT_NE(api, nullptr);
        api->SetCommon(&TestHost().common);
        module = api->library;
    }
    void TearDown() override {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }

    // Whether a second dictionary that sets 'name' sees the first one's 'Name'.
    bool KeysFoldCase() {
        zkDict* first = module->NewDict();
        zkDict* second = module->NewDict();
        module->Set(first, "Name", "a");
        module->Set(second, "name", "b");
        const bool folded = std::string(second->GetPair(0)->GetKey()) == "Name";
        module->DeleteDict(first);
        module->DeleteDict(second);
        return folded;
    }

    void* handle = nullptr;
    isolationModuleAPI_t* api = nullptr;
    const isolationLibraryProbes_t* module = nullptr;
};

TEST_F(LibStartupInModule, InitPreparesAndShutDownReleases) {
    EXPECT_EQ(module->SimdProcessor(), nullptr) << "no processor before start-up";
    EXPECT_FALSE(KeysFoldCase()) << "the key pool compares exactly before start-up";

    module->Init();
    ASSERT_NE(module->SimdProcessor(), nullptr);
    EXPECT_NE(module->SimdProcessor(), simdProcessor) << "the module has its own processor";
    EXPECT_STREQ(module->SimdProcessor()->GetName(), "generic code");
    EXPECT_TRUE(KeysFoldCase());

    zkDict* d = module->NewDict();
    module->Set(d, "key", "value");
    const zkStrPool* keys = module->KeyPool();
    EXPECT_EQ(keys->Num(), 1);
    module->DeleteDict(d);
    EXPECT_EQ(keys->Num(), 0);

    module->ShutDown();
    EXPECT_EQ(module->SimdProcessor(), nullptr);
    ASSERT_NE(simdProcessor, nullptr) << "ours is untouched";
    api->SetCommon(nullptr);
}

// A dictionary the module still holds at its library's shut-down, such as a
// global one destroyed at exit, is deleted afterwards without touching freed
// strings.
TEST_F(LibStartupInModule, DictionaryDeletedAfterShutDown) {
    module->Init();
    zkDict* d = module->NewDict();
    module->Set(d, "Name", "kept");
    module->ShutDown();
    EXPECT_EQ(module->KeyPool()->Num(), 0);
    EXPECT_EQ(module->ValuePool()->Num(), 0);
    EXPECT_STREQ(d->GetPair(0)->GetKey(), "Name");
    EXPECT_STREQ(d->GetPair(0)->GetValue(), "kept");
    module->DeleteDict(d);
    api->SetCommon(nullptr);
}

}  // namespace
