// Each deliverable owns its pair of string pools. The isolation module is
// built like the game module, with its own copy of the base library; these
// tests hand dictionaries across that boundary.

#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "baselib/containers/Dict.h"
#include "baselib/core/Lib.h"
#include "tests/baselib/module/IsolationModuleApi.h"
#include "tests/support/TestHost.h"

namespace {

// A dictionary made here interns its key into the pool of this binary's library copy, and the
// stored string leads back to that pool. The pointer is used after the probe is gone, so the pool
// has to outlive the dictionary.
const zkStrPool* OurKeyPool() {
    zkDict probe;
    probe.Set("pool probe", "");
    return probe.GetPair(0)->key->GetPool();
}

const zkStrPool* OurValuePool() {
    zkDict probe;
    probe.Set("pool probe", "");
    return probe.GetPair(0)->value->GetPool();
}

// Walks the pool and compares the exact spelling. Asking through a dictionary would ignore case
// and could not show which pool holds the text.
bool PoolHolds(const zkStrPool& pool, const char* text) {
    for (int i = 0; i < pool.Num(); i++) {
        if (std::string(pool[i]->c_str()) == text) {
            return true;
        }
    }
    return false;
}

// Loads the module for each test and drives it through its probe table, with `theirs` as a
// dictionary created on the module's side. The members start as null because TearDown also runs
// when an assertion has stopped SetUp halfway.
class DictIsolation : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW makes an unresolved function fail here instead of in the middle of a test.
        // RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded later.
        handle = dlopen(ISOLATION_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto getAPI = reinterpret_cast<GetIsolationAPI_t>(dlsym(handle, "GetGameAPI"));
        ASSERT_NE(getAPI, nullptr);
        isolationModuleAPI_t* api = getAPI(ISOLATION_MODULE_API_VERSION);
        ASSERT_NE(api, nullptr);
        // The host's common interface goes in before the module's library starts, and the
        // dictionary is created only after that. TearDown takes things down in the opposite order.
        api->SetCommon(&TestHost().common);
        module = api->library;
        module->Init();
        theirs = module->NewDict();
    }
    void TearDown() override {
        if (module != nullptr) {
            // The side that created the dictionary deletes it, while its library is still running.
            // The unload comes last, since no module function can be called after it.
            module->DeleteDict(theirs);
            module->ShutDown();
        }
        if (handle != nullptr) {
            dlclose(handle);
        }
    }

    void* handle = nullptr;
    const isolationLibraryProbes_t* module = nullptr;
    zkDict* theirs = nullptr;
};

TEST_F(DictIsolation, ModuleHasItsOwnPools) {
    EXPECT_NE(module->KeyPool(), OurKeyPool());
    EXPECT_NE(module->ValuePool(), OurValuePool());

    module->Set(theirs, "moduleOnlyKey", "moduleOnlyValue");
    EXPECT_EQ(theirs->GetPair(0)->key->GetPool(), module->KeyPool());
    // Finding the key in the module's pool first gives the negative checks below their meaning:
    // the text was interned, just not on our side.
    EXPECT_TRUE(PoolHolds(*module->KeyPool(), "moduleOnlyKey"));
    EXPECT_FALSE(PoolHolds(*OurKeyPool(), "moduleOnlyKey"));
    EXPECT_FALSE(PoolHolds(*OurValuePool(), "moduleOnlyValue"));
}

TEST_F(DictIsolation, FirstSpellingWinsPerDeliverable) {
    zkDict ours;
    // Keys match without regard to case, so a shared pool would already hold "Model" and lend that
    // spelling to the module's "model". `ours` stays alive to keep its spelling in use.
    ours.Set("Model", "a");
    module->Set(theirs, "model", "b");
    EXPECT_STREQ(theirs->GetPair(0)->GetKey(), "model") << "our spelling is not in the module's pool";
}

