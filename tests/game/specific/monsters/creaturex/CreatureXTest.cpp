// The boss creature in the AI hall: what its spawn makes with each key set,
// persistence (and saves that must not load), hiding on show, the lasers'
// switching, sweep, sides, effects and damage, the dead gun's zaps, the
// missile launch without the cone's clamp, recharging with its hurt and
// returning beams (none back for a script-dead recharger) and its start
// effects, gun deaths with their retract and timing, the health tick, and
// the boss rules of damage and death.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/specific/monsters/BossFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

using bosstest::BossWorld;

// A failed lookup is recorded with the event's name but does not stop the test, because EXPECT
// returns no control. The null pointer then goes on to the caller, so a misspelt event name shows
// up first as this message.
const zkEventDef* Ev(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}

// The tests drive the creature by events and script flags set by hand, then step time with Frame,
// Frames or RunUntil. No script is relied on to raise a flag, so each test must put the flags in
// the state it needs before the frame that reads them.
class CreatureX : public BossWorld {
protected:
    // Recharging with both recharge beams up, the rechargers beside the creature.
    void StartRecharge(wqCreatureX* creature) {
        // The flag goes up before the event and before time runs, because the creature acts on its
        // rechargers' health in its frame only while this flag is set. Without it a later hit or
        // kill in a test would go unanswered.
        creature->AI_RECHARGING.Set(true);
        creature->ProcessEvent(Ev("gunRecharge"), 1);
        // The recharge beams come on 900 ms after the event. The extra 16 ms lets the frame that
        // passes this mark run, so on return both beams are active, provided the creature was
        // spawned with them.
        RunUntil(gameLocal.time + 900 + 16);
    }

    // Reads the material parameter that marks a hurt recharger and its weak point effect: 1 after
    // a hit, 0 again once the beam has been reset.
    static float Parm6(zkEntity* ent) { return ent->GetRenderEntity()->materialParms[6]; }

    // The direction from the beam's origin to its target.
    static zkVec3 Aim(wqBeamSystem* beam) { return Direction(beam->GetTargetLocation() - beam->GetPhysics()->GetOrigin()); }
};

// ---- set-up ----

TEST_F(CreatureX, WhatTheSpawnMakesFollowsItsKeys) {
    struct setupCase_t {
        const char* what;
        Keys keys;
        // Entries and beams are counted apart because a beam that fails to spawn leaves a 0 in the
        // list. With an empty def_beamBurst each gun has 4 entries and 0 beams, while
        // num_burst_beams 0 gives no entries at all.
        int burstEntries;    // per list
        int burstBeamsMade;  // per list
        bool lasers;
        bool rechargeParts;
    };
    // Turning recharging off also drops the burst beams but leaves the lasers, while dropping the
    // burst beams leaves the recharge parts. A scripted creature gets neither lasers, burst beams
    // nor recharge parts.
    const setupCase_t cases[] = {
        {"scripted", {{"scripted", "1"}}, 0, 0, false, false},
        {"no recharge", {{"use_recharge", "0"}}, 0, 0, true, false},
        {"no burst beams", {{"num_burst_beams", "0"}}, 0, 0, true, true},
        {"failed burst beams", {{"def_beamBurst", ""}}, 4, 0, true, true},
        {"everything", {}, 4, 4, true, true},
    };
    float y = -600.0f;
    for (const setupCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Creatures of earlier cases stay in the world, so the beams are counted as a difference.
        // The creatures stand 300 units apart, from y -600 to y 600.
        const int beamsBefore = Beams();
        wqCreatureX* creature = SpawnCreature(zkVec3(0, y, 1), 0.0f, c.keys);
        y += 300.0f;
        ASSERT_NE(creature, nullptr);
        EXPECT_EQ(creature->NumBurstBeams(), c.burstEntries);
        for (const wqCreatureX::gun_t* gun : {&creature->Left(), &creature->Right()}) {
            EXPECT_EQ(gun->burstBeams.Num(), c.burstEntries) << "a failed beam keeps its 0 entry";
            int made = 0;
            for (int i = 0; i < gun->burstBeams.Num(); i++) {
                // BeamOf gives null for an entry of 0, so this counts the beams that really exist.
                made += BeamOf(gun->burstBeams[i]) != nullptr ? 1 : 0;
            }
            EXPECT_EQ(made, c.burstBeamsMade);
            EXPECT_EQ(BeamOf(gun->laser) != nullptr, c.lasers);
            EXPECT_EQ(BeamOf(gun->laserRoot) != nullptr, c.lasers);
            // The three beams of a recharge phase are made at spawn but must stay hidden and
            // inactive until the phase or a hit calls for them. They are bound to the creature so
            // that they move with it.
            for (const int handle : {gun->rechargeBeam, gun->damageBeam, gun->retractBeam}) {
                EXPECT_EQ(BeamOf(handle) != nullptr, c.rechargeParts);
                if (const wqBeamSystem* beam = BeamOf(handle); beam != nullptr) {
                    EXPECT_TRUE(beam->IsHidden());
                    EXPECT_FALSE(beam->IsActivated());
                    EXPECT_EQ(beam->GetBindMaster(), creature);
                }
            }
            EXPECT_EQ(creature->Recharger(*gun) != nullptr, c.rechargeParts);
        }
        // Two guns with a laser and a root each make 4, and three recharge beams for each gun make
        // 6. With everything on, that is 4 + 2 * 4 + 6 = 18; with failed burst beams it is 4 + 0 +
        // 6 = 10.
        const int expected = (c.lasers ? 4 : 0) + 2 * c.burstBeamsMade + (c.rechargeParts ? 6 : 0);
        EXPECT_EQ(Beams() - beamsBefore, expected);
        // The laser update keeps itself going by queueing its next run, so the spawn must start
        // exactly one chain, and none when there are no lasers to update.
        EXPECT_EQ(Queued(creature, "<updateLasers>"), c.lasers ? 1 : 0);
        if (c.lasers) {
            EXPECT_EQ(BeamOf(creature->Left().laserRoot)->GetBindMaster(), creature) << "the root rides the joint";
            EXPECT_EQ(BeamOf(creature->Left().laser)->GetBindMaster(), nullptr) << "the free laser is free";
            EXPECT_FALSE(BeamOf(creature->Right().laser)->IsActivated());
        }
        if (c.rechargeParts) {
            wqMonsterAI* left = creature->Recharger(creature->Left());
            wqMonsterAI* right = creature->Recharger(creature->Right());
            // Each recharger learns its side from a key in its own spawn arguments. The left one
            // must not also carry the right key, which would happen if both were spawned from one
            // shared, uncleared set of arguments.
            EXPECT_STREQ(left->spawnArgs.GetString("left_recharger"), "1");
            EXPECT_STREQ(right->spawnArgs.GetString("right_recharger"), "1");
            EXPECT_EQ(left->spawnArgs.FindKey("right_recharger"), nullptr);
            EXPECT_TRUE(left->IsHidden());
            EXPECT_EQ(left->GetEnemy(), creature);
            // With a clip mask of 0 the waiting recharger's own movement is blocked by nothing.
            EXPECT_EQ(left->GetPhysics()->GetClipMask(), 0);
        }
    }
}

