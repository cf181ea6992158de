// The vomiter: one eruption per wake-up, damage to what stands in its
// damage volume at its rate, bursts of movables that vanish on collision or
// after their time as its chance says, a vomit time of 0 that gives one
// pulse and one burst, death that ends it all once, the erupt effect that
// goes with it, and a wake-up that survives a loaded save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/entity/EntityFx.h"
#include "game/props/Moveable.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/Vomiter.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/world/WorldPiecesFixture.h"

namespace {

// Shared by every probe and kept outside them, so the notes stay readable after a probe is gone.
// SetUp clears it between tests.
std::vector<std::string>& EffectLog() {
    static std::vector<std::string> log;
    return log;
}

// Stands in for an effect entity: notes what it is told.
class EffectProbe : public zkEntity {
    ZK_CLASS_PROTOTYPE(EffectProbe)

public:
    void Event_Activate(zkEntity* activator) {
        EffectLog().push_back(std::string(GetName()) + " activate by " + (activator ? activator->GetName() : "-"));
    }
    // Notes the event and does nothing more, so a killed probe stays in the world until something
    // else removes it.
    void Event_Kill() { EffectLog().push_back(std::string(GetName()) + " kill"); }
};

// A vomiter whose effects are probes; the effects it asked for are noted with their normal.
class SpyVomiter : public wqVomiter {
    ZK_CLASS_PROTOTYPE(SpyVomiter)

public:
    // Takes the place of the real effect spawn. It records the request in asked, spawns a probe
    // named after the effect and the number of requests so far, and hands that probe to the
    // caller's event. The first request for fx/spew therefore gives a probe called "fx/spew_1",
    // the name the tests look for in EffectLog.
    void SpawnFxAndNotify(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                          const zkEventDef* event, bool broadcast) override {
        (void)origin;
        (void)axis;
        (void)broadcast;
        // An unset effect key counts as no request: it neither grows asked nor uses up a number in
        // the probe names.
        if (fxName == nullptr || fxName[0] == '\0') {
            return;
        }
        zkVec3 normal;
        // The info is read without a null check, so a caller that names an effect must also pass
        // its info.
        info->GetVector(wqFxInfo::VECTOR_NORMAL, normal);
        asked.push_back(std::string(fxName) + (info->GetRemoveWhenDone() ? " once" : " kept"));
        zkDict args;
        args.Set("name", (std::string(fxName) + "_" + std::to_string(asked.size())).c_str());
        zkEntity* probe = gameLocal.SpawnEntityType(EffectProbe::Type, &args);
        if (event != nullptr) {
            // Handled at once and not queued, so the vomiter already knows its probe when this
            // call returns.
            ProcessEvent(event, probe);
        }
    }
    std::vector<std::string> asked;
};

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, EffectProbe)
    ZK_EVENT(EV_Activate, EffectProbe::Event_Activate)
    ZK_EVENT(EV_FxKill, EffectProbe::Event_Kill)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqVomiter, SpyVomiter)
ZK_END_CLASS

namespace {

using namespace worldpieces;

class Vomiters : public WorldPiecesTest {
protected:
    void SetUp() override {
        WorldPiecesTest::SetUp();
        // The same names as the snd_ keys in SpawnVomiter; a new sound key there needs its name
        // here too.
        pieceDecls.soundShaders = {"vomit_idle", "vomit_wake", "vomit_erupt", "vomit_pain", "vomit_die"};
        EffectLog().clear();
        mapLogicActivations.clear();
        Begin();
    }

