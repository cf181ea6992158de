/*
 * Pins the behaviour of a string dictionary whose pairs share their texts through two
 * reference-counted pools, one that folds case for keys and one that is exact for values. Pairs
 * expose their pooled strings, so the tests compare pointers and user counts to tell sharing from
 * copying. Every test but the last runs in a fixture that compares pool sizes before and after,
 * which turns a text that was not released into a failure. Printed lines and warnings are read
 * back from the test host. The last test shuts the pools down and restarts them while dictionaries
 * are still alive.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/containers/Dict.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "tests/support/TestHost.h"

namespace {

// The deliverable's key pool, reached through a pair that points into it.
const zkStrPool& KeyPool() {
    // The probe is destroyed on return, so its own texts are released again and do not show in the
    // Num() the caller reads.
    zkDict probe;
    probe.Set("pool probe", "");
    return *probe.GetPair(0)->key->GetPool();
}

const zkStrPool& ValuePool() {
    zkDict probe;
    probe.Set("pool probe", "");
    return *probe.GetPair(0)->value->GetPool();
}

// The console handlers ignore their arguments, so any storage stands in for them.
const zkCmdArgs& NoArgs() {
    alignas(16) static unsigned char storage[64];
    return *reinterpret_cast<const zkCmdArgs*>(storage);
}

// Builds the closing line of the list commands. The count is padded to five columns, so 12 takes
// three leading spaces.
std::string CountLine(int count, const char* noun) {
    char line[64];
    std::snprintf(line, sizeof(line), "%5d %s", count, noun);
    return line;
}

// Every test leaves the pools as it found them: no pooled string outlives
// the pairs that used it.
class Dict : public testing::Test {
protected:
    void SetUp() override {
        // The baseline is measured, not assumed to be zero, because dictionaries outside the test
        // may hold texts of their own.
        keysBefore = KeyPool().Num();
        valuesBefore = ValuePool().Num();
    }
    void TearDown() override {
        // The dictionaries local to a test body are already destroyed when TearDown runs, so
        // whatever is left over here was never released.
        EXPECT_EQ(KeyPool().Num(), keysBefore);
        EXPECT_EQ(ValuePool().Num(), valuesBefore);
    }

    int keysBefore = 0;
    int valuesBefore = 0;
};

TEST_F(Dict, FirstSpellingOfAKeyWinsUntilReleased) {
    zkDict a;
    zkDict b;
    a.Set("Model", "a.lwo");
    b.Set("model", "b.lwo");
    EXPECT_STREQ(b.GetPair(0)->GetKey(), "Model");
    // Equal pointers mean one pool entry serves both spellings, which is why b reports the
    // spelling that a brought in.
    EXPECT_EQ(a.GetPair(0)->key, b.GetPair(0)->key);
    EXPECT_EQ(a.GetPair(0)->key->GetUsers(), 2);

    a.Clear();
    EXPECT_STREQ(b.GetPair(0)->GetKey(), "Model") << "still used by b";
    // This drops the last user, so the entry leaves the pool and the next dictionary is free to
    // file its own spelling.
    b.Delete("MODEL");

    zkDict c;
    c.Set("model", "c.lwo");
    EXPECT_STREQ(c.GetPair(0)->GetKey(), "model");
}

TEST_F(Dict, SettingTheSameValueKeepsItsCount) {
    zkDict d;
    d.Set("name", "player1");
    // The pooled string is remembered by address: setting an equal value must leave the pair on
    // the same entry, with the count neither raised nor dropped through zero.
    const zkPooledStr* value = d.GetPair(0)->value;
    d.Set("name", "player1");
    EXPECT_EQ(d.GetPair(0)->value, value);
    EXPECT_EQ(value->GetUsers(), 1);
    // The new value may be the text of the old one.
    d.Set("name", d.GetString("name"));
    // The pair was the only user of the text passed in. Releasing the old value before taking hold
    // of the new one would free the very characters being set.
    EXPECT_STREQ(d.GetString("name"), "player1");
    EXPECT_EQ(value->GetUsers(), 1);
    d.Set("name", "PLAYER1");
    EXPECT_STREQ(d.GetString("name"), "PLAYER1") << "a value differing only in case replaces the old one";
    d.Set("name", "player2");
    EXPECT_STREQ(d.GetString("name"), "player2");
    EXPECT_EQ(d.GetNumPairs(), 1);
}

TEST_F(Dict, ReplacingKeepsTheKeysSpelling) {
    zkDict d;
    d.Set("KEY", "1");
    d.Set("key", "2");
    ASSERT_EQ(d.GetNumPairs(), 1);
    EXPECT_STREQ(d.GetPair(0)->GetKey(), "KEY");
    EXPECT_STREQ(d.GetString("Key"), "2");
}

TEST_F(Dict, KeysFoldCaseValuesDoNot) {
    zkDict a;
    zkDict b;
    a.Set("On", "On");
    b.Set("on", "on");
    // "On" and "on" are one entry in the key pool but two in the value pool, so a value always
    // reads back in the case it was set with.
    EXPECT_EQ(a.GetPair(0)->key, b.GetPair(0)->key);
    EXPECT_NE(a.GetPair(0)->value, b.GetPair(0)->value);
    EXPECT_STREQ(b.GetString("ON"), "on");
}

TEST_F(Dict, NullOrEmptyKeys) {
    // Lookups warn about an empty key only in developer mode, so the flag must be on for the first
    // half of the test.
    TestHost().common.developer = true;
    zkDict d;
    d.Set("", "x");
    d.Set(nullptr, "x");
    EXPECT_EQ(d.GetNumPairs(), 0);
    EXPECT_TRUE(TestHost().common.warnings.empty()) << "Set ignores an empty key silently";

    EXPECT_EQ(d.FindKey(""), nullptr);
    EXPECT_EQ(d.FindKeyIndex(nullptr), -1);
    const std::vector<std::string> expected = {"zkDict::FindKey: empty key", "zkDict::FindKeyIndex: empty key"};
    // One warning per lookup, in call order. An exact match of the whole list also rules out extra
    // warnings.
    EXPECT_EQ(TestHost().common.warnings, expected);

    TestHost().common.developer = false;
    EXPECT_EQ(d.FindKey(""), nullptr);
    EXPECT_EQ(TestHost().common.warnings.size(), 2u) << "developer warnings need \"developer\"";
}

TEST_F(Dict, DeleteKeepsOrderAndIndex) {
    zkDict d;
    std::vector<std::string> keys;
    for (int i = 0; i < 40; i++) {
        keys.push_back("key" + std::to_string(i));
        d.Set(keys.back().c_str(), std::to_string(i).c_str());
    }
    // The victims cover the first, the last and two inner positions, and "KEY5" also shows that
    // deletion folds case.
    for (const char* gone : {"KEY5", "key17", "key0", "key39"}) {
        d.Delete(gone);
        EXPECT_EQ(d.FindKey(gone), nullptr);
    }
    d.Delete("not there");
    ASSERT_EQ(d.GetNumPairs(), 36);
    // Counts survivors only, which is where each remaining key must have moved. For example key18
    // has lost key0, key5 and key17 before it and now stands at 15.
    int position = 0;
    for (int i = 0; i < 40; i++) {
        if (i == 5 || i == 17 || i == 0 || i == 39) {
            continue;
        }
        EXPECT_STREQ(d.GetPair(position)->GetKey(), keys[i].c_str());
        EXPECT_EQ(d.FindKeyIndex(keys[i].c_str()), position) << keys[i];
        position++;
    }
    // With 36 pairs the valid positions are 0 to 35; one past either end gives null instead of
    // reading outside the list.
    EXPECT_EQ(d.GetPair(36), nullptr);
    EXPECT_EQ(d.GetPair(-1), nullptr);
}

TEST_F(Dict, MatchPrefixEnumeratesInOrder) {
    zkDict d;
    d.Set("a1", "x");
    d.Set("b", "y");
    d.Set("A2", "z");
    const zkDictPair* match = d.MatchPrefix("a");
    ASSERT_NE(match, nullptr);
    EXPECT_STREQ(match->GetKey(), "a1");
    // Passing the last match back resumes after it. "b" is skipped and "A2" still matches, as
    // prefixes fold case like keys do.
    match = d.MatchPrefix("a", match);
    ASSERT_NE(match, nullptr);
    EXPECT_STREQ(match->GetKey(), "A2");
    EXPECT_EQ(d.MatchPrefix("a", match), nullptr);
    EXPECT_STREQ(d.MatchPrefix("")->GetKey(), "a1") << "an empty prefix matches every key";
}

TEST_F(Dict, MatchPrefixWithAnUnknownPreviousMatchResumesAtOne) {
    zkDict d;
    d.Set("a1", "x");
    d.Set("a2", "y");
    // A copy has the contents of the pair at position 0 but another address, so it is no element
    // of d's own list.
    const zkDictPair stranger = *d.GetPair(0);
    zkDict other;
    other.Set("elsewhere", "x");
    EXPECT_STREQ(d.MatchPrefix("a", &stranger)->GetKey(), "a2");
    // Even a pair from another dictionary, whose key lacks the prefix, does not restart the
    // search: it goes on from position 1, so "a1" is passed over.
    EXPECT_STREQ(d.MatchPrefix("a", other.GetPair(0))->GetKey(), "a2");
}

// An entity may carry a great many keys of one prefix; enumerating them
// resumes from each match without searching the list for it again.
TEST_F(Dict, MatchPrefixEnumeratesManyMatchesInOnePass) {
    constexpr int COUNT = 200000;
    zkDict d;
    char key[32];
    for (int i = 0; i < COUNT; i++) {
        // Every fourth key gets the other prefix, so positions with remainder 3 must never be
        // returned: snd_0, snd_1, snd_2, other_3, snd_4.
        std::snprintf(key, sizeof(key), i % 4 == 3 ? "other_%d" : "snd_%d", i);
        d.Set(key, "v");
    }
    int seen = 0;
    int lastPosition = -1;
    // Finding each previous match by walking from the front would visit about 100000 pairs on
    // average for each of 150000 matches, some 15 billion steps in all.
    for (const zkDictPair* match = d.MatchPrefix("SND_"); match != nullptr; match = d.MatchPrefix("snd_", match)) {
        const int position = d.FindKeyIndex(match->GetKey());
        // Strictly rising positions rule out both repeated matches and a search that starts over,
        // which would otherwise loop without end.
        ASSERT_GT(position, lastPosition);
        ASSERT_NE(position % 4, 3) << match->GetKey();
        lastPosition = position;
        seen++;
    }
    EXPECT_EQ(seen, COUNT - COUNT / 4);
}

TEST_F(Dict, ScalarGetters) {
    zkDict d;
    d.Set("health", "100");
    d.Set("speed", "1.5");
    d.Set("flag", "0");
    EXPECT_STREQ(d.GetString("missing"), "");
    EXPECT_STREQ(d.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(d.GetInt("HEALTH"), 100);
    EXPECT_EQ(d.GetInt("missing"), 0);
    // Defaults are given as text and go through the same parsing as stored values.
    EXPECT_EQ(d.GetInt("missing", "7"), 7);
    EXPECT_FLOAT_EQ(d.GetFloat("speed"), 1.5f);
    EXPECT_FLOAT_EQ(d.GetFloat("missing", "2.25"), 2.25f);

    // Starts as true so that the stored "0" has to be written to it. The return value says whether
    // the key exists, while the output carries the parsed value.
    bool out = true;
    EXPECT_TRUE(d.GetBool("flag", "1", out));
    EXPECT_FALSE(out);
    EXPECT_FALSE(d.GetBool("missing", "1", out));
    EXPECT_TRUE(out) << "the default text decides for a missing key";
}

TEST_F(Dict, VectorAndMatrixGetters) {
    zkDict d;
    d.Set("origin", "1 2");
    d.Set("rotation", "2");
    d.Set("color", "0.5 0.25 x 9");

    // The nines make an untouched component visible. With no key and a null default text the
    // getter must still overwrite all three with zeros.
    zkVec3 v(9, 9, 9);
    EXPECT_FALSE(d.GetVector("missing", nullptr, v));
    EXPECT_EQ(v, zkVec3(0, 0, 0));
    EXPECT_TRUE(d.GetVector("origin", nullptr, v));
    // "1 2" fills x and y only; z is 0 from the getter's preset and not the 9 or older value the
    // caller had there.
    EXPECT_EQ(v, zkVec3(1, 2, 0)) << "components that do not parse keep the preset";
    EXPECT_FALSE(d.GetVector("missing", "4 5 6", v));
    EXPECT_EQ(v, zkVec3(4, 5, 6));

    zkVec2 v2(9, 9);
    EXPECT_TRUE(d.GetVec2("origin", nullptr, v2));
    EXPECT_EQ(v2, zkVec2(1, 2));

    zkVec4 v4(9, 9, 9, 9);
    EXPECT_TRUE(d.GetVec4("color", nullptr, v4));
    // The "x" ends the parse after two components, so the 9 behind it is never reached and w stays
    // 0.
    EXPECT_EQ(v4, zkVec4(0.5f, 0.25f, 0, 0)) << "parsing stops at the first bad component";

    zkMat3 m;
    EXPECT_TRUE(d.GetMatrix("rotation", nullptr, m));
    // For a matrix the preset is the identity, so the lone "2" replaces the first element and
    // leaves the other eight as they were.
    zkMat3 expected = mat3Identity;
    expected[0].x = 2;
    for (int row = 0; row < 3; row++) {
        EXPECT_EQ(m[row], expected[row]) << row;
    }
    EXPECT_FALSE(d.GetMatrix("missing", nullptr, m));
    for (int row = 0; row < 3; row++) {
        EXPECT_EQ(m[row], mat3Identity[row]) << row;
    }
}

TEST_F(Dict, CopiesShareThePooledStrings) {
    zkDict original;
    original.Set("classname", "light");
    original.Set("origin", "0 0 64");
    zkDict copy(original);
    zkDict assigned;
    // The target starts with a pair of its own, which the assignment must release. The fixture
    // would notice if its texts stayed in the pools.
    assigned.Set("stale", "gone");
    assigned = original;
    // Self-assignment must change nothing; clearing the target first would empty the source as
    // well.
    assigned = assigned;

    ASSERT_EQ(assigned.GetNumPairs(), 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(copy.GetPair(i)->key, original.GetPair(i)->key);
        EXPECT_EQ(assigned.GetPair(i)->value, original.GetPair(i)->value);
        // One pooled key is held by original, copy and assigned, hence 3 users.
        EXPECT_EQ(original.GetPair(i)->key->GetUsers(), 3);
    }
    EXPECT_EQ(assigned.FindKey("stale"), nullptr);
    EXPECT_STREQ(assigned.GetString("ORIGIN"), "0 0 64") << "the index came along";
    // Setting moves only this dictionary's pair to another pooled text. Writing into the shared
    // text instead would change the copies too.
    original.Set("origin", "1 1 1");
    EXPECT_STREQ(copy.GetString("origin"), "0 0 64");
}

TEST_F(Dict, SetDefaultsAddsOnlyMissingKeys) {
    zkDict defaults;
    defaults.Set("health", "100");
    defaults.Set("model", "default.lwo");
    zkDict d;
    d.Set("MODEL", "own.lwo");
    // "model" is already present as "MODEL", so only "health" is added, at position 1 behind the
    // existing pair.
    d.SetDefaults(&defaults);
    ASSERT_EQ(d.GetNumPairs(), 2);
    EXPECT_STREQ(d.GetString("model"), "own.lwo");
    EXPECT_STREQ(d.GetString("health"), "100");
    EXPECT_EQ(d.GetPair(1)->value, defaults.GetPair(0)->value);
    // The added pair shares the default's pooled text: one user in defaults, one in d.
    EXPECT_EQ(d.GetPair(1)->value->GetUsers(), 2);
}

TEST_F(Dict, TransferMovesPairsWithoutCounting) {
    zkDict source;
    source.Set("a", "1");
    source.Set("b", "2");
    zkDict target;
    target.Set("old", "x");
    const zkPooledStr* key = source.GetPair(0)->key;
    target.TransferKeyValues(source);
    EXPECT_EQ(source.GetNumPairs(), 0);
    EXPECT_EQ(source.FindKey("a"), nullptr);
    ASSERT_EQ(target.GetNumPairs(), 2);
    EXPECT_EQ(target.GetPair(0)->key, key);
    // Still one user: the pair changed owner without the count going up and down. Counting without
    // a matching release would leave the text in the pool for good.
    EXPECT_EQ(key->GetUsers(), 1);
    EXPECT_STREQ(target.GetString("B"), "2");
    EXPECT_EQ(target.FindKey("old"), nullptr);
    // A transfer onto itself has to be a no-op, because emptying the target before taking the
    // pairs would lose them.
    target.TransferKeyValues(target);
    EXPECT_EQ(target.GetNumPairs(), 2);
}

TEST_F(Dict, PrintListsPairsInOrder) {
    zkDict d;
    d.Set("b", "2");
    d.Set("a", "1");
    d.Print();
    const std::vector<std::string> expected = {"b = 2", "a = 1"};
    EXPECT_EQ(TestHost().common.lines, expected);
}

TEST_F(Dict, MemoryUsed) {
    zkDict d;
    // Nothing is allocated before the first pair is set.
    EXPECT_EQ(d.GetMemoryUsed(), 0);
    d.Set("a", "1");
    d.Set("a key of 25 characters...", "2");
    const int pairArray = 16 * static_cast<int>(sizeof(zkDictPair));
    // The key hash starts with 128 buckets and 16 chain entries, 144 ints or 576 bytes with 4-byte
    // ints.
    const int tables = (128 + 16) * static_cast<int>(sizeof(int));
    const int perPair = static_cast<int>(sizeof(zkDictPair) + 2 * sizeof(zkPooledStr));
    // Each pair is charged for two pooled strings even though those may be shared. The 32 extra
    // bytes come from the 25-character key; the one-character texts add nothing.
    EXPECT_EQ(d.GetMemoryUsed(), pairArray + tables + 2 * perPair + 32);
}

TEST_F(Dict, HashBucketsChangeOnlyWhileEmpty) {
    zkDict d;
    d.SetHashBuckets(64);
    d.Set("a", "1");
    const int pairArray = 16 * static_cast<int>(sizeof(zkDictPair));
    const int perPair = static_cast<int>(sizeof(zkDictPair) + 2 * sizeof(zkPooledStr));
    // The bucket count set while empty shows up here: 64 + 16 ints make 320 bytes in place of 576.
    EXPECT_EQ(d.GetMemoryUsed(), pairArray + (64 + 16) * 4 + perPair);
    // With a pair stored the request is ignored, so the size must stay the same and the key must
    // still be found.
    d.SetHashBuckets(1024);
    EXPECT_EQ(d.GetMemoryUsed(), pairArray + (64 + 16) * 4 + perPair);
    EXPECT_STREQ(d.GetString("a"), "1");
}

TEST_F(Dict, ShowDictMemory) {
    zkDict d;
    d.Set("model", "x");
    const zkStrPool& keys = *d.GetPair(0)->key->GetPool();
    const zkStrPool& values = *d.GetPair(0)->value->GetPool();
    zkDict::ShowMemory_f(NoArgs());
    char expectedKeys[64];
    char expectedValues[64];
    // The KB figure is cut by integer division, and the expected text must use the same division
    // to match at the edges.
    std::snprintf(expectedKeys, sizeof(expectedKeys), "%5d KB in %d keys", keys.GetMemoryUsed() / 1024, keys.Num());
    std::snprintf(expectedValues, sizeof(expectedValues), "%5d KB in %d values", values.GetMemoryUsed() / 1024,
                  values.Num());
    const std::vector<std::string> expected = {expectedKeys, expectedValues};
    EXPECT_EQ(TestHost().common.lines, expected);
    EXPECT_GE(keys.GetMemoryUsed(), 8 * 1024) << "the pool's 1024 + 1024 hash entries alone are 8 KB";
}

TEST_F(Dict, ListDictKeysAndValuesSortIgnoringCase) {
    zkDict a;
    a.Set("zeta", "Beta");
    a.Set("Alpha", "alpha");
    zkDict b;
    b.Set("mid", "Alpha");

    auto isSorted = [](const std::vector<std::string>& texts) {
        return std::is_sorted(texts.begin(), texts.end(), [](const std::string& x, const std::string& y) {
            return zkStr::CompareNoCase(x.c_str(), y.c_str()) < 0;
        });
    };

    zkDict::ListKeys_f(NoArgs());
    std::vector<std::string> lines = TestHost().common.lines;
    // The list covers the entire pool, including keys of dictionaries outside this test, so its
    // length comes from the pool. The extra line is the closing count.
    ASSERT_EQ(lines.size(), static_cast<size_t>(KeyPool().Num()) + 1);
    EXPECT_EQ(lines.back(), CountLine(KeyPool().Num(), "keys"));
    // The count line is not part of the sorted list and would upset the order check.
    lines.pop_back();
    EXPECT_TRUE(isSorted(lines));
    // A missing text gives lines.size(), so the last of the comparisons below, together with the
    // two before it, proves that all three keys are present. The lambda refers to lines itself and
    // therefore searches the value list once that is loaded.
    auto at = [&lines](const char* text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
    EXPECT_LT(at("Alpha"), at("mid"));
    EXPECT_LT(at("mid"), at("zeta"));
    EXPECT_LT(at("zeta"), static_cast<std::ptrdiff_t>(lines.size()));

    // Without clearing, the key lines would still precede the values.
    TestHost().common.Clear();
    zkDict::ListValues_f(NoArgs());
    lines = TestHost().common.lines;
    ASSERT_EQ(lines.size(), static_cast<size_t>(ValuePool().Num()) + 1);
    EXPECT_EQ(lines.back(), CountLine(ValuePool().Num(), "values"));
    lines.pop_back();
    EXPECT_TRUE(isSorted(lines));
    // "Alpha" and "alpha" are two values that sort as equals, in either order.
    EXPECT_LT(at("Alpha"), static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_LT(at("alpha"), static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_LT(at("alpha"), at("Beta"));
}

// Far more pairs than the 128 buckets a dictionary starts with, then
// deleted in random order: order, positions and lookups stay right while
// the key hash grows and shrinks again.
TEST_F(Dict, LargeDictionaryThroughRandomDeletes) {
    constexpr int COUNT = 3000;
    zkDict d;
    std::vector<std::string> keys;
    for (int i = 0; i < COUNT; i++) {
        keys.push_back("Key_" + std::to_string(i));
        d.Set(keys.back().c_str(), std::to_string(i).c_str());
    }
    std::vector<std::string> order = keys;
    // The fixed seed gives the same deletion order on every run, so a failure can be repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(99));
    // Compares the dictionary with a plain vector that went through the same changes. Reading by
    // position checks the order, and looking each key up in upper case checks that the hash still
    // leads to that position.
    auto expectInStep = [&d, &keys]() {
        ASSERT_EQ(d.GetNumPairs(), static_cast<int>(keys.size()));
        for (int p = 0; p < static_cast<int>(keys.size()); p++) {
            ASSERT_STREQ(d.GetPair(p)->GetKey(), keys[p].c_str());
            std::string lookup = keys[p];
            for (char& c : lookup) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));  // keys fold case
            }
            ASSERT_EQ(d.FindKeyIndex(lookup.c_str()), p) << keys[p];
        }
    };
    expectInStep();
    for (int n = 0; n < COUNT - 5; n++) {
        d.Delete(order[n].c_str());
        keys.erase(std::find(keys.begin(), keys.end(), order[n]));
        ASSERT_EQ(d.FindKey(order[n].c_str()), nullptr);
        // A full comparison visits every key, so it runs at every 500th deletion and then at each
        // of the last 44, where the dictionary is small and its hash has shrunk.
        if (n % 500 == 0 || n > COUNT - 50) {
            expectInStep();
        }
    }
    expectInStep();
    // Five pairs are left, so the new one must land at position 5: adding has to work after the
    // hash has shrunk.
    d.Set("late", "1");
    keys.push_back("late");
    expectInStep();
}

// Keys that differ only in a few digits, as a long list GUI writes them,
// spread over the buckets: a lookup compares a handful of keys, not the
// hundreds that a position-weighted sum of the bytes piles into one bucket.
// The key pool files the same texts and must spread them too.
TEST_F(Dict, KeysThatDifferOnlyInTheirDigitsSpreadOverTheBuckets) {
    constexpr int COUNT = 65536;
    constexpr int MOST_KEYS_PER_LOOKUP = 16;
    const char* const shapes[] = {"serverList_item_%d", "Player_Health%d", "ammo_%d", "%d"};
    for (const char* shape : shapes) {
        // Declared inside the loop so that the keys of one shape leave the pool before the next
        // shape is measured.
        zkDict d;
        char key[64];
        for (int i = 0; i < COUNT; i++) {
            std::snprintf(key, sizeof(key), shape, i);
            d.Set(key, "");
        }
        ASSERT_EQ(d.GetNumPairs(), COUNT);
        // An even spread would leave few keys per bucket; 16 is the bound for the dictionary's own
        // hash, and the next line holds the pool to the same.
        EXPECT_LE(d.LongestKeyChain(), MOST_KEYS_PER_LOOKUP) << shape;
        EXPECT_LE(KeyPool().LongestChain(), MOST_KEYS_PER_LOOKUP) << shape;
        std::snprintf(key, sizeof(key), shape, COUNT / 3);
        for (char& c : key) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // Keys were set in counting order, so number 21845 sits at position 21845, found here
        // through its upper-case spelling.
        EXPECT_EQ(d.FindKeyIndex(key), COUNT / 3) << key;
    }
}

TEST_F(Dict, ClearedLargeDictionaryCostsLikeANewOne) {
    zkDict d;
    for (int i = 0; i < 1000; i++) {
        d.Set(("key" + std::to_string(i)).c_str(), "v");
    }
    d.Clear();
    d.Set("a", "1");
    zkDict fresh;
    fresh.Set("a", "1");
    // Equal sizes mean that clearing gives back the pair array and hash grown for 1000 pairs and
    // returns to the starting sizes.
    EXPECT_EQ(d.GetMemoryUsed(), fresh.GetMemoryUsed());
    EXPECT_STREQ(d.GetString("A"), "1");
}

// The library shuts down while dictionaries still hold pairs (a global
// dictionary is destroyed only at exit): they keep reading their texts and
// free them when they let go, and the pools start again from nothing.
TEST(DictShutDown, DictionariesOutlivingThePoolsStaySafe) {
    {
        zkDict survivor;
        survivor.Set("Model", "crate");
        survivor.Set("origin", "1 2 3");
        zkDict copy(survivor);

        zkDict::ShutdownPools();
        // A null pool marks a text as detached: its characters remain readable, but no pool files
        // it any more.
        EXPECT_EQ(survivor.GetPair(0)->key->GetPool(), nullptr);
        EXPECT_STREQ(survivor.GetString("model"), "crate");
        // Case-insensitive lookup goes on working with the pools gone.
        EXPECT_EQ(survivor.FindKeyIndex("ORIGIN"), 1);

        survivor.Set("model", "barrel");  // "crate" keeps one user, in copy
        copy.Delete("model");             // and loses it here
        EXPECT_STREQ(copy.GetString("origin"), "1 2 3");
        zkDict::InitPools();

        zkDict later;
        // "Model" still lives in survivor as a detached text. The restarted pool does not know it,
        // so the lower-case spelling is filed as new.
        later.Set("model", "crate");
        EXPECT_STREQ(later.GetPair(0)->GetKey(), "model") << "the old spelling left the key pool";
        // Copying from detached pairs cannot simply share their strings, since those belong to no
        // pool; the texts are filed in the current pools instead.
        later = survivor;
        EXPECT_EQ(later.GetPair(0)->key->GetPool(), &KeyPool()) << "copies intern detached texts anew";
        EXPECT_STREQ(later.GetString("model"), "barrel");
        zkDict moved;
        // A transfer hands over the existing strings, so it needs no pool and works for detached
        // ones as they are.
        moved.TransferKeyValues(copy);
        EXPECT_STREQ(moved.GetString("origin"), "1 2 3") << "detached strings move freely";
    }
}

}  // namespace
