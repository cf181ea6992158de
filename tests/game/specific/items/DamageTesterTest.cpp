// The damage tester: its header, its walk through the four ranges, what a
// hit counts, the ranges given up without hits, and the result line it
// prints when it goes, finished or not.

#include <gtest/gtest.h>

#include <string>

#include "game/gamesys/Event.h"
#include "game/specific/items/DamageTester.h"
#include "tests/game/MapLogicFixture.h"

namespace {

// Drives a damage tester by moving the game clock by hand and running the events that fall due,
// since its changes of range, its giving up and its own removal are queued events. The fixture
// spawns the tester with fixed offsets, and the tests strike it through Damage and read its
// counters or the text it printed. Spawning only queues the first reset, so a test has to service
// events once before hits count. Printed output gathers across steps, so tests clear it just
// before the step whose text they look for.
void At(int time) {
    gameLocal.time = time;
    zkEvent::ServiceEvents();
}

class DamageTesters : public MapLogicTest {
protected:
    // The damage definitions go in before the map starts; the tests later name them in their hits,
    // 10 points for the bullet and 7 for the blast.
    void SetUp() override {
        MapLogicTest::SetUp();
        decls.AddDefinitions("entityDef damage_bullet { \"damage\" \"10\" }\n"
                             "entityDef damage_blast { \"damage\" \"7\" }\n");
        StartTinyMap();
    }

    // The distances are offsets from the origin, not places in the world: with origin 100 0 0,
    // distance0 puts the tester at x 110 and distance1 at x 300. The tests compare against these
    // sums, so change both together.
    wqDamageTester* SpawnTester(Keys keys) {
        keys.push_back({"name", "tester"});
        keys.push_back({"origin", "100 0 0"});
        keys.push_back({"distance0", "10 0 0"});
        keys.push_back({"distance1", "200 0 0"});
        keys.push_back({"distance2", "500 0 0"});
        keys.push_back({"distance3", "1000 0 0"});
        keys.push_back({"mins", "-16 -16 0"});
        keys.push_back({"maxs", "16 16 64"});
        return SpawnClass<wqDamageTester>(keys);
    }

    static void Hit(wqDamageTester* tester, const char* def = "damage_bullet", float scale = 1.0f) {
        tester->Damage(nullptr, nullptr, zkVec3(1, 0, 0), def, scale, 0);
    }

