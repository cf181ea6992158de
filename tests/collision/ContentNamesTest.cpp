/*
 * Checks the conversion between comma-separated content names and bit masks in both directions,
 * then the console completion that offers the same names for cm_drawMask. Completion results
 * arrive through a callback that appends to a shared vector, so each run has to clear it first.
 */
#include <gtest/gtest.h>

#include "collision/CollisionModelManagerLocal.h"
#include "collision/ContentNames.h"

#include <string>
#include <vector>

#include "framework/CVar.h"
#include "tests/collision/CollisionFixture.h"

extern zkCVar cm_drawMask;

namespace {

struct ContentsCase {
    const char* text;
    int contents;
};

TEST(ContentNames, NamesBecomeBits) {
    // Case and the space after a comma do not matter, and an unknown name adds no bits while its
    // neighbours still count.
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

// Reading the text back shows that no name was cut off; the top four bits have no name and drop
// out.
TEST(ContentNames, AllBitsFitTheBuffer) {
    const char* text = collisionModelManagerLocal.ContentsToString(-1);
    EXPECT_EQ(ContentsFromString(text), 0x0FFFFFFF);
}

std::vector<std::string> completions;

void CollectCompletion(const char* text) {
    completions.emplace_back(text);
}

// The cvar system must run: a cvar reads its completion through its registration.
class ContentNameCompletion : public CollisionTest {};

TEST_F(ContentNameCompletion, DrawMaskCompletesEveryNameInTableOrder) {
    ASSERT_EQ(cm_drawMask.GetCompletion(), &CompleteContentNames);

    completions.clear();
    // The typed "so" does not filter: the whole table comes back, each name behind the command.
    zkCmdArgs args("cm_drawMask so", false);
    CompleteContentNames(args, CollectCompletion);
    ASSERT_EQ(completions.size(), size_t(NUM_CONTENT_NAMES));
    EXPECT_EQ(completions.front(), "cm_drawMask none");
    EXPECT_EQ(completions[1], "cm_drawMask solid");
    EXPECT_EQ(completions.back(), "cm_drawMask hunterclip");

    completions.clear();
    // Without arguments the command part is empty, which leaves the leading space.
    CompleteContentNames(zkCmdArgs(), CollectCompletion);
    ASSERT_EQ(completions.size(), size_t(NUM_CONTENT_NAMES));
    EXPECT_EQ(completions[2], " opaque");
}

}  // namespace