    // Gives a complete vomiter whose numbers the tests count on. The least and greatest delay are
    // equal, which leaves nothing random in the time between a wake-up and its eruption.
    SpyVomiter* SpawnVomiter(const Keys& extra = {}) {
        Keys keys = {{"name", "vomiter"},
                     {"model", "blob"},
                     {"origin", "100 30 8"},
                     {"mins", "-8 -8 -8"},
                     {"maxs", "8 8 8"},
                     {"health", "20"},
                     {"def_trigger", "vomit_volume"},
                     {"offset_trigger", "40 0 0"},
                     {"triggerpass_mins", "-16 -16 -16"},
                     {"triggerpass_maxs", "16 16 16"},
                     {"fx_vomit", "fx/spew"},
                     {"fx_death1", "fx/splat"},
                     {"fx_death2", "fx/gush"},
                     {"def_damage", "damage_vomit"},
                     {"def_movable", "vomit_chunk"},
                     {"numMovables", "3"},
                     {"minMovableVel", "100"},
                     {"maxMovableVel", "200"},
                     {"movableRemoveTime", "5"},
                     {"secBetweenDamage", "0.5"},
                     {"secBetweenMovables", "1"},
                     {"minDelay", "1"},
                     {"maxDelay", "1"},
                     {"vomitTime", "2"},
                     {"target", "alarm"},
                     {"snd_idle", "vomit_idle"},
                     {"snd_wakeup", "vomit_wake"},
                     {"snd_erupt", "vomit_erupt"},
                     {"snd_pain", "vomit_pain"},
                     {"snd_die", "vomit_die"}};
        // The extra keys go in after the defaults, so a test changes a default by naming its key
        // again and relies on the later entry winning: {"vomitTime", "0"} follows the default of
        // "2".
        keys.insert(keys.end(), extra.begin(), extra.end());
        return Spawn<SpyVomiter>(keys);
    }
    // A solid box 16 units wide that can be hurt. Contents, health and takedamage are set by hand
    // after the spawn, so they hold whatever the spawn itself chose.
    zkEntity* Body(const char* name, const char* origin, int health = 100) {
        auto* body =
            Spawn<RecordingTarget>({{"name", name}, {"origin", origin}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
        body->GetPhysics()->SetContents(1);
        body->health = health;
        body->entityFlags.takedamage = true;
        return body;
    }
    static int Count(const std::vector<std::string>& list, const std::string& item) {
        int count = 0;
        for (const std::string& s : list) {
            count += s == item ? 1 : 0;
        }
        return count;
    }
    // Walks the whole entity table, so it finds every movable in the world, whichever vomiter
    // threw it. The pointers are good until the movables are removed.
    static std::vector<zkMoveable*> Movables() {
        std::vector<zkMoveable*> found;
        for (int i = 0; i < MAX_GENTITIES; i++) {
            zkEntity* ent = gameLocal.entities[i];
            if (ent != nullptr && ent->IsType(zkMoveable::Type)) {
                found.push_back(static_cast<zkMoveable*>(ent));
            }
        }
        return found;
    }
    // Wakes without an activator. The effect log still reads "by vomiter", because the vomiter
    // names itself when it starts its effect.
    void Wake(wqVomiter* vomiter) { vomiter->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr)); }
};

TEST_F(Vomiters, SpawningBuildsTheVolumeInFrontAndTheKeptEffectAndStartsTheIdleLoop) {
    SpyVomiter* vomiter = SpawnVomiter();
    zkEntity* volume = vomiter->GetDamageTrigger();
    ASSERT_NE(volume, nullptr);
    EXPECT_STREQ(volume->spawnArgs.GetString("mins"), "-16 -16 -16") << "the triggerpass_ keys, prefix removed";
    EXPECT_STREQ(volume->spawnArgs.GetString("target"), "vomiter");
    EXPECT_STREQ(volume->spawnArgs.GetString("bind"), "vomiter");
    // The vomiter's origin 100 30 8 plus offset_trigger 40 0 0.
    EXPECT_TRUE(volume->GetPhysics()->GetOrigin().Compare(zkVec3(140, 30, 8), 0.01f));
    // The erupt effect is asked for once at spawn and kept for later eruptions; the two death
    // effects are not asked for until the vomiter dies.
    EXPECT_EQ(vomiter->asked, std::vector<std::string>{"fx/spew kept"});
    ASSERT_NE(vomiter->GetEruptFx(), nullptr);
    EXPECT_TRUE(vomiter->IsIdling());
    EXPECT_EQ(Starts(vomiter), std::vector<std::string>{"vomit_idle@20/0"});
    EXPECT_TRUE(vomiter->entityFlags.takedamage);
    EXPECT_EQ(vomiter->GetPhysics()->GetContents(), 1);
    Frame();
    EXPECT_EQ(CurrentAnim(vomiter), Anim(vomiter, "idle"));
}

TEST_F(Vomiters, OneWakeUpGivesOneEruptionAndAWakeUpDuringItIsIgnored) {
    SpyVomiter* vomiter = SpawnVomiter();
    RunFor(32);
    const int woken = gameLocal.time;
    Wake(vomiter);
    // The second wake-up arrives while the first is still waiting to erupt, and must not start the
    // wake sound again.
    Wake(vomiter);
    EXPECT_TRUE(vomiter->IsAwake());
    EXPECT_EQ(Count(Starts(vomiter), "vomit_wake@0/0"), 1);
    // The 3000 ms limit ends the loop if no eruption comes, so a broken vomiter fails the
    // assertion below and does not hang the test.
    while (!vomiter->IsErupting() && gameLocal.time < woken + 3000) {
        Frame();
    }
    ASSERT_TRUE(vomiter->IsErupting());
    EXPECT_GE(gameLocal.time - woken, 1100);
    // The eruption can only be seen at a frame's end, so the upper bound allows one more frame of
    // 16 ms.
    EXPECT_LE(gameLocal.time - woken, 1100 + 16);
    EXPECT_EQ(CurrentAnim(vomiter), Anim(vomiter, "spew"));
    EXPECT_EQ(EffectLog(), std::vector<std::string>{"fx/spew_1 activate by vomiter"});
    Wake(vomiter);
    EXPECT_EQ(Count(Starts(vomiter), "vomit_wake@0/0"), 1) << "ignored while erupting";
    // The vomit time is 2 seconds, so 2100 ms reaches just past the end of the eruption.
    RunFor(2100);
    EXPECT_FALSE(vomiter->IsErupting());
    EXPECT_FALSE(vomiter->IsAwake());
    EXPECT_EQ(Count(Starts(vomiter), "vomit_erupt@0/0"), 1);
    EXPECT_EQ(EffectLog(), (std::vector<std::string>{"fx/spew_1 activate by vomiter", "fx/spew_1 kill"}));
    RunFor(3000);
    EXPECT_EQ(Count(Starts(vomiter), "vomit_erupt@0/0"), 1) << "asleep until woken again";
    Wake(vomiter);
    // Longer than the 1116 ms allowed above and far shorter than the end of the eruption that
    // follows.
    RunFor(1200);
    EXPECT_TRUE(vomiter->IsErupting()) << "ready for the next wake-up";
}

TEST_F(Vomiters, WhatStandsInTheVolumeIsHurtAtTheRateWhileTheEruptionRuns) {
    // Ten seconds outlast the 2100 ms measured below, so the eruption cannot run out while pulses
    // are counted.
    SpyVomiter* vomiter = SpawnVomiter({{"vomitTime", "10"}});
    // The volume reaches from 124 to 156 in x. This body covers 132 to 148 and lies inside it,
    // while the other starts at 192 and is clear of it.
    zkEntity* inside = Body("inside", "140 30 8");
    zkEntity* outside = Body("outside", "200 30 8");
    RunFor(32);
    // Sent straight to the vomiter, which skips the wake-up and its delay.
    vomiter->ProcessEvent(&EV_WqErupt, 1);
    EXPECT_EQ(inside->health, 100) << "the first pulse comes with the next events";
    Frame();
    EXPECT_EQ(inside->health, 97);
    std::vector<int> hurtAt = {gameLocal.time};
    int lastHealth = inside->health;
    // Starts at the first pulse seen. With 500 to 516 ms between pulses the fifth comes after 2064
    // ms at the latest, and a sixth not before 2500 ms, so the window holds exactly five.
    while (gameLocal.time < hurtAt[0] + 2100) {
        Frame();
        if (inside->health != lastHealth) {
            EXPECT_EQ(lastHealth - inside->health, 3) << "one pulse of damage_vomit";
            lastHealth = inside->health;
            hurtAt.push_back(gameLocal.time);
        }
    }
    ASSERT_EQ(hurtAt.size(), 5u) << "twice a second";
    for (size_t i = 1; i < hurtAt.size(); i++) {
        EXPECT_GE(hurtAt[i] - hurtAt[i - 1], 500);
        EXPECT_LE(hurtAt[i] - hurtAt[i - 1], 516);
    }
    EXPECT_EQ(outside->health, 100);
    EXPECT_EQ(vomiter->health, 20) << "not hurt by its own pulses";
    vomiter->UnErupt();
    const int stopped = inside->health;
    // Four more pulses would fit in this time, so unchanged health shows that UnErupt also stopped
    // the pulse that was due.
    RunFor(2000);
    EXPECT_EQ(inside->health, stopped);
}

TEST_F(Vomiters, ZeroIntervalsRepeatOncePerFrameInsteadOfHangingTheFrame) {
    SpyVomiter* vomiter = SpawnVomiter({{"vomitTime", "10"}, {"secBetweenDamage", "0"}, {"secBetweenMovables", "0"},
                                        {"numMovables", "1"}, {"health", "1000"}});
    zkEntity* inside = Body("inside", "140 30 8", 1000);
    RunFor(32);
    vomiter->ProcessEvent(&EV_WqErupt, 1);
    // The first pulse and the first burst run in this frame, so the loop below checks before it
    // steps: in round 3 the body is at 991 and three movables are out.
    Frame();
    for (int frame = 1; frame <= 5; frame++) {
        EXPECT_EQ(inside->health, 1000 - 3 * frame) << frame;
        EXPECT_EQ(Movables().size(), static_cast<size_t>(frame)) << frame;
        Frame();
    }
}

TEST_F(Vomiters, AVomitTimeOfZeroGivesOnePulseAndOneBurst) {
    SpyVomiter* vomiter = SpawnVomiter({{"vomitTime", "0"}});
    zkEntity* inside = Body("inside", "140 30 8");
    RunFor(32);
    vomiter->ProcessEvent(&EV_WqErupt, 1);
    // Many times the damage interval of 0.5 s and the burst interval of 1 s, so a repeat would
    // show up as more damage or a fourth movable. It is still less than the 5 seconds of
    // movableRemoveTime.
    RunFor(3000);
    EXPECT_FALSE(vomiter->IsErupting());
    EXPECT_EQ(inside->health, 97);
    EXPECT_EQ(Movables().size(), 3u);
}

TEST_F(Vomiters, TheGoAwayChanceDecidesHowEveryMovableOfABurstLeaves) {
    for (const char* chance : {"1", "0"}) {
        SCOPED_TRACE(chance);
        // The vomit time of 1.5 s leaves room for bursts at 0 and 1 s but not at 2 s, which makes
        // two bursts of three.
        SpyVomiter* vomiter = SpawnVomiter({{"name", chance[0] == '1' ? "always" : "never"}, {"GoAwayChance", chance},
                                            {"vomitTime", "1.5"}});
        RunFor(32);
        vomiter->ProcessEvent(&EV_WqErupt, 1);
        RunFor(2000);
        const std::vector<zkMoveable*> thrown = Movables();
        ASSERT_EQ(thrown.size(), 6u) << "two bursts of three";
        for (zkMoveable* movable : thrown) {
            if (chance[0] == '1') {
                EXPECT_STREQ(movable->spawnArgs.GetString("removeOnCollision"), "1");
                EXPECT_EQ(movable->spawnArgs.FindKey("removeTime"), nullptr);
            } else {
                // The 5 of movableRemoveTime, written back as a float with six decimals. Just one
                // of the two keys may be set on a movable, so each branch also checks that the
                // other is missing.
                EXPECT_STREQ(movable->spawnArgs.GetString("removeTime"), "5.000000");
                EXPECT_EQ(movable->spawnArgs.FindKey("removeOnCollision"), nullptr);
            }
            EXPECT_FALSE(movable->entityFlags.takedamage);
        }
        // Movables() looks at the whole world, so what the first pass leaves behind would be
        // counted again in the second and give 12 where 6 are expected.
        for (zkMoveable* movable : thrown) {
            delete movable;
        }
        delete vomiter;
        Frame();
    }
}

TEST_F(Vomiters, AThrownMovableLeavesUpwardsAtASpeedInItsRange) {
    // Eight movables in the single burst give eight samples of the random speed and direction.
    SpyVomiter* vomiter = SpawnVomiter({{"vomitTime", "0"}, {"numMovables", "8"}});
    RunFor(32);
    vomiter->ProcessEvent(&EV_WqErupt, 1);
    Frame();
    const std::vector<zkMoveable*> thrown = Movables();
    ASSERT_EQ(thrown.size(), 8u);
    for (zkMoveable* movable : thrown) {
        const zkVec3 velocity = movable->GetPhysics()->GetLinearVelocity();
        const float speed = velocity.Length();
        // The velocity is read after a full frame has run, so both ends of the range get a slack
        // of 1.
        EXPECT_GE(speed, 100.0f - 1.0f) << velocity.ToString(2);
        EXPECT_LE(speed, 200.0f + 1.0f) << velocity.ToString(2);
        EXPECT_GT(velocity.z, 0.0f) << "up plus a random upward part";
    }
}

TEST_F(Vomiters, DeathEndsTheEruptionOnceAndASecondKillingBlowDoesNothing) {
    // Carries the name in the vomiter's target key, so its activation shows that death fires the
    // targets, with the attacker as activator.
    Spawn<RecordingTarget>({{"name", "alarm"}});
    zkEntity* shooter = Spawn<RecordingTarget>({{"name", "shooter"}});
    SpyVomiter* vomiter = SpawnVomiter({{"vomitTime", "10"}});
    RunFor(32);
    vomiter->ProcessEvent(&EV_WqErupt, 1);
    RunFor(100);
    vomiter->Damage(shooter, shooter, zkVec3(1, 0, 0), "damage_lethal", 1.0f, -1);
    // No frame has run since the blow, so the damage call itself must end the eruption and the
    // idle loop.
    EXPECT_FALSE(vomiter->IsErupting());
    EXPECT_FALSE(vomiter->IsIdling());
    EXPECT_EQ(Count(Starts(vomiter), "vomit_die@0/0"), 1);
    const std::vector<int> stops = Stops(vomiter);
    EXPECT_EQ(std::count(stops.begin(), stops.end(), SOUND_CHANNEL_IDLE_LOOP), 1);
    // The first entry dates from the spawn. The death effects follow it and are marked to be
    // removed when done, as nothing reuses them.
    EXPECT_EQ(vomiter->asked, (std::vector<std::string>{"fx/spew kept", "fx/splat once", "fx/gush once"}));
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"alarm by shooter"});
    EXPECT_EQ(CurrentAnim(vomiter), Anim(vomiter, "death"));
    Frame();
    EXPECT_EQ(Count(EffectLog(), "fx/spew_1 kill"), 1);

    // The dead vomiter is still in the world and can be hit, so sounds, effects and targets are
    // counted again to show that nothing runs twice.
    vomiter->Damage(shooter, shooter, zkVec3(1, 0, 0), "damage_lethal", 1.0f, -1);
    EXPECT_EQ(Count(Starts(vomiter), "vomit_die@0/0"), 1);
    EXPECT_EQ(vomiter->asked.size(), 3u);
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    Wake(vomiter);
    RunFor(3000);
    EXPECT_FALSE(vomiter->IsErupting()) << "the dead do not wake";
}