TEST_F(CreatureX, AScriptedCreatureSkipsEveryBeamStepButStillSpawnsJointEffects) {
    // A scripted creature has no beam entities, so each event below has to cope with empty
    // handles. The test walks through a whole recharge, a gun death and the lasers to reach every
    // such step.
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"scripted", "1"}, {"boss", "1"}});
    ASSERT_TRUE(creature->IsScripted());
    zkActor* foe = SpawnVictim(zkVec3(500, 0, 1));
    creature->SetEnemy(foe);
    EXPECT_EQ(CallInt(creature, Ev("sunBeamOn")), 1) << "the flags switch even without beams";
    creature->AI_RECHARGING.Set(true);
    creature->ProcessEvent(Ev("gunRecharge"), 1);
    EXPECT_EQ(Effects("fx/enter"), 2);
    EXPECT_EQ(Effects("fx/weakpoint"), 2);
    // Seventy frames take more than a second, which is past the 900 ms delay, so the step that
    // would switch on the recharge beams runs too.
    Frames(70);
    // This event normally follows a hit on a recharger. It is sent by hand because a scripted
    // creature has no recharger to hit.
    creature->ProcessEvent(Ev("<resetRechargeBeam>"));
    creature->ProcessEvent(Ev("<leftGunDeath>"));
    EXPECT_TRUE(creature->AI_LEFT_DAMAGED.Get()) << "no retract beam: the gun dies at once";
    EXPECT_EQ(Effects("fx/smoke"), 1);
    creature->ProcessEvent(Ev("endRecharge"));
    creature->ProcessEvent(Ev("sunBeamOff"));
    Frames(30);
    EXPECT_EQ(Beams(), 0);
    EXPECT_EQ(foe->health, 100) << "no laser, no laser damage";
}

TEST_F(CreatureX, AnUndefinedRechargerOrAMissingFieldStopsTheGame) {
    // The first message is searched for its key part, while the second must match in full. An
    // empty string from SpawnError would fail both checks, so a spawn that goes through does not
    // pass unnoticed.
    const std::string noRecharger = SpawnError({{"classname", "test_creature"}, {"def_recharger", "nosuch"}});
    EXPECT_NE(noRecharger.find("Unknown def_recharger:  nosuch"), std::string::npos) << noRecharger;
    EXPECT_EQ(SpawnError({{"classname", "test_creature"}, {"scriptobject", "creature_x_notick"}}),
              "Missing 'AI_HEALTH_TICK' field in script object 'creature_x_notick'");
}

TEST_F(CreatureX, ShowHidesAndSwitchesOffEveryLaserAndRechargeBeam) {
    wqCreatureX* creature = SpawnCreature();
    const wqCreatureX::gun_t* guns[] = {&creature->Left(), &creature->Right()};
    // All ten beams are switched on first. The recharge beams are already hidden and inactive
    // after the spawn, so without this step a Show that did nothing would pass for them.
    for (const wqCreatureX::gun_t* gun : guns) {
        for (const int handle : {gun->laser, gun->laserRoot, gun->rechargeBeam, gun->damageBeam, gun->retractBeam}) {
            BeamOf(handle)->Activate(true);
        }
    }
    creature->Show();
    for (const wqCreatureX::gun_t* gun : guns) {
        for (const int handle : {gun->laser, gun->laserRoot, gun->rechargeBeam, gun->damageBeam, gun->retractBeam}) {
            EXPECT_TRUE(BeamOf(handle)->IsHidden());
            EXPECT_FALSE(BeamOf(handle)->IsActivated());
        }
    }
}

// ---- persistence ----

TEST_F(CreatureX, ASaveMidFightCarriesHandlesListsSweepAndSchedules) {
    // The fight is set up so that the saved fields hold values other than their defaults: lasers
    // on and sweeping, a gun offset, a recharge under way and a dead left gun with a zap
    // scheduled.
    wqCreatureX* fighting = SpawnCreature();
    zkActor* foe = SpawnVictim(zkVec3(500, 100, 1));
    fighting->SetEnemy(foe);
    fighting->ProcessEvent(Ev("sunBeamOn"));
    fighting->ProcessEvent(Ev("setGunOffset"), zkVec3(1, 2, 3));
    StartRecharge(fighting);
    // The dead left gun starts zapping in the next frames, which is what gives nextZapTime a value
    // to carry.
    fighting->AI_LEFT_DAMAGED.Set(true);
    Frames(4);
    // The copy is spawned scripted, so it starts without beams, rechargers or burst lists.
    // Whatever matches the original afterwards must have come out of the save, and its scripted
    // flag must be overwritten as well.
    wqCreatureX* copy = SpawnCreature(zkVec3(-400, 0, 1), 0.0f, {{"scripted", "1"}});
    EXPECT_EQ(CarrySave(fighting, copy), 0);
    for (const auto& [from, to] : {std::pair{&fighting->Left(), &copy->Left()}, {&fighting->Right(), &copy->Right()}}) {
        // The handles are compared as plain numbers. After the load both creatures name the same
        // beam entities in this one world; no second set of beams is expected.
        EXPECT_EQ(to->laser, from->laser);
        EXPECT_EQ(to->laserRoot, from->laserRoot);
        EXPECT_EQ(to->rechargeBeam, from->rechargeBeam);
        EXPECT_EQ(to->damageBeam, from->damageBeam);
        EXPECT_EQ(to->retractBeam, from->retractBeam);
        EXPECT_EQ(to->weakPointFx, from->weakPointFx);
        EXPECT_EQ(to->muzzleFx, from->muzzleFx);
        EXPECT_EQ(to->recharger, from->recharger);
        EXPECT_EQ(to->rechargerHealth, from->rechargerHealth);
        // The counts are asserted, not just expected, because the loop below indexes both lists by
        // the original's length.
        ASSERT_EQ(to->burstBeams.Num(), from->burstBeams.Num());
        for (int i = 0; i < from->burstBeams.Num(); i++) {
            EXPECT_EQ(to->burstBeams[i], from->burstBeams[i]);
        }
        EXPECT_EQ(to->laserOn, from->laserOn);
        EXPECT_EQ(to->sweep, from->sweep);
        EXPECT_EQ(to->laserStart, from->laserStart);
        EXPECT_EQ(to->laserEnd, from->laserEnd);
        EXPECT_EQ(to->laserPoint, from->laserPoint);
        EXPECT_EQ(to->laserHit, from->laserHit);
        EXPECT_EQ(to->nextZapTime, from->nextZapTime);
    }
    // These two checks keep the comparison above from being empty: equal zeros on both sides would
    // prove nothing about the save.
    EXPECT_GT(fighting->Left().sweep, 0.0f);
    EXPECT_NE(fighting->Left().nextZapTime, 0);
    EXPECT_EQ(copy->NumBurstBeams(), 4);
    EXPECT_EQ(copy->NextBeamJitterTime(), fighting->NextBeamJitterTime());
    EXPECT_EQ(copy->GunOffset(), zkVec3(1, 2, 3));
    EXPECT_FALSE(copy->IsScripted());
    // The restored creature runs its frame on what it read.
    copy->SetEnemy(foe);
    // Matching fields are not enough, since the copy must also be able to think with them.
    // GameError returns an empty string when the frames raise no error.
    EXPECT_EQ(GameError([this] { Frames(3); }), "");
}

