#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <set>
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

// Texts that differ only in a few digits (list rows, numbered names) spread
// over the buckets under both rules, so a lookup compares a handful of them.
TEST(StrPool, TextsThatDifferOnlyInTheirDigitsSpreadOverTheBuckets) {
    constexpr int COUNT = 65536;
    for (const bool caseSensitive : {true, false}) {
        zkStrPool pool;
        pool.SetCaseSensitive(caseSensitive);
        char text[64];
        for (int i = 0; i < COUNT; i++) {
            std::snprintf(text, sizeof(text), "save %d\t%d:%02d", i, i % 24, i % 60);
            pool.Acquire(text);
        }
        ASSERT_EQ(pool.Num(), COUNT);
        EXPECT_LE(pool.LongestChain(), 16) << caseSensitive;
        pool.Clear();
    }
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

// Far more strings than the 1024 buckets the pool starts with, released in
// random order: every string left must still be found, and only once.
TEST(StrPool, LargePoolReleasedInAnyOrder) {
    constexpr int COUNT = 5000;
    zkStrPool pool;
    pool.SetCaseSensitive(false);
    std::vector<std::string> texts;
    std::vector<const zkPooledStr*> strings;
    for (int i = 0; i < COUNT; i++) {
        texts.push_back("Text " + std::to_string(i));
        strings.push_back(pool.Acquire(texts.back().c_str()));
    }
    std::vector<int> order(COUNT);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(77));
    std::vector<bool> released(COUNT, false);
    for (int n = 0; n < COUNT; n++) {
        pool.Release(strings[order[n]]);
        released[order[n]] = true;
        if (n % 1000 != 999 && n != 10) {
            continue;
        }
        ASSERT_EQ(pool.Num(), COUNT - n - 1);
        std::set<const zkPooledStr*> listed;
        for (int i = 0; i < pool.Num(); i++) {
            listed.insert(pool[i]);
        }
        ASSERT_EQ(static_cast<int>(listed.size()), pool.Num()) << "each string listed once";
        for (int i = 0; i < COUNT; i++) {
            if (released[i]) {
                continue;
            }
            ASSERT_TRUE(listed.count(strings[i])) << texts[i];
            const zkPooledStr* again = pool.Acquire(("TEXT " + std::to_string(i)).c_str());
            ASSERT_EQ(again, strings[i]) << texts[i];
            pool.Release(again);
        }
    }
    EXPECT_EQ(pool.Num(), 0);
}

TEST(StrPool, DetachLeavesStringsToTheirUsers) {
    zkStrPool pool;
    const zkPooledStr* twice = pool.Acquire("origin");
    pool.Acquire("origin");
    const zkPooledStr* once = pool.Acquire("model");
    pool.Detach();

    EXPECT_EQ(pool.Num(), 0);
    EXPECT_EQ(pool.GetMemoryUsed(), static_cast<int>(sizeof(zkList<zkPooledStr*>) + sizeof(zkHashIndex)))
        << "the pool holds nothing any more";
    EXPECT_STREQ(twice->c_str(), "origin") << "users still read their texts";
    EXPECT_EQ(twice->GetPool(), nullptr);
    EXPECT_EQ(twice->GetUsers(), 2);

    const zkPooledStr* fresh = pool.Acquire("origin");
    EXPECT_NE(fresh, twice) << "the pool starts again from nothing";
    EXPECT_EQ(pool.Share(twice), pool.Acquire("origin")) << "a detached string is interned anew";
    EXPECT_EQ(fresh->GetUsers(), 3);

    // Any pool may be asked: the last user frees a detached string.
    zkStrPool other;
    other.Release(twice);
    EXPECT_EQ(twice->GetUsers(), 1);
    pool.Release(twice);
    pool.Release(once);
    EXPECT_EQ(pool.Num(), 1) << "releasing detached strings leaves the pool alone";
    pool.Clear();
}

TEST(StrPool, DestroyedPoolLeavesStringsToTheirUsers) {
    const zkPooledStr* held;
    {
        zkStrPool pool;
        held = pool.Acquire("kept");
        pool.Release(pool.Acquire("dropped"));
    }
    EXPECT_STREQ(held->c_str(), "kept");
    EXPECT_EQ(held->GetPool(), nullptr);
    zkStrPool other;
    other.Release(held);  // frees it: the leak check of the test run would see it otherwise
    EXPECT_EQ(other.Num(), 0);
}

}  // namespace