TEST_F(Vomiters, PainPlaysThePainAnimAndIdlesAfter) {
    // The default health is 20; 100 leaves the vomiter well alive after a blow of 3, so this is
    // pain and not death.
    SpyVomiter* vomiter = SpawnVomiter({{"health", "100"}});
    RunFor(32);
    vomiter->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_vomit", 1.0f, -1);
    EXPECT_EQ(vomiter->health, 97);
    EXPECT_EQ(CurrentAnim(vomiter), Anim(vomiter, "pain"));
    EXPECT_EQ(Count(Starts(vomiter), "vomit_pain@0/0"), 1);
    // The pain time plus one frame, so that the change back to idle has been handled.
    RunFor(PAIN_MS + 16);
    EXPECT_EQ(CurrentAnim(vomiter), Anim(vomiter, "idle"));
}

TEST_F(Vomiters, ADormantVomiterToldToEruptGoesBackToSleep) {
    SpyVomiter* vomiter = SpawnVomiter();
    Wake(vomiter);
    // Set by hand after the wake-up, so the vomiter is awake and dormant when the order to erupt
    // comes. It must drop both the eruption and the wake-up.
    vomiter->entityFlags.isDormant = true;
    vomiter->ProcessEvent(&EV_WqErupt, 1);
    EXPECT_FALSE(vomiter->IsErupting());
    EXPECT_FALSE(vomiter->IsAwake());
}