TEST_F(CreatureX, ASaveWithImpossibleBurstCountsFailsTheLoad) {
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"scripted", "1"}});
    // The cases are a negative count, a count of 1073741824, and two in which the list has 1 entry
    // but the number of burst beams says 2 or -1. The last two have believable lists and fail only
    // because the numbers disagree.
    const struct {
        int listCount;
        int numBurstBeams;
    } cases[] = {{-1, 0}, {1 << 30, 0}, {1, 2}, {1, -1}};
    for (const auto& c : cases) {
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            // The save is written by hand, so these writes must keep the order and types in which
            // Restore reads the fields: two ints and two bools come before the burst lists. A
            // change to the save layout has to be repeated here, or the load would fail for
            // another reason than the one tested.
            savefile.WriteInt(0);
            savefile.WriteInt(0);
            savefile.WriteBool(false);
            savefile.WriteBool(false);
            // One list is written for each gun, each as a count followed by its entries.
            for (int list = 0; list < 2; list++) {
                savefile.WriteInt(c.listCount);
                // At most four entries are written whatever the count says, and none for -1. For 1
                // << 30 the data therefore ends long before the claimed count, and Restore has to
                // refuse the number itself.
                for (int i = 0; i < c.listCount && i < 4; i++) {
                    savefile.WriteInt(0);
                }
            }
            savefile.WriteInt(c.numBurstBeams);
            // The writer is closed and leaves its scope before the bytes are read back from the
            // memory file.
            savefile.Close();
        }
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        // The qualified name calls this class's Restore directly, without virtual dispatch,
        // because the stream holds this class's fields and nothing in front of them. The error
        // must name that function, so a failure raised elsewhere does not count.
        const std::string error = GameError([&] { creature->wqCreatureX::Restore(&restoring); });
        EXPECT_NE(error.find("wqCreatureX::Restore"), std::string::npos)
            << c.listCount << " entries, " << c.numBurstBeams << " beams: " << error;
    }
}

// ---- lasers ----

TEST_F(CreatureX, SunBeamOnAnswersWhetherALaserFires) {
    struct sunCase_t {
        const char* what;
        bool enemy;
        bool leftDamaged;
        bool rightDamaged;
        // The answer is 1 if at least one gun fires and 0 otherwise, so a creature with one dead
        // gun still answers 1.
        int answer;
        bool leftOn;
        bool rightOn;
    };
    const sunCase_t cases[] = {
        {"no enemy", false, false, false, 0, false, false},
        {"both guns dead", true, true, true, 0, false, false},
        {"left gun dead", true, true, false, 1, false, true},
        {"both guns", true, false, false, 1, true, true},
    };
    float y = -600.0f;
    for (const sunCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own lane 300 units from the next, with creature and enemy 600 units
        // apart along x, as the earlier pairs stay in the world.
        wqCreatureX* creature = SpawnCreature(zkVec3(-300, y, 1));
        if (c.enemy) {
            creature->SetEnemy(SpawnVictim(zkVec3(300, y, 1)));
        }
        y += 300.0f;
        creature->AI_LEFT_DAMAGED.Set(c.leftDamaged);
        creature->AI_RIGHT_DAMAGED.Set(c.rightDamaged);
        EXPECT_EQ(CallInt(creature, Ev("sunBeamOn")), c.answer);
        EXPECT_EQ(creature->Left().laserOn, c.leftOn);
        EXPECT_EQ(creature->Right().laserOn, c.rightOn);
        // With both guns dead the answer is 0 but the sweep is still laid out, so laserStart alone
        // does not tell whether a gun is firing.
        EXPECT_EQ(creature->Left().laserStart != vec3Zero, c.enemy) << "the sweep is set whenever there is an enemy";
    }
}

TEST_F(CreatureX, TheSweepStartsHalfWayOrUnderANearEnemyAndEndsBeyondItRaised) {
    // The enemy positions are relative to the creature. At 600 units the sweep starts half way,
    // while at about 316 and 180 units it starts at the enemy's own spot, so the switch lies
    // somewhere between 316 and 600.
    const struct {
        zkVec3 enemy;
        float startFraction;
    } cases[] = {{zkVec3(600, 0, 1), 0.5f}, {zkVec3(300, 100, 1), 1.0f}, {zkVec3(100, -150, 1), 1.0f}};
    for (const auto& c : cases) {
        wqCreatureX* creature = SpawnCreature(zkVec3(-200, 0, 1));
        zkActor* foe = SpawnVictim(c.enemy + zkVec3(-200, 0, 0));
        creature->SetEnemy(foe);
        creature->ProcessEvent(Ev("sunBeamOn"));
        const zkVec3 origin = creature->GetPhysics()->GetOrigin();
        const zkVec3 d = foe->GetPhysics()->GetOrigin() - origin;
        // For the first case the enemy is 600 units ahead of a creature at x -200. The sweep
        // starts at -200 + 300 = 100 and ends at -200 + 840 = 640, beyond the enemy at 400. The
        // start is at the height of the creature's origin and the end 50 units above it.
        zkVec3 start = origin + d * c.startFraction;
        start.z = origin.z;
        zkVec3 end = origin + d * 1.4f;
        end.z = origin.z + 50.0f;
        // The start is checked on the left gun and the end on the right one, as both guns get the
        // same path.
        EXPECT_LT((creature->Left().laserStart - start).Length(), 0.01f) << c.enemy.ToString();
        EXPECT_LT((creature->Right().laserEnd - end).Length(), 0.01f) << c.enemy.ToString();
        EXPECT_EQ(creature->Left().sweep, 0.0f);
        // Both are removed so that the next case, which spawns its creature at the same place,
        // starts with a clear spot.
        delete creature;
        delete foe;
    }
}

