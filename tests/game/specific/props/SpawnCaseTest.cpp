// Monster spawn cases in the hall: the encased monster and the keys it gets,
// releasing and replacing monsters up to the limit, hidden monsters shown
// first, cases without animation, self-triggers with queued triggers, a
// monster definition that does not exist, and the saved counters.

#include <gtest/gtest.h>

#include <string>

#include "baselib/file/File_Memory.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/props/SpawnCase.h"
#include "tests/game/specific/props/MonsterPropsFixture.h"

// Spawns wqAISpawnCase props in the shared hall and steers them with triggers alone. Case merges a
// test's keys over the defaults and runs the pending events, so a test starts from a settled case.
// Trigger then delivers EV_Activate straight away, while Advance moves game time on so that an
// anim can end. A monster's bind master tells whether it is still held, and GetSpawnCount tells
// how many the case has made. The order matters: a monster has to be fetched before the trigger
// that may replace it, because GetMonster answers with the latest one.
extern const zkEventDef EV_Activate;

namespace {

// The walk anim of the case runs about a second; this waits it out.
constexpr int ANIM_WAIT_MS = 1200;

class SpawnCases : public monsterprops::MonsterProps {
protected:
    // Replaces a default when a test passes the same key and appends the key otherwise, so the
    // prop never gets a default key twice. For example {"def_monster", "no_such_monster"}
    // overwrites "test_monster", while "ent_health" matches none of the three defaults and is
    // added.
    wqAISpawnCase* Case(const char* name, const Keys& extra) {
        Keys keys = {{"def_monster", "test_monster"}, {"anim", "walk"}, {"anim_retrigger", "walk"}};
        for (const auto& pair : extra) {
            bool replaced = false;
            for (auto& key : keys) {
                if (key.first == pair.first) {
                    key.second = pair.second;
                    replaced = true;
                }
            }
            if (!replaced) {
                keys.push_back(pair);
            }
        }
        wqAISpawnCase* spawnCase = SpawnProp<wqAISpawnCase>(name, zkVec3(200, 200, 1), keys);
        // Runs the events posted during the spawn, because the tests look at the monster as soon
        // as this returns.
        zkEvent::ServiceEvents();
        return spawnCase;
    }

    void Trigger(wqAISpawnCase* spawnCase) {
        // The world acts as the activator, so no player is needed. The event argument is an entity
        // pointer, hence the cast.
        spawnCase->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(gameLocal.worldEntity));
    }
};

TEST_F(SpawnCases, TheFirstMonsterWaitsEncasedWithTheCasesKeys) {
    zkEntity* marker = SpawnTarget(zkVec3(-100, -100, 1));
    wqAISpawnCase* spawnCase = Case("cocoon", {{"ent_health", "50"},
                                               {"ENT_team", "3"},
                                               {"monster_offset", "16 0 0"},
                                               {"angle", "90"},
                                               {"target", marker->GetName()}});
    EXPECT_EQ(spawnCase->GetPhysics()->GetContents(), wqAISpawnCase::CASE_CONTENTS);
    // Spells out the bits on purpose: the check above would still pass if somebody changed the
    // constant itself.
    EXPECT_EQ(spawnCase->GetPhysics()->GetContents(), 0x8 | 0x20 | 0x40 | 0x200000 | 0x4000000);
    zkEntity* monster = spawnCase->GetMonster();
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(spawnCase->GetSpawnCount(), 1);
    EXPECT_EQ(monster->GetBindMaster(), spawnCase);
    // An "ent_" key reaches the monster without its prefix, so "ent_health" on the case becomes
    // "health" on the monster.
    EXPECT_STREQ(monster->spawnArgs.GetString("health"), "50");
    EXPECT_STREQ(monster->spawnArgs.GetString("team"), "3") << "the prefix is matched ignoring case";
    // The key alone is not enough; the live health must have been set from it too.
    EXPECT_EQ(monster->health, 50);
    EXPECT_STREQ(monster->spawnArgs.GetString("encased"), "1");
    EXPECT_STREQ(monster->spawnArgs.GetString("encased_idle"), "encased_idle");
    EXPECT_STREQ(monster->spawnArgs.GetString("encased_exit"), "encased_exit");
    EXPECT_STREQ(monster->spawnArgs.GetString("encased_exit_offset"), "0 0 0");
    // The offset runs along the case's own first axis, turned to +y.
    zkVec3 origin;
    monster->spawnArgs.GetVector("origin", "0 0 0", origin);
    // With "angle" 90 the case's first axis points to +y, so the offset 16 0 0 becomes 0 16 0 in
    // the world. An offset added without the turn would be some 22 units off.
    EXPECT_NEAR((origin - (spawnCase->GetPhysics()->GetOrigin() + zkVec3(0, 16, 0))).Length(), 0.0f, 0.02f);
    // The case's own "target" ends up in the monster's target list, already resolved to the marker
    // entity.
    ASSERT_EQ(monster->targets.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(monster->targets[0]), marker);
}

