#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/containers/StrPool.h"

namespace {

TEST(StrPool, EqualTextsShareOneCountedString) {
    zkStrPool pool;
    const zkPooledStr* first = pool.Acquire("origin");
    const zkPooledStr* second = pool.Acquire("origin");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetUsers(), 2);
    EXPECT_EQ(first->GetPool(), &pool);
    EXPECT_EQ(pool.Num(), 1);

    pool.Release(first);
    EXPECT_EQ(second->GetUsers(), 1);
    EXPECT_EQ(pool.Num(), 1);
    pool.Release(second);
    EXPECT_EQ(pool.Num(), 0);
}

TEST(StrPool, CaseRule) {
    zkStrPool exact;
    EXPECT_TRUE(exact.IsCaseSensitive()) << "a new pool compares exactly";
    const zkPooledStr* upper = exact.Acquire("On");
    const zkPooledStr* lower = exact.Acquire("on");
    EXPECT_NE(upper, lower);

    zkStrPool folding;
    folding.SetCaseSensitive(false);
    const zkPooledStr* model = folding.Acquire("Model");
    EXPECT_EQ(folding.Acquire("MODEL"), model);
    EXPECT_STREQ(model->c_str(), "Model") << "the first spelling is kept";
    // Only ASCII letters fold: these two bytes are a letter pair in the case
    // tables but stay distinct texts.
    EXPECT_NE(folding.Acquire("\xC9"), folding.Acquire("\xE9"));

    folding.Release(model);
    folding.Release(model);
    EXPECT_STREQ(folding.Acquire("model")->c_str(), "model") << "once released, the next spelling enters";
    exact.Clear();
    folding.Clear();
}

TEST(StrPool, ReleaseRenumbersTheRemainingStrings) {
    zkStrPool pool;
    std::vector<const zkPooledStr*> strings;
    for (int i = 0; i < 60; i++) {
        strings.push_back(pool.Acquire(("text" + std::to_string(i)).c_str()));
    }
    // Release from the middle and both ends; every other string must still
    // be found through the hash after the positions above moved down.
    for (int index : {30, 0, 59, 17, 18}) {
        pool.Release(strings[index]);
        strings[index] = nullptr;
    }
    EXPECT_EQ(pool.Num(), 55);
    for (int i = 0; i < 60; i++) {
        if (strings[i] == nullptr) {
            continue;
        }
        EXPECT_EQ(pool.Acquire(("text" + std::to_string(i)).c_str()), strings[i]) << i;
        EXPECT_EQ(strings[i]->GetUsers(), 2);
    }
    const zkPooledStr* again = pool.Acquire("text30");
    EXPECT_EQ(again->GetUsers(), 1) << "a released text comes back as a new string";
    pool.Clear();
}

TEST(StrPool, ShareRaisesOwnStringsAndInternsForeignOnes) {
    zkStrPool ours;
    zkStrPool theirs;
    const zkPooledStr* own = ours.Acquire("name");
    EXPECT_EQ(ours.Share(own), own);
    EXPECT_EQ(own->GetUsers(), 2);

    const zkPooledStr* foreign = theirs.Acquire("target");
    const zkPooledStr* interned = ours.Share(foreign);
    EXPECT_NE(interned, foreign);
    EXPECT_EQ(interned->GetPool(), &ours);
    EXPECT_STREQ(interned->c_str(), "target");
    EXPECT_EQ(foreign->GetUsers(), 1) << "the foreign pool is not touched";

    // Releasing a string through a pool it does not belong to leaves both pools alone.
    ours.Release(foreign);
    EXPECT_EQ(foreign->GetUsers(), 1);
    EXPECT_EQ(ours.Num(), 2);
    ours.Clear();
    theirs.Clear();
}

TEST(StrPool, ClearFreesWhateverTheUsers) {
    zkStrPool pool;
    pool.Acquire("a");
    pool.Acquire("a");
    pool.Acquire("b");
    pool.Clear();
    EXPECT_EQ(pool.Num(), 0);
    EXPECT_EQ(pool.Acquire("a")->GetUsers(), 1);
    pool.Clear();
}

TEST(StrPool, MemoryUsed) {
    zkStrPool pool;
    const int objects = static_cast<int>(sizeof(zkList<zkPooledStr*>) + sizeof(zkHashIndex));
    EXPECT_EQ(pool.GetMemoryUsed(), objects) << "nothing allocated yet";

    pool.Acquire("short");                        // fits the 20-byte inline buffer
    pool.Acquire("a text of 25 characters..");    // needs a 32-byte heap block
    const int list = 16 * static_cast<int>(sizeof(zkPooledStr*));  // one growth step of 16
    const int hash = (zkStrPool::HASH_BUCKETS + zkStrPool::HASH_INDEX_SIZE) * static_cast<int>(sizeof(int));
    const int strings = 2 * static_cast<int>(sizeof(zkPooledStr)) + 32;
    EXPECT_EQ(pool.GetMemoryUsed(), objects + list + hash + strings);
    pool.Clear();
}

}  // namespace
