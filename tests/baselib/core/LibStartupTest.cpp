#include <dlfcn.h>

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

TEST(LibStartup, ShutDownReleasesAndInitRestores) {
    zkLib::ShutDown();
    EXPECT_EQ(simdProcessor, nullptr);

    zkLib::Init();
    ASSERT_NE(simdProcessor, nullptr);
    EXPECT_STREQ(simdProcessor->GetName(), "generic code");
    zkDict d;
    d.Set("KEY", "1");
    d.Set("key", "2");
    EXPECT_EQ(d.GetNumPairs(), 1);
}

// In the module, before its own start-up, the key pool still compares
// exactly; its start-up makes it ignore case, independently of ours.
TEST(LibStartup, ModulePoolsFollowTheModulesOwnStartUp) {
    void* handle = dlopen(ISOLATION_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto getAPI = reinterpret_cast<GetIsolationAPI_t>(dlsym(handle, "GetGameAPI"));
    ASSERT_NE(getAPI, nullptr);
    isolationModuleAPI_t* api = getAPI(ISOLATION_MODULE_API_VERSION);
    api->SetCommon(&TestHost().common);
    const isolationDictProbes_t* module = api->dict;

    zkDict* first = module->NewDict();
    zkDict* second = module->NewDict();
    module->Set(first, "Name", "a");
    module->Set(second, "name", "b");
    EXPECT_STREQ(second->GetPair(0)->GetKey(), "name") << "case-sensitive before the module's Init";
    module->DeleteDict(first);
    module->DeleteDict(second);

    module->Init();
    first = module->NewDict();
    second = module->NewDict();
    module->Set(first, "Name", "a");
    module->Set(second, "name", "b");
    EXPECT_STREQ(second->GetPair(0)->GetKey(), "Name") << "case-insensitive after it";
    module->DeleteDict(first);
    module->DeleteDict(second);
    module->ShutDown();
    api->SetCommon(nullptr);
    dlclose(handle);
}

}  // namespace
