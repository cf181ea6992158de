/*
 * Checks that a random pick among prefixed keys costs exactly one step of the random generator,
 * and none when no key matches. The last test pins the generator arithmetic that the pick relies
 * on.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "baselib/containers/Dict.h"
#include "baselib/math/Random.h"

TEST(DictPrefixPick, PicksAmongThePrefixedValuesWithOneDraw) {
    zkDict dict;
    dict.Set("snd_pain1", "a");
    dict.Set("other", "x");
    dict.Set("SND_pain2", "b");
    dict.Set("snd_pain3", "c");
    std::set<std::string> seen;
    zkRandom random(7);
    for (int i = 0; i < 60; i++) {
        // A twin generator with the same seed foretells the pick: its number modulo 3 indexes the
        // matches in insertion order.
        zkRandom expected(random.GetSeed());
        const char* values[3] = {"a", "b", "c"};
        const std::string pick = dict.CollectPrefixedValues("snd_PAIN", random, "none");
        EXPECT_EQ(pick, values[expected.RandomInt() % 3]);
        EXPECT_EQ(random.GetSeed(), expected.GetSeed());
        seen.insert(pick);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(DictPrefixPick, NoMatchGivesTheDefaultWithoutADraw) {
    zkDict dict;
    dict.Set("model", "m");
    zkRandom random(99);
    EXPECT_STREQ(dict.CollectPrefixedValues("snd_", random, "fallback"), "fallback");
    EXPECT_EQ(random.GetSeed(), 99);
}

TEST(DictPrefixPick, RandomFollowsItsFormula) {
    zkRandom random(1);
    EXPECT_EQ(random.RandomInt(), static_cast<int>((69069u * 1u + 1u) & 0x7fff));
    EXPECT_EQ(random.GetSeed(), 69070);
    zkRandom wraps(-1);
    wraps.RandomInt();
    // Multiplying by 0xffffffff is negating modulo 2^32, so seed -1 becomes -69069 + 1 = -69068.
    EXPECT_EQ(static_cast<uint32_t>(wraps.GetSeed()), 0xffffffffu * 69069u + 1u);
}