TEST_F(CreatureX, TheLaserPointReachesTheSweepEndInTenThinksThenFollowsIt) {
    wqCreatureX* creature = SpawnCreature();
    zkActor* foe = SpawnVictim(zkVec3(500, 0, 1));
    creature->SetEnemy(foe);
    creature->ProcessEvent(Ev("sunBeamOn"));
    // Nine thinks must leave the sweep short of 1. The first pass of the loop is the tenth think,
    // which completes it, and the two passes after that show that it stays at 1.
    Frames(9);
    EXPECT_LT(creature->Left().sweep, 1.0f);
    for (int i = 0; i < 3; i++) {
        // The end is read before the frame because a think first places the laser point and then
        // moves the end. Comparing with the end after the frame would be off by one step of the
        // chase.
        const zkVec3 endBefore = creature->Left().laserEnd;
        Frame();
        EXPECT_FLOAT_EQ(creature->Left().sweep, 1.0f);
        EXPECT_LT((creature->Left().laserPoint - endBefore).Length(), 0.01f) << "the point is taken before the end moves";
        // The lasers aim 30 units above the enemy's origin. The end has to come closer to that
        // point in each frame but need not reach it, so a moving enemy gets a lag.
        const zkVec3 aim = foe->GetPhysics()->GetOrigin() + zkVec3(0, 0, 30);
        EXPECT_LT((creature->Left().laserEnd - aim).Length(), (endBefore - aim).Length()) << "the end follows the enemy";
    }
}

TEST_F(CreatureX, TheRightLaserEndsToTheCreaturesRightOfTheHitAndTheLeftToItsLeft) {
    // Two headings tell an offset along the creature's own side from one along a fixed world axis.
    // At yaw 0 its left is +y, and at yaw 90 it is -x.
    for (const float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        const zkVec3 forward = zkAngles(0, yaw, 0).ToForward();
        const zkVec3 leftward = zkAngles(0, yaw + 90.0f, 0).ToForward();
        wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), yaw);
        zkActor* foe = SpawnVictim(forward * 500.0f + zkVec3(0, 0, 1));
        creature->SetEnemy(foe);
        creature->ProcessEvent(Ev("sunBeamOn"));
        Frames(5);
        for (const auto& [gun, side] : {std::pair{&creature->Left(), 1.0f}, {&creature->Right(), -1.0f}}) {
            wqBeamSystem* laser = BeamOf(gun->laser);
            ASSERT_TRUE(laser->IsActivated());
            // The beams do not end on the hit point itself but 10 units to either side, so the two
            // ends are 20 units apart when both guns hit the same spot.
            EXPECT_LT((laser->GetTargetLocation() - (gun->laserHit + leftward * (10.0f * side))).Length(), 0.01f);
            wqBeamSystem* root = BeamOf(gun->laserRoot);
            EXPECT_TRUE(root->IsActivated());
            EXPECT_EQ(root->GetTargetEntity(), laser) << "the root reaches the free laser";
        }
        delete creature;
        delete foe;
    }
}

TEST_F(CreatureX, LasersBurnWhatTheyHitAndSunBeamOffLeavesTheBeamsUntilTheNextThink) {
    wqCreatureX* creature = SpawnCreature();
    // The high health keeps the enemy alive through 60 frames of laser fire, as the later steps
    // need the creature to still have it as its enemy.
    zkActor* foe = SpawnVictim(zkVec3(400, 0, 1), {{"health", "1000"}});
    // The hall's bodies have no combat models; the shootable bit puts this one in the laser's way.
    foe->GetPhysics()->SetContents(CONTENTS_SHOOTABLE);
    creature->SetEnemy(foe);
    creature->ProcessEvent(Ev("sunBeamOn"));
    Frames(60);
    EXPECT_LT(foe->health, 1000) << "the laser found the enemy";
    EXPECT_EQ(Effects("fx/muzzle"), 2);
    EXPECT_EQ(Effects("fx/impact"), 2);
    EXPECT_NE(creature->Left().muzzleFx, 0);
    // Switching off works in two steps. The event clears the effect handles at once, while the
    // beams stay active until the next think notices that the guns are off.
    creature->ProcessEvent(Ev("sunBeamOff"));
    EXPECT_EQ(creature->Left().muzzleFx, 0);
    EXPECT_EQ(creature->Right().impactFx, 0);
    EXPECT_TRUE(BeamOf(creature->Left().laser)->IsActivated()) << "until the next think";
    // Had the enemy died or been dropped, the beams might go out for that reason instead, so this
    // is asserted before the frame that should switch them off.
    ASSERT_EQ(creature->GetEnemy(), foe) << "health " << foe->health;
    Frame();
    EXPECT_FALSE(BeamOf(creature->Left().laser)->IsActivated());
    EXPECT_FALSE(BeamOf(creature->Right().laserRoot)->IsActivated());
    EXPECT_EQ(Effects("fx/muzzle"), 0);
    EXPECT_EQ(Effects("fx/impact"), 0);
    // The health is taken after the think that switched the beams off, and 20 more frames must not
    // lower it, so the lasers no longer do damage.
    const int health = foe->health;
    Frames(20);
    EXPECT_EQ(foe->health, health);
}

TEST_F(CreatureX, ADeadLeftGunZapsOneIdleBurstBeamEveryPeriodForItsDuration) {
    wqCreatureX* creature = SpawnCreature();
    creature->AI_LEFT_DAMAGED.Set(true);
    // The first zap comes in the very first frame after the gun is dead, so the list of starts
    // below begins with this frame's time.
    Frame();
    EXPECT_EQ(ActiveBeams(creature->Left().burstBeams), 1);
    std::vector<int> starts = {gameLocal.time};
    std::vector<int> ends;
    int before = 1;
    // A zap lasts 200 ms and the next comes 300 ms after the last began, which leaves a gap with
    // no active beam. That gap is what lets a rise or fall in the count mark each start and end.
    while (gameLocal.time < starts[0] + 1000) {
        Frame();
        const int now = ActiveBeams(creature->Left().burstBeams);
        EXPECT_LE(now, 1) << "one beam a zap";
        if (now > before) {
            starts.push_back(gameLocal.time);
        } else if (now < before) {
            ends.push_back(gameLocal.time);
        }
        before = now;
        EXPECT_EQ(ActiveBeams(creature->Right().burstBeams), 0);
    }
    // With frames of 16 ms the starts fall at 0, 304, 608 and 912 and the ends at 208, 512 and
    // 816. The loop below compares each start but the last with the end of the same zap, so it
    // needs three ends for four starts.
    ASSERT_GE(starts.size(), 3u);
    ASSERT_GE(ends.size(), 3u);
    for (size_t i = 0; i + 1 < starts.size(); i++) {
        // An event comes in the first frame at or after its time, so each span may exceed its
        // nominal length by less than one frame, never fall short of it.
        EXPECT_GE(starts[i + 1] - starts[i], 300) << "zap " << i;
        EXPECT_LT(starts[i + 1] - starts[i], 300 + 16) << "zap " << i;
        EXPECT_GE(ends[i] - starts[i], 200) << "zap " << i;
        EXPECT_LT(ends[i] - starts[i], 200 + 16) << "zap " << i;
    }
}

