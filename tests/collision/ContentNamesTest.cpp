#include <gtest/gtest.h>

#include "collision/CollisionModelManagerLocal.h"
#include "collision/ContentNames.h"

namespace {

struct ContentsCase {
    const char* text;
    int contents;
};

TEST(ContentNames, NamesBecomeBits) {
    const ContentsCase cases[] = {
        {"solid, water", 0x5},
        {"SOLID", 0x1},
        {"gameportal", 0x2000000},
        {"game_portal", 0x2000000},
        {"blockradiusdamage,ownertoowner", 0x1100000},
        {"solid,unknownname", 0x1},
        {"none", 0},
        {"", 0},
    };
    for (const ContentsCase& c : cases) {
        EXPECT_EQ(ContentsFromString(c.text), c.contents) << c.text;
    }
}

TEST(ContentNames, BitsBecomeNamesInTableOrder) {
    EXPECT_STREQ(collisionModelManagerLocal.ContentsToString(0x2000000 | 0x1), "solid,game_portal");
    EXPECT_STREQ(collisionModelManagerLocal.ContentsToString(0), "");
    EXPECT_STREQ(collisionModelManagerLocal.ContentsToString(0x100000), "block_radiusdamage");
}

TEST(ContentNames, AllBitsFitTheBuffer) {
    const char* text = collisionModelManagerLocal.ContentsToString(-1);
    EXPECT_EQ(ContentsFromString(text), 0x0FFFFFFF);
}

}  // namespace