TEST_F(SpawnCases, TheLimitCountsEveryMonsterEverMade) {
    // No "max_monsters" is given, so this also pins the limit of 1 that applies when the key is
    // left out.
    wqAISpawnCase* single = Case("single", {});
    zkEntity* first = single->GetMonster();
    ASSERT_NE(first, nullptr);
    // Each round opens and closes the case once, six triggers in all, and none of them may add a
    // second monster.
    for (int round = 0; round < 3; round++) {
        Trigger(single);
        Advance(ANIM_WAIT_MS);
        Trigger(single);
        Advance(ANIM_WAIT_MS);
    }
    EXPECT_EQ(first->GetBindMaster(), nullptr) << "released";
    EXPECT_EQ(single->GetSpawnCount(), 1) << "\"max_monsters\" 1 releases one ever";
    EXPECT_EQ(single->GetMonster(), first);

    // A limit of -1 means no limit.
    wqAISpawnCase* endless = Case("endless", {{"max_monsters", "-1"}});
    EXPECT_EQ(endless->GetSpawnCount(), 1);
    for (int round = 1; round <= 3; round++) {
        // Taken before the trigger, since the closing later in the round puts a new monster in its
        // place.
        zkEntity* waiting = endless->GetMonster();
        Trigger(endless);
        EXPECT_TRUE(endless->IsOpened());
        EXPECT_EQ(waiting->GetBindMaster(), nullptr);
        Advance(ANIM_WAIT_MS);
        Trigger(endless);
        EXPECT_FALSE(endless->IsOpened());
        Advance(ANIM_WAIT_MS);
        // The first monster exists before the loop, so round 1 ends with 2 made and round 3 with
        // 4.
        EXPECT_EQ(endless->GetSpawnCount(), round + 1) << "a new monster after every closing";
        EXPECT_EQ(endless->GetMonster()->GetBindMaster(), endless);
    }
}

TEST_F(SpawnCases, AHiddenMonsterIsFirstShownAndLaterReleased) {
    // Two settings work together here: the monster starts hidden, and showing it uses up a trigger
    // of its own. Letting it out therefore takes two triggers instead of one.
    wqAISpawnCase* spawnCase = Case("pod", {{"triggered_spawn", "1"}, {"monster_hide", "1"}, {"max_monsters", "2"}});
    zkEntity* monster = spawnCase->GetMonster();
    ASSERT_NE(monster, nullptr);
    EXPECT_TRUE(monster->IsHidden());
    Trigger(spawnCase);
    EXPECT_FALSE(monster->IsHidden());
    EXPECT_EQ(monster->GetBindMaster(), spawnCase) << "the first trigger only shows it";
    Advance(ANIM_WAIT_MS);
    Trigger(spawnCase);
    EXPECT_EQ(monster->GetBindMaster(), nullptr) << "the next releases it";
}

TEST_F(SpawnCases, WithoutAnimationATriggerReleasesAndMakesTheNextAtOnce) {
    // With "no_anim" there is no closing to wait for, so the release and the replacement both
    // happen inside the one trigger, and no Advance comes before the checks.
    wqAISpawnCase* tube = Case("tube", {{"no_anim", "1"}, {"max_monsters", "3"}});
    zkEntity* first = tube->GetMonster();
    Trigger(tube);
    EXPECT_EQ(first->GetBindMaster(), nullptr);
    EXPECT_EQ(tube->GetSpawnCount(), 2);
    EXPECT_NE(tube->GetMonster(), first);
    EXPECT_FALSE(tube->GetMonster()->IsHidden());

    wqAISpawnCase* hiding = Case("hiding", {{"no_anim", "1"}, {"max_monsters", "3"}, {"triggered_spawn", "1"}});
    zkEntity* visible = hiding->GetMonster();
    // "triggered_spawn" without "monster_hide" leaves the first monster ready to go, so this first
    // trigger already releases it. Only its replacement has to be shown first.
    Trigger(hiding);
    EXPECT_EQ(visible->GetBindMaster(), nullptr);
    zkEntity* next = hiding->GetMonster();
    ASSERT_NE(next, visible);
    EXPECT_TRUE(next->IsHidden()) << "with \"triggered_spawn\" the new one waits hidden";
    Advance(ANIM_WAIT_MS);
    Trigger(hiding);
    EXPECT_FALSE(next->IsHidden());
    EXPECT_EQ(next->GetBindMaster(), hiding) << "and the next trigger only shows it";
}