TEST_F(CreatureX, MissilesGoToTheEnemyWithoutTheAttackConesClamp) {
    for (const char* how : {"attackMissile", "<attackMissileEx>"}) {
        SCOPED_TRACE(how);
        // The accuracy of 0 takes the random spread out of the shot, so its direction depends on
        // the aim alone. The creature faces +x and the enemy stands behind it at x -400.
        wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"attack_accuracy", "0"}});
        zkActor* foe = SpawnVictim(zkVec3(-400, 0, 1));
        creature->SetEnemy(foe);
        // The two events take different arguments: the second also wants an integer after the
        // joint name.
        if (std::string(how) == "attackMissile") {
            creature->ProcessEvent(Ev(how), "eye");
        } else {
            creature->ProcessEvent(Ev(how), "eye", 0);
        }
        const auto shots = LiveProjectiles();
        // The count is asserted because shots[0] is read next, and the projectile is deleted below
        // so that the second pass again finds just one.
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_LT(shots[0]->GetPhysics()->GetLinearVelocity().x, 0.0f) << "behind the creature, past the cone";
        delete shots[0];
        delete creature;
        delete foe;
    }
}

// ---- recharging ----

TEST_F(CreatureX, ARechargeSendsTheRechargersBesideItAndLinksTheirBeams) {
    wqCreatureX* creature = SpawnCreature();
    creature->AI_RECHARGING.Set(true);
    creature->ProcessEvent(Ev("gunRecharge"), 1);
    EXPECT_EQ(Effects("fx/enter"), 2);
    EXPECT_EQ(Effects("fx/weakpoint"), 2);
    EXPECT_NE(creature->Left().weakPointFx, 0);
    const zkVec3 origin = creature->GetPhysics()->GetOrigin();
    // The side factor mirrors the expected place: the creature faces +x, so its left is +y and its
    // right -y.
    for (const auto& [gun, side] : {std::pair{&creature->Left(), 1.0f}, {&creature->Right(), -1.0f}}) {
        wqMonsterAI* recharger = creature->Recharger(*gun);
        EXPECT_FALSE(recharger->IsHidden());
        EXPECT_EQ(IdealStateName(recharger), "state_Healer");
        EXPECT_EQ(recharger->move.command, MOVE_TO_POSITION);
        // Each recharger is sent 80 units to its gun's side and 60 units above the creature's
        // origin. At origin (0, 0, 1) that is (0, 80, 61) for the left one and (0, -80, 61) for
        // the right.
        EXPECT_LT((recharger->move.destination - (origin + zkVec3(0, 80.0f * side, 60))).Length(), 1.0f);
        EXPECT_FALSE(BeamOf(gun->rechargeBeam)->IsActivated()) << "the beams wait for the delay";
        // The retract beam is linked to the recharger at the start of the phase, long before a gun
        // death uses it, so its end is already out there when it has to be pulled in.
        EXPECT_EQ(BeamOf(gun->retractBeam)->GetTargetEntity(), recharger);
    }
    RunUntil(gameLocal.time + 900 + 16);
    for (const wqCreatureX::gun_t* gun : {&creature->Left(), &creature->Right()}) {
        wqBeamSystem* beam = BeamOf(gun->rechargeBeam);
        EXPECT_TRUE(beam->IsActivated());
        EXPECT_EQ(beam->GetTargetEntity(), creature->Recharger(*gun));
    }
    // The event's argument 0 ends the weak point effects and clears their handles. It does not end
    // the phase; sending the rechargers home and switching off their beams is left to endRecharge.
    creature->ProcessEvent(Ev("gunRecharge"), 0);
    EXPECT_EQ(creature->Left().weakPointFx, 0);
    EXPECT_EQ(creature->Right().weakPointFx, 0);
    creature->ProcessEvent(Ev("endRecharge"));
    EXPECT_EQ(IdealStateName(creature->Recharger(creature->Left())), "state_Return");
    EXPECT_FALSE(BeamOf(creature->Left().rechargeBeam)->IsActivated());
}

TEST_F(CreatureX, AHurtRechargerShowsTheDamageBeamUntilTheResetOnlyWhileRecharging) {
    // The second pass ends the recharge after the hit but before the reset is due. The reset must
    // then leave things as they are: recharge beam off, damage beam on and the parameter still 1.
    for (const bool stillRecharging : {true, false}) {
        SCOPED_TRACE(stillRecharging);
        wqCreatureX* creature = SpawnCreature(zkVec3(stillRecharging ? -300 : 300, 0, 1));
        StartRecharge(creature);
        const wqCreatureX::gun_t& gun = creature->Left();
        wqMonsterAI* recharger = creature->Recharger(gun);
        // The health is lowered directly instead of through Damage, so the creature has to notice
        // the loss by itself in its next frame.
        recharger->health -= 7;
        Frame();
        const int hurtAt = gameLocal.time;
        EXPECT_FALSE(BeamOf(gun.rechargeBeam)->IsActivated());
        EXPECT_TRUE(BeamOf(gun.damageBeam)->IsActivated());
        EXPECT_FALSE(BeamOf(gun.damageBeam)->IsHidden());
        EXPECT_EQ(Parm6(recharger), 1.0f);
        EXPECT_EQ(Parm6(gameLocal.EntityForHandle(gun.weakPointFx)), 1.0f);
        EXPECT_TRUE(BeamOf(creature->Right().rechargeBeam)->IsActivated()) << "the other gun's beam holds";
        // A hit that leaves the recharger alive breaks the beam but must not count as the loss of
        // the gun.
        EXPECT_FALSE(creature->AI_LEFT_DAMAGED.Get());
        creature->AI_RECHARGING.Set(stillRecharging);
        // The reset must have come by 800 ms after the hit. The time is counted from the frame
        // that noticed the hit, not from the change of health.
        RunUntil(hurtAt + 800);
        EXPECT_EQ(BeamOf(gun.rechargeBeam)->IsActivated(), stillRecharging);
        EXPECT_EQ(BeamOf(gun.damageBeam)->IsActivated(), !stillRecharging);
        EXPECT_EQ(Parm6(recharger), stillRecharging ? 0.0f : 1.0f);
        creature->ProcessEvent(Ev("endRecharge"));
    }
}

