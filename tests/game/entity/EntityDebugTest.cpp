// What an entity lists and draws of itself for debugging.

#include <gtest/gtest.h>

#include <string>

#include "game/entity/Entity.h"
#include "game/physics/Physics.h"
#include "tests/game/GameWorldFixture.h"

namespace {

class EntityDebugTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        ent = SpawnNamed("shown");
    }
    zkEntity* ent = nullptr;
};

TEST_F(EntityDebugTest, TheGeneralListingNamesTheEntityItsPhysicsAndItsFlags) {
    ent->health = 42;
    ent->entityFlags.takedamage = true;
    ent->entityFlags.hidden = true;
    ent->entityFlags.networkSync = true;  // not a listed flag
    zkDict info;
    // The second argument picks the listing: 1 is the general one, 2 is physics, and 3 has nothing
    // and leaves the dictionary empty.
    ent->GetDebugInfo(info, 1);
    EXPECT_STREQ(info.GetString("class"), ent->GetClassname());
    EXPECT_STREQ(info.GetString("name"), "shown");
    EXPECT_STREQ(info.GetString("bindMaster"), "none");
    EXPECT_STREQ(info.GetString("health"), "42");
    EXPECT_STREQ(info.GetString("physics"), ent->GetPhysics()->GetClassname());
    EXPECT_NE(info.FindKey("contents"), nullptr);
    EXPECT_STREQ(info.GetString("dormant"), "0");
    // Each flag that is set adds its name and a space, hence the space at the end. The order is
    // the listing's own, not the order in which the flags were set.
    EXPECT_STREQ(info.GetString("flags"), "takedamage hidden ");
    // An exact count, so a key added to the general listing has to be counted here as well.
    EXPECT_EQ(info.GetNumPairs(), 10);
    EXPECT_STREQ(info.GetPair(0)->GetKey(), "class") << "keys in listing order";

    zkDict none;
    ent->GetDebugInfo(none, 3);
    EXPECT_EQ(none.GetNumPairs(), 0);
}

TEST_F(EntityDebugTest, ThePhysicsListingGivesPlaceAndMotion) {
    ent->SetOrigin(zkVec3(1.0f, 2.5f, -3.0f));
    zkDict info;
    ent->GetDebugInfo(info, 2);
    EXPECT_STREQ(info.GetString("origin"), "1.00 2.50 -3.00");
    // Moving the entity by SetOrigin gives it no velocity.
    EXPECT_STREQ(info.GetString("speed"), "0.000000");
    EXPECT_NE(info.FindKey("mass"), nullptr);
    EXPECT_NE(info.FindKey("axis"), nullptr);
    EXPECT_NE(info.FindKey("gravity"), nullptr);
}

TEST_F(EntityDebugTest, WithoutALocalPlayerTheMassDrawingLeavesOutItsText) {
    ASSERT_EQ(gameLocal.GetLocalPlayer(), nullptr);
    // Drops whatever was drawn before, so the count covers DrawMassInfo alone.
    renderWorld.drawn.clear();
    ent->DrawMassInfo();
    ASSERT_EQ(renderWorld.drawn.size(), 4u) << "three axis arrows and the velocity";
    for (const std::string& drawn : renderWorld.drawn) {
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // entry begins with "arrow".
        EXPECT_EQ(drawn.rfind("arrow", 0), 0u) << drawn;
    }
}

}  // namespace