TEST_F(SpawnCases, WithoutAnimationTheLastMonsterLetOutStaysInSight) {
    // With the limit of 1 no replacement is made, so GetMonster still names the monster that has
    // just left. Hiding whatever GetMonster returns after a release would make that one vanish.
    wqAISpawnCase* last = Case("last", {{"no_anim", "1"}, {"triggered_spawn", "1"}});
    zkEntity* only = last->GetMonster();
    ASSERT_NE(only, nullptr);
    Trigger(last);
    EXPECT_EQ(only->GetBindMaster(), nullptr);
    EXPECT_EQ(last->GetSpawnCount(), 1) << "the limit is reached";
    EXPECT_EQ(last->GetMonster(), only);
    EXPECT_FALSE(only->IsHidden()) << "the monster just let out is not hidden again";
}

TEST_F(SpawnCases, TriggersDuringTheSelfTriggerDelayReplayOneAfterEachClosing) {
    // The delay is in seconds, so 0.25 is the 250 ms advanced below. It starts when the opening
    // anim ends, not at the trigger.
    wqAISpawnCase* spawnCase = Case("auto", {{"auto_retrigger_delay", "0.25"}, {"max_monsters", "-1"}});
    Trigger(spawnCase);
    Advance(ANIM_WAIT_MS - 400);
    ASSERT_FALSE(spawnCase->IsAutoRetriggerPending()) << "the opening anim still runs";
    Advance(400);
    ASSERT_TRUE(spawnCase->IsAutoRetriggerPending());
    Trigger(spawnCase);
    Trigger(spawnCase);
    EXPECT_EQ(spawnCase->GetQueuedActivations(), 2);
    EXPECT_TRUE(spawnCase->IsOpened()) << "queued triggers do not close it";
    Advance(250);
    EXPECT_FALSE(spawnCase->IsAutoRetriggerPending());
    EXPECT_FALSE(spawnCase->IsOpened()) << "the self-trigger closed it";
    Advance(ANIM_WAIT_MS);
    // The closing replays a single queued trigger, taking the queue from 2 to 1. That one opens
    // the case again, and the other stays for the next closing.
    EXPECT_EQ(spawnCase->GetQueuedActivations(), 1) << "one replayed after the closing";
    EXPECT_TRUE(spawnCase->IsOpened());
    EXPECT_EQ(spawnCase->GetSpawnCount(), 2);
}

TEST_F(SpawnCases, AMissingMonsterDefinitionSpawnsNothingButTheCaseStillAnimates) {
    // The spawn count must stay 0 for a failed spawn, and the trigger below has to work with no
    // monster to release.
    wqAISpawnCase* empty = Case("empty", {{"def_monster", "no_such_monster"}});
    EXPECT_EQ(empty->GetSpawnCount(), 0);
    EXPECT_EQ(empty->GetMonster(), nullptr);
    Trigger(empty);
    EXPECT_TRUE(empty->IsActivated());
    EXPECT_TRUE(empty->IsOpened());
}

TEST_F(SpawnCases, SavedCountersComeBackAndTheMonsterKeysAreRebuilt) {
    wqAISpawnCase* spawnCase = Case("saved", {{"max_monsters", "-1"}, {"ent_health", "70"}});
    Trigger(spawnCase);
    zkFile_Memory file("save");
    {
        // The writer is closed and gone before its buffer is read below.
        zkSaveGame savefile(&file);
        spawnCase->Save(&savefile);
        savefile.Close();
    }
    // The copy has a different "ent_health", 90 against 70, so the last check can tell a value
    // from the save from one taken from the copy's keys.
    wqAISpawnCase* copy = Case("copy", {{"max_monsters", "-1"}, {"ent_health", "90"}, {"def_monster", ""}});
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    copy->Restore(&restoring);
    // Restore has to read exactly what Save wrote; a field left over or missing would shift
    // everything that follows it in a save.
    EXPECT_EQ(restoring.BytesLeft(), 0);
    // Both cases live in the same world here, so the restored reference leads to the very same
    // monster.
    EXPECT_EQ(copy->GetMonster(), spawnCase->GetMonster());
    EXPECT_TRUE(copy->IsOpened());
    EXPECT_EQ(copy->GetSpawnCount(), 1);
    EXPECT_STREQ(copy->GetMonsterArgs().GetString("health"), "90") << "rebuilt from its own keys";
}

}  // namespace
