// The trigger zone, velocity zone and removal volume on the hall map: targets
// on every entry and exit, the per-entity script call of every frame (and
// the call that names no function), velocity carried along one direction
// and stopped at the edge, the "setvelocity" blend, which monsters a
// current damages, what the removal volume clears and what it leaves, and
// the zones' state through a save.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/AI.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/TriggerZones.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/zones/ZoneFixture.h"

namespace {

using triggertest::TriggerBox;
using zonetest::KeyList;

class TriggerZones : public zonetest::ZoneWorld {
protected:
    // T has to match the spawn class behind the classname, since Named only records a test failure
    // on a mismatch and still casts the pointer.
    template <class T>
    T* StartOne(const char* classname, KeyList keys) {
        StartZoneMap({{classname, "zone", TriggerBox(), std::move(keys)}});
        return Named<T>("zone");
    }

    static float ScriptFloat(const char* name) { return triggertest::ScriptFloatValue(name); }
};

TEST_F(TriggerZones, ATriggerZoneFiresItsTargetsOnEntryAndExitAndCallsItsFunctionEveryFrame) {
    auto* zone = StartOne<wqTriggerZone>("zone_trigger", {{"target", "recorder"}, {"inCallRef", "inside_test"}});
    SpawnTarget("recorder");
    // The recorder is spawned after the map has started, when the zone has already spawned, so the
    // zone must collect its targets again to find it.
    zone->CollectTargets();
    zkEntity* a = SpawnCrate("a", OutsideBox());
    // The offset of 20 keeps the two 8-unit crates apart once the other one is moved to the same
    // spot.
    zkEntity* b = SpawnCrate("b", InsideBox() + zkVec3(20, 0, 0));
    Step();
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"recorder by b"}));
    EXPECT_EQ(ScriptFloat("inside_count"), 1.0f);
    EXPECT_EQ(triggertest::ScriptEntityName("inside_last"), "b");

    a->SetOrigin(InsideBox());
    Step();
    Step();
    Step();
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"recorder by b", "recorder by a"}));
    // The first step made one call for b; the next three made two each, for a and b, so 1 + 3 · 2
    // = 7. The targets fired just once more in that time, for a's entry.
    EXPECT_EQ(ScriptFloat("inside_count"), 7.0f) << "one call per entity inside per frame";

    mapLogicActivations.clear();
    a->SetOrigin(OutsideBox());
    b->SetOrigin(OutsideBox());
    Step();
    // The second step after leaving shows that an exit fires once per entity: two crates give two
    // activations, not four.
    Step();
    EXPECT_EQ(mapLogicActivations.size(), 2u);
    EXPECT_EQ(ScriptFloat("inside_count"), 7.0f);
}

TEST_F(TriggerZones, ATriggerZoneWhoseCallNamesNoFunctionCallsNothingAndOnlyWarnsAtBinding) {
    // Warnings are counted before the spawn, after it and after two frames with a crate inside,
    // which separates the one-time binding warning from anything a frame might add.
    const size_t mark = TestHost().common.warnings.size();
    auto* zone = StartOne<wqTriggerZone>("zone_trigger", {{"inCallRef", "no_such_function"}});
    const size_t afterSpawn = TestHost().common.warnings.size();
    EXPECT_GT(afterSpawn, mark) << "the binding warns";
    EXPECT_EQ(zone->GetInCall().GetFunction(), nullptr);
    SpawnCrate("a", InsideBox());
    Step();
    Step();
    EXPECT_EQ(ScriptFloat("inside_count"), 0.0f);
    EXPECT_EQ(TestHost().common.warnings.size(), afterSpawn) << "no warning per frame";
}