// A recharger the script already counts as dead still breaks its beam when hit, but its beam is not
// brought back.
TEST_F(CreatureX, AHitOnAScriptDeadRechargerBreaksItsBeamWithoutAReset) {
    wqCreatureX* creature = SpawnCreature();
    StartRecharge(creature);
    const wqCreatureX::gun_t& gun = creature->Left();
    wqMonsterAI* recharger = creature->Recharger(gun);
    // The recharger keeps its health above zero and is dead by its script flag alone, so the hit
    // below is handled as a hurt and not as a kill.
    recharger->AI_DEAD.Set(true);
    recharger->health -= 7;
    Frame();
    EXPECT_FALSE(BeamOf(gun.rechargeBeam)->IsActivated());
    EXPECT_TRUE(BeamOf(gun.damageBeam)->IsActivated());
    EXPECT_EQ(Parm6(recharger), 1.0f);
    EXPECT_EQ(Queued(creature, "<resetRechargeBeam>"), 0);
    // The same recharger is hit again with the flag down. This shows that the flag, and not some
    // other part of the set-up, kept the reset from being queued.
    recharger->AI_DEAD.Set(false);
    recharger->health -= 7;
    Frame();
    EXPECT_EQ(Queued(creature, "<resetRechargeBeam>"), 1) << "a live recharger's beam comes back";
}

TEST_F(CreatureX, TheRechargeBeamsStartWithAnEffectBoundToEachRecharger) {
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"fx_recharge_beam_start", "fx/beamstart"}});
    StartRecharge(creature);
    EXPECT_EQ(Effects("fx/beamstart"), 2);
    for (const wqCreatureX::gun_t* gun : {&creature->Left(), &creature->Right()}) {
        const wqMonsterAI* recharger = creature->Recharger(*gun);
        // The total of 2 would also hold if both effects hung on one recharger, so each recharger
        // is checked for exactly one effect bound to it.
        EXPECT_EQ(CountEntities([recharger](zkEntity* ent) {
                      return std::string(ent->spawnArgs.GetString("fx")) == "fx/beamstart" &&
                             ent->GetBindMaster() == recharger;
                  }),
                  1);
    }
}

TEST_F(CreatureX, ARechargerKilledBetweenPhasesKillsItsGunWhenTheNextPhaseBegins) {
    wqCreatureX* creature = SpawnCreature();
    StartRecharge(creature);
    creature->ProcessEvent(Ev("endRecharge"));
    // Between phases the creature does not act on a recharger's health, so the kill below goes
    // unanswered for ten frames.
    creature->AI_RECHARGING.Set(false);
    creature->Recharger(creature->Left())->health = 0;
    Frames(10);
    EXPECT_FALSE(creature->AI_LEFT_DAMAGED.Get());
    EXPECT_EQ(Queued(creature, "<leftGunDeath>"), 0);
    // Raising the flag is enough; no gunRecharge event is sent. The first frame of the new phase
    // finds the health at zero, marks the gun as damaged and queues its death.
    creature->AI_RECHARGING.Set(true);
    Frame();
    EXPECT_TRUE(creature->AI_LEFT_DAMAGED.Get());
    EXPECT_FALSE(creature->AI_RIGHT_DAMAGED.Get());
    EXPECT_EQ(Queued(creature, "<leftGunDeath>"), 1);
    // A handle of 0 means the beam has been given up for good, unlike the switched-off beam after
    // a mere hit, which keeps its handle.
    EXPECT_EQ(creature->Left().rechargeBeam, 0) << "the recharge beam is gone";
    EXPECT_TRUE(BeamOf(creature->Left().retractBeam)->IsActivated());
    EXPECT_FALSE(BeamOf(creature->Left().damageBeam)->IsActivated());
    EXPECT_EQ(Effects("fx/retract"), 1);
}

TEST_F(CreatureX, GunsDieAfterTheirRetractDelaysAndTheSecondSetsTheSkinWithoutGuns) {
    // Without a retract beam a gun dies as soon as its death event runs, so the times measured
    // below are the event delays alone and not the time a beam needs to come home.
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"def_beamRetract", ""}});
    creature->SetEnemy(SpawnVictim(zkVec3(500, 0, 1)));
    StartRecharge(creature);
    // Both rechargers die in the same frame, so the two delays are counted from one moment: 900 ms
    // for the left gun and 1000 ms for the right.
    creature->Recharger(creature->Left())->health = 0;
    creature->Recharger(creature->Right())->health = 0;
    Frame();
    const int killedAt = gameLocal.time;
    int leftDied = -1;
    int rightDied = -1;
    while (gameLocal.time < killedAt + 1200) {
        Frame();
        // The end of a gun's death starts its sparks, so a queued spark event marks the frame in
        // which the gun died.
        if (leftDied < 0 && Queued(creature, "<sparkLeft>") > 0) {
            leftDied = gameLocal.time;
            // The skin must be checked here, in the roughly 100 ms between the two deaths, because
            // the second death replaces it with the one without guns.
            EXPECT_EQ(creature->GetSkin(), declManager->FindSkin("skins/noleft", false));
            EXPECT_EQ(ActiveBeams(creature->Left().burstBeams), 4) << "the death burst";
        }
        if (rightDied < 0 && Queued(creature, "<sparkRight>") > 0) {
            rightDied = gameLocal.time;
        }
    }
    // A gun that never dies keeps its -1, which makes this difference negative and fails the
    // check.
    EXPECT_GE(leftDied - killedAt, 900);
    EXPECT_LT(leftDied - killedAt, 900 + 16);
    EXPECT_GE(rightDied - killedAt, 1000);
    EXPECT_LT(rightDied - killedAt, 1000 + 16);
    EXPECT_EQ(creature->GetSkin(), declManager->FindSkin("skins/noguns", false));
    EXPECT_EQ(Effects("fx/gundeath"), 2);
    RunUntil(leftDied + 1000);
    EXPECT_EQ(ActiveBeams(creature->Left().burstBeams), 0) << "the burst ends after beam_duration_3";
}

// A laser or spark period under a frame (a spark's with its random second added) would run the event
// again inside the frame that ran it, until the event queue gave up on the map.
TEST_F(CreatureX, LaserAndSparkUpdatesRunAtMostOnceAFrameWhateverTheirPeriod) {
    // A spark's delay is spark_freq plus up to one random second, so -1 gives a delay of zero or
    // less, and the lasers ask for zero outright. Both must be held back to the next frame.
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"laser_freq", "0"}, {"spark_freq", "-1"}});
    creature->ProcessEvent(Ev("<sparkLeft>"));
    creature->ProcessEvent(Ev("<sparkRight>"));
    for (int frame = 0; frame < 4; frame++) {
        // A game error reaches the test as an exception, so an event queue that gave up would fail
        // here, at the frame that caused it.
        ASSERT_NO_THROW(Frame());
        for (const char* name : {"<updateLasers>", "<sparkLeft>", "<sparkRight>"}) {
            // A count of 1 shows two things: the event did run again later instead of stopping,
            // and it did not pile up a second chain.
            EXPECT_EQ(Queued(creature, name), 1) << name << " after frame " << frame;
        }
    }
}