TEST_F(Vomiters, RemovingTheVomiterRemovesItsEffect) {
    SpyVomiter* vomiter = SpawnVomiter();
    // Keeps a handle and not the pointer, which would dangle once the effect is gone; a handle to
    // a removed entity resolves to null.
    const int effect = gameLocal.HandleOf(vomiter->GetEruptFx());
    ASSERT_NE(effect, 0);
    delete vomiter;
    Frame();
    EXPECT_EQ(gameLocal.EntityForHandle(effect), nullptr);
}

TEST_F(Vomiters, AWokenVomiterErruptsOnTimeAfterALoadedSaveWithItsEffect) {
    SpyVomiter* vomiter = SpawnVomiter();
    RunFor(32);
    Wake(vomiter);
    const int woken = gameLocal.time;
    // Saves in the middle of the delay: 500 of about 1100 ms have passed, so the remaining 600 ms
    // must come back with the save.
    RunFor(500);
    ASSERT_EQ(SaveAndLoad(), "");
    // Loading builds new entities, so the old pointer is dead and the vomiter is looked up by
    // name.
    auto* back = static_cast<SpyVomiter*>(gameLocal.FindEntity("vomiter"));
    ASSERT_TRUE(back != nullptr && back->IsType(SpyVomiter::Type));
    EXPECT_TRUE(back->IsAwake());
    ASSERT_NE(back->GetEruptFx(), nullptr);
    EXPECT_STREQ(back->GetEruptFx()->GetName(), "fx/spew_1");
    ASSERT_NE(back->GetDamageTrigger(), nullptr);
    // Drops what was noted before and during the load, so the last check sees just the activation
    // of the restored effect.
    EffectLog().clear();
    while (!back->IsErupting() && gameLocal.time < woken + 3000) {
        Frame();
    }
    EXPECT_TRUE(back->IsErupting());
    // Counted from the wake-up before the save, so a delay that started over on loading would take
    // about 1600 ms and fail here.
    EXPECT_LE(gameLocal.time - woken, 1100 + 16);
    EXPECT_EQ(EffectLog(), std::vector<std::string>{"fx/spew_1 activate by vomiter"});
}

}  // namespace