    // Posting the removal with no delay and servicing at the unchanged time makes the tester go
    // now, without letting its test time run on.
    static void Remove(wqDamageTester* tester) {
        tester->PostEventMS(&EV_ImmediateRemove, 0);
        At(gameLocal.time);
    }
};

TEST_F(DamageTesters, TheHeaderNamesTheColumnsWithTwoTabsBeforeTheHits) {
    TestHost().common.Clear();
    SpawnTester({});
    EXPECT_NE(Output().find("\"Name\", \"Damage (Melee)\", \"Damage (Close)\", \"Damage (Medium)\", \"Damage (Far)\", "
                            "\t\t\"Hits (Melee)\", \"Hits (Close)\", \"Hits (Medium)\", \"Hits (Far)\"\n"),
              std::string::npos)
        << Output();
}

TEST_F(DamageTesters, ItWalksTheRangesMeasuringFromEachFirstHit) {
    wqDamageTester* tester = SpawnTester({{"testTime", "2"}, {"weaponName", "rifle"}});
    EXPECT_EQ(tester->GetPositionIndex(), -1);
    EXPECT_EQ(tester->GetPhysics()->GetContents(), CONTENTS_SOLID);
    EXPECT_TRUE(tester->entityFlags.takedamage);
    // This hit lands while the index is still -1, so it must neither be counted nor start the
    // clock of the melee range.
    Hit(tester);
    EXPECT_EQ(tester->GetHitCount(0), 0) << "no range is active before the first reset";
    const int start = gameLocal.time;
    At(start);
    EXPECT_EQ(tester->GetPositionIndex(), 0);
    EXPECT_EQ(tester->GetPhysics()->GetOrigin(), zkVec3(110, 0, 0));
    EXPECT_EQ(tester->health, wqDamageTester::UNHURT_HEALTH);
    At(start + 10000);
    EXPECT_EQ(tester->GetPositionIndex(), 0) << "the melee range waits for its first hit";
    const int firstHit = gameLocal.time;
    // The two seconds of testTime run from this hit, not from the reset ten seconds earlier; the
    // second hit at the same moment adds 10 + 7 = 17 and does not restart them.
    Hit(tester);
    Hit(tester, "damage_blast");
    EXPECT_EQ(tester->GetDamageTotal(0), 17);
    EXPECT_EQ(tester->GetHitCount(0), 2);
    EXPECT_EQ(tester->health, wqDamageTester::UNHURT_HEALTH) << "counted, never hurt";
    At(firstHit + 1999);
    EXPECT_EQ(tester->GetPositionIndex(), 0);
    At(firstHit + 2000);
    EXPECT_EQ(tester->GetPositionIndex(), 1);
    EXPECT_EQ(tester->GetPhysics()->GetOrigin(), zkVec3(300, 0, 0));
    EXPECT_TRUE(tester->IsWaitingForHit());
    // No hit at the close range: given up after the test time.
    At(firstHit + 3999);
    EXPECT_EQ(tester->GetPositionIndex(), 1);
    At(firstHit + 4000);
    EXPECT_EQ(tester->GetPositionIndex(), 2);
    // The medium range began at firstHit + 4000 and is hit at that same moment, so it ends two
    // seconds later, at mediumHit + 2000.
    Hit(tester);
    const int mediumHit = gameLocal.time;
    At(mediumHit + 2000);
    EXPECT_EQ(tester->GetPositionIndex(), 3);
    EXPECT_EQ(tester->GetDamageTotal(2), 10);
    // The slot number is read while the tester still exists, because the pointer must not be
    // followed once it has removed itself.
    const int number = tester->entityNumber;
    TestHost().common.Clear();
    for (int i = 0; i < 3; i++) {
        At(mediumHit + 4000);  // the give-up, its reset and the removal each post the next at once
    }
    EXPECT_EQ(gameLocal.entities[number], nullptr) << "after the far range it removes itself";
    // The line holds rates per second over the two second test: 17 / 2 = 8.5 and 10 / 2 = 5.0 for
    // damage, then 2 / 2 = 1.0 and 1 / 2 = 0.5 for hits. Ranges given up without a hit print 0.0.
    EXPECT_NE(Output().find("\nDAMAGE TEST RESULTS:\n\"rifle\", 8.5, 0.0, 5.0, 0.0, 1.0, 0.0, 0.5, 0.0\n\n"),
              std::string::npos)
        << Output();
}

TEST_F(DamageTesters, AShortTestTimeIsRaisedToOneSecond) {
    wqDamageTester* tester = SpawnTester({{"testTime", "0.5"}});
    EXPECT_FLOAT_EQ(tester->GetTestTime(), 1.0f);
    At(gameLocal.time);
    const int hit = gameLocal.time;
    Hit(tester);
    At(hit + 999);
    EXPECT_EQ(tester->GetPositionIndex(), 0);
    At(hit + 1000);
    EXPECT_EQ(tester->GetPositionIndex(), 1);
}

TEST_F(DamageTesters, ScaledDamageKeepsTheIntegerPartOfTheRunningSum) {
    wqDamageTester* tester = SpawnTester({});
    At(gameLocal.time);
    Hit(tester, "damage_bullet", 0.55f);
    EXPECT_EQ(tester->GetDamageTotal(0), 5) << "10 x 0.55 = 5.5";
    Hit(tester, "damage_bullet", 0.55f);
    EXPECT_EQ(tester->GetDamageTotal(0), 10) << "5.5 + 5 = 10.5";
    EXPECT_EQ(tester->GetHitCount(0), 2);
}

TEST_F(DamageTesters, AnUnknownDamageDefWarnsAndCountsNothing) {
    wqDamageTester* tester = SpawnTester({});
    At(gameLocal.time);
    // Clearing here drops the header printed at spawn, so the text found below comes from the hit.
    TestHost().common.Clear();
    Hit(tester, "damage_missing");
    EXPECT_NE(Output().find("wqDamageTester::Damage: Unknown damageDef 'damage_missing'"), std::string::npos)
        << Output();
    EXPECT_EQ(tester->GetDamageTotal(0), 0);
    EXPECT_EQ(tester->GetHitCount(0), 0);
}

// The rates divide by the full test time even though it has not passed: 20 points / 4 s = 5.0 and
// 2 hits / 4 s = 0.5. Without a weaponName the line starts with "None".
TEST_F(DamageTesters, ATesterRemovedEarlyStillPrintsAWholeLine) {
    wqDamageTester* tester = SpawnTester({{"testTime", "4"}});
    At(gameLocal.time);
    Hit(tester);
    Hit(tester);
    TestHost().common.Clear();
    Remove(tester);
    EXPECT_NE(Output().find("\"None\", 5.0, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0\n\n"), std::string::npos) << Output();
}

}  // namespace