TEST_F(CreatureX, InMultiplayerTheNextSparkStillComesOneToTwoSecondsAfterTheLast) {
    // With spark_freq 1 the next spark is due after 1000 ms plus a random part of up to 1000 ms,
    // so between 1000 and 2000 ms.
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"spark_freq", "1"}});
    std::set<int> seen;
    // Each call counts the sparks it has not met before: the insert reports true only for a new
    // handle. An old spark effect that is still in the world is therefore not taken for the next
    // one.
    auto newSparks = [&seen] {
        return CountEntities([&seen](zkEntity* ent) {
            return std::string(ent->spawnArgs.GetString("fx")) == "fx/spark" &&
                   seen.insert(gameLocal.HandleOf(ent)).second;
        });
    };
    gameLocal.multiplayerRandomSeed = 1;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        // The previous pass left its own next spark in the queue. Were it not cancelled, two
        // chains would run and the wrong one could end the wait below early.
        creature->CancelEvents(Ev("<sparkLeft>"));
        {
            // The multiplayer setting covers just the call that draws the random delay; the frames
            // that wait for the result run outside it.
            const ScopedMultiplayerSeed multiplayer(gameLocal.multiplayerRandomSeed);
            creature->ProcessEvent(Ev("<sparkLeft>"));
        }
        // This call also marks the immediate spark as seen. Without it the loop below would find
        // that spark and stop at once with a wait of zero.
        ASSERT_EQ(newSparks(), 1) << "the spark of the call";
        const int start = gameLocal.time;
        // The limit of 2100 ms ends the wait if no spark comes, and it lies above the allowed 2016
        // ms, so a missing spark fails the upper check.
        while (newSparks() == 0 && gameLocal.time < start + 2100) {
            Frame();
        }
        EXPECT_GE(gameLocal.time - start, 1000);
        EXPECT_LE(gameLocal.time - start, 2000 + 16);
    }
}

TEST_F(CreatureX, ARetractBeamAHundredUnitsOutArrivesInThreeSteps) {
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"retract_speed", "50"}});
    wqBeamSystem* retract = BeamOf(creature->Left().retractBeam);
    zkVec3 home;
    zkMat3 axis;
    ASSERT_TRUE(creature->GetJointWorldTransformByName("knee1", home, axis));
    // The free end is placed 100 units from the joint by hand so that the number of steps is
    // known. At 50 units a step it stands at 50 after the event itself and at 0 after the next
    // frame.
    retract->SetTargetLocation(home + zkVec3(0, 100, 0));
    creature->ProcessEvent(Ev("<leftGunDeath>"));
    EXPECT_LT((retract->GetTargetLocation() - (home + zkVec3(0, 50, 0))).Length(), 0.01f);
    EXPECT_FALSE(creature->AI_LEFT_DAMAGED.Get());
    Frame();
    EXPECT_LT((retract->GetTargetLocation() - home).Length(), 0.01f);
    // Arriving and dying are separate steps: the beam is home now, but the gun dies only when the
    // following step finds nothing left to pull in.
    EXPECT_FALSE(creature->AI_LEFT_DAMAGED.Get());
    Frame();
    EXPECT_TRUE(creature->AI_LEFT_DAMAGED.Get()) << "the third step finds it home";
    EXPECT_FALSE(retract->IsActivated());
}

TEST_F(CreatureX, AGunDeathWithoutAnEnemyBurstsAlongTheGunJoint) {
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 30.0f, {{"def_beamRetract", ""}});
    // The creature must have no enemy here, since the case under test is the one in which the
    // burst takes its direction from the joint.
    ASSERT_EQ(creature->GetEnemy(), nullptr);
    creature->ProcessEvent(Ev("<rightGunDeath>"));
    zkVec3 origin;
    zkMat3 axis;
    ASSERT_TRUE(creature->GetJointWorldTransformByName("knee2", origin, axis));
    const zkList<int>& burst = creature->Right().burstBeams;
    ASSERT_EQ(ActiveBeams(burst), 4);
    for (int i = 0; i < burst.Num(); i++) {
        // The product of the two directions is the cosine of the angle between them, so 0.7 allows
        // each beam about 45 degrees off the joint's forward axis.
        EXPECT_GT(Aim(BeamOf(burst[i])) * axis[0], 0.7f) << "within the spread about the joint's forward axis";
    }
    // The left gun is still alive, so the skin is the one that lacks the right gun, not the one
    // that lacks both.
    EXPECT_EQ(creature->GetSkin(), declManager->FindSkin("skins/noright", false));
}

TEST_F(CreatureX, TheHealthTickCatchesUpAStepAFrameAndStopsAtTheSpawnHealth) {
    // A period of 1 ms is far shorter than a frame, so the next tick is always overdue. One step
    // of 5 is still the most a frame may add, which makes the health easy to follow.
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"recharge_delta", "5"}, {"recharge_period", "1"}});
    creature->health = 80;
    creature->AI_HEALTH_TICK.Set(true);
    Frame();
    EXPECT_EQ(creature->health, 80) << "only while recharging";
    creature->AI_RECHARGING.Set(true);
    // From 80, four steps of 5 reach the spawn health of 100. The tick flag is still set after the
    // fourth, because it takes one more tick to find the health full and clear it.
    for (const int expected : {85, 90, 95, 100}) {
        Frame();
        EXPECT_EQ(creature->health, expected) << "the schedule lies in the past: a step every frame";
        EXPECT_TRUE(creature->AI_HEALTH_TICK.Get());
    }
    Frame();
    EXPECT_EQ(creature->health, 100) << "never above the spawn health";
    EXPECT_FALSE(creature->AI_HEALTH_TICK.Get());
    // The schedule starts at 0 and moves on by one period a tick, not to the current time. Five
    // ticks of 1 ms, four that healed and one that stopped, give 5; the frame before the recharge
    // added nothing.
    EXPECT_EQ(creature->NextHealthTickTime(), 5);
    Frame();
    EXPECT_EQ(creature->health, 100);
}

// ---- damage and death ----

TEST_F(CreatureX, APlayersTelefragOnlyChangesABosssState) {
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"boss", "1"}});
    // The player is created but never spawned, as it serves only as the attacker whose type is
    // looked at.
    zkClass* player = zkPlayer::Type.CreateInstance();
    // The damage name is in capitals here and in small letters below, so the telefrag rule has to
    // ignore case.
    creature->Damage(nullptr, static_cast<zkEntity*>(player), zkVec3(1, 0, 0), "DAMAGE_TELEFRAG", 1.0f, -1);
    delete player;
    EXPECT_EQ(creature->health, 100);
    EXPECT_EQ(IdealStateName(creature), "state_Telefragged");
    // With no attacker the same damage takes the normal path and kills, which shows that the rule
    // depends on who deals it.
    creature->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_telefrag", 1.0f, -1);
    EXPECT_TRUE(creature->AI_DEAD.Get()) << "from anyone else it is plain damage";
}