TEST_F(DictIsolation, AssigningFromTheModuleInternsIntoOurPools) {
    module->Set(theirs, "classname", "worldspawn");
    module->Set(theirs, "Message", "hello");
    // Kept so that the user count can be checked after all three ways of copying have run.
    const zkPooledStr* theirKey = theirs->GetPair(0)->key;

    zkDict assigned;
    assigned.Set("stale", "x");
    // The stale pair shows that assignment replaces the old contents instead of merging into them.
    assigned = *theirs;
    const zkDict copied(*theirs);
    zkDict completed;
    completed.Set("message", "own");
    // "message" matches the module's "Message" despite the case, so our value "own" stays and only
    // "classname" is added, which makes two pairs.
    completed.SetDefaults(theirs);

    // The casts give the list elements one type, which the loop needs to deduce its list.
    for (const zkDict* d : {static_cast<const zkDict*>(&assigned), &copied}) {
        ASSERT_EQ(d->GetNumPairs(), 2);
        EXPECT_STREQ(d->GetString("CLASSNAME"), "worldspawn");
        EXPECT_STREQ(d->GetString("message"), "hello");
        EXPECT_EQ(d->FindKey("stale"), nullptr);
    }
    ASSERT_EQ(completed.GetNumPairs(), 2);
    EXPECT_STREQ(completed.GetString("message"), "own");
    EXPECT_STREQ(completed.GetString("classname"), "worldspawn");
    for (const zkDict* d : {static_cast<const zkDict*>(&assigned), &copied, static_cast<const zkDict*>(&completed)}) {
        for (int i = 0; i < d->GetNumPairs(); i++) {
            EXPECT_EQ(d->GetPair(i)->key->GetPool(), OurKeyPool());
            EXPECT_EQ(d->GetPair(i)->value->GetPool(), OurValuePool());
        }
    }
    EXPECT_EQ(theirKey->GetUsers(), 1) << "the module's strings are not counted by our dictionaries";
    EXPECT_TRUE(PoolHolds(*OurKeyPool(), "classname"));
}

TEST_F(DictIsolation, AssigningAnEmptyModuleDictionary) {
    zkDict ours;
    ours.Set("stale", "x");
    ours = *theirs;
    EXPECT_EQ(ours.GetNumPairs(), 0);
    EXPECT_EQ(ours.FindKey("stale"), nullptr);
    // Adding a pair afterwards shows that the emptied dictionary is still usable.
    ours.Set("fresh", "1");
    EXPECT_STREQ(ours.GetString("fresh"), "1");
}

TEST_F(DictIsolation, ModuleInternsOurTextsIntoItsPools) {
    zkDict ours;
    ours.Set("name", "player");
    // The opposite direction: the module's code does the copying, so the new strings must land in
    // its pools even though the source is ours.
    module->Assign(theirs, &ours);
    zkDict* completed = module->NewDict();
    module->SetDefaults(completed, &ours);
    for (const zkDict* d : {theirs, completed}) {
        ASSERT_EQ(d->GetNumPairs(), 1);
        EXPECT_EQ(d->GetPair(0)->key->GetPool(), module->KeyPool());
        EXPECT_EQ(d->GetPair(0)->value->GetPool(), module->ValuePool());
        EXPECT_STREQ(d->GetPair(0)->GetValue(), "player");
    }
    // Still one user: the module made its own strings and did not add a reference to ours.
    EXPECT_EQ(ours.GetPair(0)->key->GetUsers(), 1);
    module->DeleteDict(completed);
}

TEST_F(DictIsolation, TransferAcrossTheBoundaryIsRefused) {
    module->Set(theirs, "spawnarg", "1");
    zkDict ours;
    ours.Set("kept", "1");
    try {
        // A transfer would hand over the pooled strings themselves instead of interning copies, so
        // the two sides must share their pools. The test host turns the fatal error into an
        // exception that can be caught here.
        ours.TransferKeyValues(*theirs);
        FAIL() << "no fatal error";
    } catch (const zkTestFatalError& e) {
        EXPECT_STREQ(e.what(), "zkDict::TransferKeyValues: can't transfer values across a DLL boundary");
    }
    // The refusal has to come before the target is cleared, or "kept" would be lost.
    EXPECT_STREQ(ours.GetString("kept"), "1") << "nothing moved";
    EXPECT_EQ(theirs->GetNumPairs(), 1);

    try {
        // Now the module's code does the transfer, so the check is exercised on its side too.
        module->Transfer(theirs, &ours);
        FAIL() << "no fatal error";
    } catch (const zkTestFatalError& e) {
        EXPECT_STREQ(e.what(), "zkDict::TransferKeyValues: can't transfer values across a DLL boundary");
    }
    EXPECT_EQ(ours.GetNumPairs(), 1);

    zkDict* empty = module->NewDict();
    // With no pairs there are no foreign strings to take over, so this call is accepted. It still
    // replaces the target's contents, which is why "kept" disappears.
    ours.TransferKeyValues(*empty);
    EXPECT_EQ(ours.GetNumPairs(), 0) << "an empty dictionary moves over from anywhere";
    ours.Set("again", "1");
    EXPECT_STREQ(ours.GetString("again"), "1");
    module->DeleteDict(empty);
}

}  // namespace