// Only the component along the zone's direction is replaced, not added to: with "0 0 500", a z of
// -300 becomes 500, not 200, and x and y stay. A zero velocity has no direction and changes
// nothing. On leaving, the whole velocity goes to zero, including the parts the zone never set.
TEST_F(TriggerZones, AVelocityZoneReplacesTheVelocityAlongItsDirectionAndStopsWhatLeaves) {
    const struct {
        const char* velocity;
        zkVec3 before;
        zkVec3 inside;
    } cases[] = {
        {"0 0 500", zkVec3(100, 20, -300), zkVec3(100, 20, 500)},
        {"300 0 0", zkVec3(-50, 40, 10), zkVec3(300, 40, 10)},
        {"0 0 0", zkVec3(-50, 40, 10), zkVec3(-50, 40, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.velocity);
        StartOne<wqVelocityZone>("zone_velocity", {{"velocity", c.velocity}});
        zkEntity* crate = SpawnCrate("crate", InsideBox());
        crate->GetPhysics()->SetLinearVelocity(c.before, 0);
        Step();
        EXPECT_EQ(crate->GetPhysics()->GetLinearVelocity(0), c.inside);
        crate->SetOrigin(OutsideBox());
        Step();
        EXPECT_EQ(crate->GetPhysics()->GetLinearVelocity(0), vec3Zero) << "stopped dead";
        // Each case gets a fresh world. The SetUp that follows is needed even after the last case,
        // because the test framework runs its own TearDown when the body ends.
        TearDown();
        SetUp();
    }
}

TEST_F(TriggerZones, SetVelocityBlendsFromTheCurrentVelocityOverTheInterpTime) {
    auto* zone = StartOne<wqVelocityZone>("zone_velocity", {{"velocity", "0 0 100"}, {"interpTime", "1"}});
    // The key is given in seconds and held in milliseconds.
    EXPECT_EQ(zone->GetInterpTime(), 1000);
    zone->ProcessEvent(&EV_WqSetvelocity, zkVec3(0, 0, 1100));
    const int start = gameLocal.time;
    gameLocal.time = start + 250;
    // A quarter of the blend has passed: 100 + 0.25 · (1100 − 100) = 350. No frame is stepped, so
    // the value depends on the clock alone.
    EXPECT_EQ(zone->GetVelocity(), zkVec3(0, 0, 350));
    gameLocal.time = start + 1000;
    EXPECT_EQ(zone->GetVelocity(), zkVec3(0, 0, 1100));
    gameLocal.time = start + 1500;
    // The second blend starts from the 1100 reached by the first, not from the spawn key. Half of
    // its 1000 ms later it stands midway between 1100 and 100, at 600.
    zone->ProcessEvent(&EV_WqSetvelocity, zkVec3(0, 0, 100));
    gameLocal.time = start + 2000;
    EXPECT_EQ(zone->GetVelocity(), zkVec3(0, 0, 600));
}

TEST_F(TriggerZones, AVelocityZoneDamagesWalkingMonstersButNotFlyersNorWhatTurnsToGravity) {
    const struct {
        const char* name;
        const char* classname;
        bool flying;
        bool damaged;
    } cases[] = {
        {"walking monster", "plain_ai", false, true},
        {"flying monster", "plain_ai", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* zone = StartOne<wqVelocityZone>(
            "zone_velocity", {{"velocity", "0 0 10"}, {"killmonsters", "1"}, {"def_monsterdamage", "zone_damage"}});
        auto* monster = static_cast<zkAI*>(SpawnMonster("monster", c.classname, zkVec3(150, 0, 1)));
        ASSERT_NE(monster, nullptr);
        // Both cases spawn the same definition, so the move type is the only difference that can
        // decide the damage.
        if (c.flying) {
            monster->move.type = MOVEMODE_FLY;
        }
        const int before = monster->health;
        // Calling the zone's handler directly tests the damage without depending on the frame's
        // search for entities in the box.
        zone->EntityInside(monster);
        EXPECT_EQ(monster->health < before, c.damaged);
        TearDown();
        SetUp();
    }
    auto* zone = StartOne<wqVelocityZone>("zone_velocity", {{"velocity", "0 0 10"},
                                                            {"reorient", "1"},
                                                            {"killmonsters", "1"},
                                                            {"def_monsterdamage", "zone_damage"}});
    // The cast holds because the turning_crate definition spawns a TurningCrate, which records
    // each turn event it receives.
    auto* turning = static_cast<TurningCrate*>(SpawnCrate("turning", InsideBox(), "turning_crate"));
    zone->EntityInside(turning);
    zone->EntityLeft(turning);
    // One call for being inside and one for leaving must produce exactly these two notes, both
    // with 1, and no axial note.
    EXPECT_EQ(turning->told, (std::vector<std::string>{"orient 1", "orient 1"}));
}

TEST_F(TriggerZones, TheRemovalVolumeClearsDebrisAndDeadMonstersButLeavesTheLivingAndTheHeld) {
    auto* zone = StartOne<wqRemovalVolume>("zone_removal", {});
    zkEntity* crate = SpawnCrate("crate", InsideBox());
    zkEntity* living = SpawnMonster("living", "crawling_monster", zkVec3(120, 0, 1));
    zkEntity* dead = SpawnMonster("dead", "crawling_monster", zkVec3(180, 0, 1));
    ASSERT_NE(living, nullptr);
    ASSERT_NE(dead, nullptr);
    // Health is set straight to 0, so the monster counts as dead without going through a killing
    // blow; the held flag is then the only thing keeping it.
    dead->health = 0;
    dead->entityFlags.tractorHeld = true;
    EXPECT_TRUE(zone->AcceptsEntity(crate));
    EXPECT_FALSE(zone->AcceptsEntity(living));
    EXPECT_FALSE(zone->AcceptsEntity(dead)) << "held by a tractor beam";
    EXPECT_FALSE(zone->AcceptsEntity(nullptr));
    Step();
    // From here on the entities are looked up by name, since the pointer to a removed crate must
    // not be used.
    EXPECT_EQ(gameLocal.FindEntity("crate"), nullptr) << "removed as it entered";
    EXPECT_NE(gameLocal.FindEntity("living"), nullptr);
    EXPECT_NE(gameLocal.FindEntity("dead"), nullptr);

    // The body has not moved, so its removal shows that the zone judges what lies inside it anew
    // at each update, not just on entry.
    dead->entityFlags.tractorHeld = false;
    Step();
    EXPECT_EQ(gameLocal.FindEntity("dead"), nullptr) << "released inside, removed at the next update";
    EXPECT_NE(gameLocal.FindEntity("living"), nullptr);
    Step();
    // The living monster still stands in the box, yet it is not an occupant, because the zone does
    // not accept it.
    EXPECT_EQ(zone->GetOccupants().Num(), 0);

    zkEntity* heldCrate = SpawnCrate("held", InsideBox());
    heldCrate->entityFlags.tractorHeld = true;
    Step();
    EXPECT_NE(gameLocal.FindEntity("held"), nullptr) << "a beam's load is never taken from it";
}

class TriggerZonesWithPlayer : public TriggerZones, protected playertest::PlayerCVarDefaults {};

TEST_F(TriggerZonesWithPlayer, TheRemovalVolumeNeverTakesAPlayer) {
    auto* zone = StartOne<wqRemovalVolume>("zone_removal", {});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(zone->AcceptsEntity(player));
    // Zero health makes a monster removable but must not do so for a player, so both states are
    // checked.
    player->health = 0;
    EXPECT_FALSE(zone->AcceptsEntity(player));
}

TEST_F(TriggerZones, TheirStateSurvivesASave) {
    StartZoneMap({{"zone_trigger", "trigger", TriggerBox(), {{"inCallRef", "inside_test"}}},
                  {"zone_velocity", "current",
                   zkBounds(zkVec3(-300, -50, 0), zkVec3(-200, 50, 100)),
                   {{"velocity", "0 0 100"}, {"interpTime", "2"}, {"killmonsters", "1"}, {"showVector", "1"}}}});
    // The blend from 100 to 300 is started just before saving, so the save has to carry its
    // endpoints, start time and length.
    Named<wqVelocityZone>("current")->ProcessEvent(&EV_WqSetvelocity, zkVec3(0, 0, 300));
    const int start = gameLocal.time;
    SaveAndLoad();
    auto* trigger = Named<wqTriggerZone>("trigger");
    auto* current = Named<wqVelocityZone>("current");
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(trigger->GetInCall().GetFunctionName(), "inside_test");
    EXPECT_EQ(current->GetInterpTime(), 2000);
    gameLocal.time = start + 1000;
    // One second into the two-second blend gives 100 + 0.5 · 200 = 200, so loading neither
    // restarted nor finished it.
    EXPECT_EQ(current->GetVelocity(), zkVec3(0, 0, 200));
    SpawnCrate("a", InsideBox());
    Step();
    // The restored name alone would not prove the binding; the count rising from 0 to 1 shows that
    // the loaded zone really calls the script function.
    EXPECT_EQ(ScriptFloat("inside_count"), 1.0f);
}

}  // namespace
