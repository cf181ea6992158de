/*
 * Loads the isolation module as a shared object and checks that its copy of the base library
 * shares no state with the test program's copy. The fixture opens the module for each test and
 * fetches its function table through GetGameAPI. The tests then change or read something on one
 * side and look for an effect on the other.
 */
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <set>

#include <gtest/gtest.h>

#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"
#include "tests/baselib/module/IsolationModuleApi.h"
#include "tests/support/TestHost.h"

namespace {

class ModuleIsolation : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes an unresolved symbol fail here, where dlerror can name it, and RTLD_LOCAL
        // keeps the module's symbols from serving libraries loaded later.
        handle = dlopen(ISOLATION_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto getAPI = reinterpret_cast<GetIsolationAPI_t>(dlsym(handle, "GetGameAPI"));
        ASSERT_NE(getAPI, nullptr);
        api = getAPI(ISOLATION_MODULE_API_VERSION);
        ASSERT_NE(api, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the handle may still be null.
        if (handle != nullptr) {
            dlclose(handle);
        }
    }

    void* handle = nullptr;
    isolationModuleAPI_t* api = nullptr;
};

TEST_F(ModuleIsolation, ModuleHasItsOwnHostPointers) {
    ASSERT_NE(zkLib::common, nullptr);
    EXPECT_EQ(api->GetCommon(), nullptr) << "the module must not see the program's host pointers";

    api->SetCommon(&TestHost().common);
    EXPECT_EQ(api->GetCommon(), &TestHost().common);
    api->Print("from the module\n");
    EXPECT_EQ(TestHost().common.lines.back(), "from the module");

    api->SetCommon(nullptr);
    EXPECT_EQ(zkLib::common, &TestHost().common) << "clearing the module's pointer must not touch ours";
}

TEST_F(ModuleIsolation, ModuleHasItsOwnByteOrderTable) {
    EXPECT_NE(api->ByteOrderTable(), static_cast<const void*>(&zkLib::byteOrder));
}

TEST_F(ModuleIsolation, ModuleHasItsOwnFormatTempBuffers) {
    // Calls 0 to 7 must give eight different buffers. With one shared rotation the alternating
    // calls would leave each side only four.
    constexpr int BUFFER_COUNT = 8;
    std::set<const char*> ours;
    std::set<const char*> theirs;
    const char* firstOfOurs = FormatTemp("ours %d", 0);
    ours.insert(firstOfOurs);
    theirs.insert(api->FormatTempBuffer("theirs"));
    for (int i = 1; i < BUFFER_COUNT; i++) {
        // Interleaved: the module's calls must not move our rotation on.
        ours.insert(FormatTemp("ours %d", i));
        theirs.insert(api->FormatTempBuffer("theirs"));
    }
    EXPECT_EQ(ours.size(), static_cast<size_t>(BUFFER_COUNT));
    EXPECT_EQ(theirs.size(), static_cast<size_t>(BUFFER_COUNT));
    for (const char* buffer : theirs) {
        EXPECT_EQ(ours.count(buffer), 0u) << "the module formatted into one of our buffers";
        EXPECT_STREQ(buffer, "theirs");
    }
    // Has to come before the next check, whose FormatTemp call overwrites this buffer.
    EXPECT_STREQ(firstOfOurs, "ours 0");
    EXPECT_EQ(FormatTemp("ours again"), firstOfOurs) << "our ninth call comes back to our first buffer";
}

TEST_F(ModuleIsolation, ModuleExportsOnlyItsEntryPoint) {
    // The base library's symbols stay local to the module.
    EXPECT_EQ(dlsym(handle, "_ZN5zkLib6commonE"), nullptr);
    // These are the mangled names of zkLib::common and zkLib::Printf. The lookup of GetGameAPI
    // below shows that the handle itself can resolve symbols.
    EXPECT_EQ(dlsym(handle, "_ZN5zkLib6PrintfEPKcz"), nullptr);
    EXPECT_NE(dlsym(handle, "GetGameAPI"), nullptr);
}

TEST_F(ModuleIsolation, PrintWithoutHostDoesNothing) {
    ASSERT_EQ(api->GetCommon(), nullptr);
    const size_t before = TestHost().common.lines.size();
    api->Print("nobody hears this\n");
    EXPECT_EQ(TestHost().common.lines.size(), before);
}

}  // namespace
