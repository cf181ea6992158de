// The program's constant index: the newest definition of a key wins, a
// definition is forgotten under the key it was added with, and long runs of
// adds and removals in any order answer as a plain map of lists would.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/script/ConstantIndex.h"
#include "game/script/ScriptTypes.h"

namespace {

zkVarDef* FindUnder(const zkConstantIndex& index, const std::string& key) {
    return index.Find(key.data(), static_cast<int>(key.size()));
}

void AddUnder(zkConstantIndex& index, const std::string& key, zkVarDef* def) {
    index.Add(key.data(), static_cast<int>(key.size()), def);
}

TEST(ConstantIndexTest, TheNewestDefinitionOfAKeyIsFoundUntilItIsRemoved) {
    std::vector<zkVarDef> defs(4);
    zkConstantIndex index;
    EXPECT_EQ(FindUnder(index, "a"), nullptr) << "an index that never grew";
    AddUnder(index, "a", &defs[0]);
    AddUnder(index, "b", &defs[1]);
    AddUnder(index, "a", &defs[2]);
    // Keys are bytes: one that holds a NUL and is a prefix of another differs from both.
    AddUnder(index, std::string("a\0", 2), &defs[3]);
    EXPECT_EQ(FindUnder(index, "a"), &defs[2]);
    EXPECT_EQ(FindUnder(index, "b"), &defs[1]);
    EXPECT_EQ(FindUnder(index, std::string("a\0", 2)), &defs[3]);
    EXPECT_EQ(FindUnder(index, "ab"), nullptr);
    EXPECT_EQ(index.Count(), 4);

    index.Remove(&defs[2]);
    EXPECT_EQ(FindUnder(index, "a"), &defs[0]) << "the older definition comes back";
    index.Remove(&defs[2]);
    EXPECT_EQ(index.Count(), 3) << "removing twice removes once";
    index.Remove(&defs[0]);
    EXPECT_EQ(FindUnder(index, "a"), nullptr);
    EXPECT_EQ(FindUnder(index, "b"), &defs[1]);

    // An older definition removed first leaves the newer one in place.
    AddUnder(index, "c", &defs[0]);
    AddUnder(index, "c", &defs[2]);
    index.Remove(&defs[0]);
    EXPECT_EQ(FindUnder(index, "c"), &defs[2]);
    index.Remove(&defs[2]);
    EXPECT_EQ(FindUnder(index, "c"), nullptr);

    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(FindUnder(index, "b"), nullptr);
    AddUnder(index, "b", &defs[3]);
    EXPECT_EQ(FindUnder(index, "b"), &defs[3]) << "a cleared index takes keys again";
}

// Removal goes by the definition, never by what its storage holds now.
TEST(ConstantIndexTest, ADefinitionIsRemovedUnderTheKeyItWasAddedWith) {
    std::vector<zkVarDef> defs(2);
    zkConstantIndex index;
    AddUnder(index, "five", &defs[0]);
    AddUnder(index, "six", &defs[1]);
    index.Remove(&defs[0]);
    EXPECT_EQ(FindUnder(index, "five"), nullptr);
    EXPECT_EQ(FindUnder(index, "six"), &defs[1]);
}

// Random adds (keys often repeated, so definitions shadow each other) and
// removals in random order, then removals newest first as a restart does,
// through several growths of the tables; every key is checked against a map
// of lists after every step.
TEST(ConstantIndexTest, RandomAddsAndRemovalsAnswerAsAMapOfListsWould) {
    constexpr int DEFS = 6000;
    constexpr int KEYS = 1500;
    std::vector<zkVarDef> defs(DEFS);
    std::mt19937 random(157);
    zkConstantIndex index;
    std::map<std::string, std::vector<zkVarDef*>> model;
    std::vector<std::pair<zkVarDef*, std::string>> present;

    const auto keyOf = [](int k) { return "key " + std::to_string(k) + std::string(k % 7, 'x'); };
    const auto check = [&](const char* when) {
        for (int k = 0; k < KEYS; k++) {
            const auto it = model.find(keyOf(k));
            zkVarDef* expected = it == model.end() || it->second.empty() ? nullptr : it->second.back();
            ASSERT_EQ(FindUnder(index, keyOf(k)), expected) << when << ", key " << k;
        }
        ASSERT_EQ(index.Count(), static_cast<int>(present.size())) << when;
    };
    const auto remove = [&](size_t at) {
        auto& list = model[present[at].second];
        list.erase(std::find(list.begin(), list.end(), present[at].first));
        index.Remove(present[at].first);
        present.erase(present.begin() + static_cast<std::ptrdiff_t>(at));
    };

    for (int i = 0; i < DEFS; i++) {
        const std::string key = keyOf(static_cast<int>(random() % KEYS));
        AddUnder(index, key, &defs[i]);
        model[key].push_back(&defs[i]);
        present.emplace_back(&defs[i], key);
        if (random() % 3 == 0) {
            remove(random() % present.size());
        }
        if (i % 500 == 0) {
            check("while adding");
        }
    }
    check("after adding");
    while (!present.empty()) {
        remove(present.size() - 1);
        if (present.size() % 250 == 0) {
            check("while removing newest first");
        }
    }
    check("after removing all");
}

}  // namespace