TEST_F(CreatureX, ADeathPointKeepsTheBodyUntilSplashDamageEndsIt) {
    wqCreatureX* creature = SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"boss", "1"}, {"use_death_point", "1"}});
    // The contents are noted while the creature lives, because a death point must leave them
    // unchanged, whereas a boss without one loses them on death.
    const int contents = creature->GetPhysics()->GetContents();
    creature->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_telefrag", 1.0f, -1);
    EXPECT_TRUE(creature->AI_DEAD.Get());
    EXPECT_EQ(IdealStateName(creature), "state_Predeath");
    EXPECT_FALSE(creature->entityFlags.takedamage);
    EXPECT_EQ(creature->GetPhysics()->GetContents(), contents) << "the body stays";
    EXPECT_EQ(creature->Left().laserRoot, 0) << "the root lasers go";
    // The first death may have left this flag set, so it is cleared to make sure the second kill
    // is what raises it.
    creature->AI_DAMAGE.Set(false);
    creature->Killed(nullptr, nullptr, 10, zkVec3(1, 0, 0), -1);
    EXPECT_TRUE(creature->AI_DAMAGE.Get()) << "a second kill only flags damage";
    EXPECT_EQ(IdealStateName(creature), "state_Predeath");
    // The script lets damage in again; a plain hit does nothing more, splash damage ends it.
    creature->entityFlags.takedamage = true;
    // With damage allowed again, a hit that is not splash damage has to leave the creature in its
    // waiting state.
    creature->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_7", 1.0f, -1);
    EXPECT_EQ(IdealStateName(creature), "state_Predeath");
    creature->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_splash", 1.0f, -1);
    EXPECT_EQ(IdealStateName(creature), "state_RealDeath");
    EXPECT_FALSE(creature->entityFlags.takedamage);
}

TEST_F(CreatureX, ABossDiesLeavingADeathClipAndStopsItsSparks) {
    wqCreatureX* creature =
        SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"boss", "1"}, {"def_deathclip", "test_deathclip"}});
    // The sparks are started by hand, and the check that one is queued gives the later count of 0
    // its meaning: death removed it.
    creature->ProcessEvent(Ev("<sparkLeft>"));
    EXPECT_EQ(Queued(creature, "<sparkLeft>"), 1);
    creature->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_telefrag", 1.0f, -1);
    EXPECT_TRUE(creature->AI_DEAD.Get());
    EXPECT_EQ(IdealStateName(creature), "state_Killed");
    EXPECT_EQ(Queued(creature, "<sparkLeft>"), 0);
    // Without a death point the body gives up its contents, and the death clip spawned in its
    // place has contents of its own.
    EXPECT_EQ(creature->GetPhysics()->GetContents(), 0);
    const int clips = CountEntities([](zkEntity* ent) {
        return std::string(ent->spawnArgs.GetString("classname")) == "test_deathclip" &&
               ent->GetPhysics()->GetContents() == 8;
    });
    EXPECT_EQ(clips, 1) << "one death clip with contents 8";
    // The frames after death must run without an error even though sparks and beams that the
    // creature used have gone.
    EXPECT_EQ(GameError([this] { Frames(3); }), "");
}

TEST_F(CreatureX, ABossFightRunsThroughTwoRechargePhasesBothGunDeathsAndDeath) {
    wqCreatureX* creature =
        SpawnCreature(zkVec3(0, 0, 1), 0.0f, {{"boss", "1"}, {"def_deathclip", "test_deathclip"}});
    zkActor* foe = SpawnVictim(zkVec3(500, 0, 1));
    creature->SetEnemy(foe);
    EXPECT_EQ(CallInt(creature, Ev("sunBeamOn")), 1);
    Frames(20);
    creature->ProcessEvent(Ev("sunBeamOff"));

    // The first phase costs the left gun.
    StartRecharge(creature);
    creature->Recharger(creature->Left())->health = 0;
    // The left gun's death is due 900 ms after the kill; the remaining 400 ms give its retract
    // beam time to come home.
    RunUntil(gameLocal.time + 1300);
    EXPECT_TRUE(creature->AI_LEFT_DAMAGED.Get());
    EXPECT_FALSE(creature->AI_RIGHT_DAMAGED.Get());
    EXPECT_EQ(Queued(creature, "<sparkLeft>"), 1);
    EXPECT_EQ(creature->GetSkin(), declManager->FindSkin("skins/noleft", false));
    EXPECT_FALSE(BeamOf(creature->Left().retractBeam)->IsActivated()) << "pulled home";
    creature->ProcessEvent(Ev("endRecharge"));
    creature->AI_RECHARGING.Set(false);

    // Only the right laser answers now.
    EXPECT_EQ(CallInt(creature, Ev("sunBeamOn")), 1);
    EXPECT_FALSE(creature->Left().laserOn);
    EXPECT_TRUE(creature->Right().laserOn);
    Frames(10);
    creature->ProcessEvent(Ev("sunBeamOff"));

    // The second phase costs the right gun.
    StartRecharge(creature);
    creature->Recharger(creature->Right())->health = 0;
    // The right gun's delay is 100 ms longer than the left one's, so the wait is longer by the
    // same amount.
    RunUntil(gameLocal.time + 1400);
    EXPECT_TRUE(creature->AI_RIGHT_DAMAGED.Get());
    EXPECT_EQ(creature->GetSkin(), declManager->FindSkin("skins/noguns", false));
    creature->ProcessEvent(Ev("endRecharge"));
    creature->AI_RECHARGING.Set(false);
    EXPECT_EQ(CallInt(creature, Ev("sunBeamOn")), 0) << "no gun left to fire";

    creature->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_telefrag", 1.0f, -1);
    EXPECT_TRUE(creature->AI_DEAD.Get());
    EXPECT_EQ(IdealStateName(creature), "state_Killed");
    // Both flags were set by the gun deaths, so finding them down shows that the creature's death
    // clears them. Left set, they would keep a dead creature's guns zapping.
    EXPECT_FALSE(creature->AI_LEFT_DAMAGED.Get());
    EXPECT_FALSE(creature->AI_RIGHT_DAMAGED.Get());
    EXPECT_EQ(Queued(creature, "<sparkLeft>") + Queued(creature, "<sparkRight>"), 0);
    EXPECT_EQ(GameError([this] { Frames(5); }), "");
}

}  // namespace
