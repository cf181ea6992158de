// The gravity switch shot by the player on a map of two gravity zones: the
// zones take its gravity and the targets fire once, a second shot changes
// nothing but still runs the trigger's own action, splash damage never
// fires it, the default gravity follows its facing, the effect follows the
// first target only, enabling and disabling, snapshots with hostile
// values, and its effect through a save.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/entity/EntityEventDefs.h"
#include "game/world/Trigger.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/GravitySwitch.h"
#include "game/specific/zones/GravityZones.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/zones/ZoneFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

using zonetest::KeyList;

// The switch stands apart from both zones, and the zones leave a gap of 50 units on x (200 to
// 250), so no box here overlaps another and each zone's gravity can be checked by itself.
const zkBounds SWITCH_BOX(zkVec3(-20, -120, 20), zkVec3(-10, -100, 40));
const zkBounds FIRST_ZONE(zkVec3(100, -50, 0), zkVec3(200, 50, 100));
const zkBounds SECOND_ZONE(zkVec3(250, -50, 0), zkVec3(350, 50, 100));

// Each test builds its map with StartSwitch, which also sets the player that Shoot needs. The
// tests that loop over cases end each pass with TearDown and SetUp, so every case starts on a new
// map.
class GravitySwitches : public zonetest::ZoneWorld, protected playertest::PlayerCVarDefaults {
protected:
    // Builds the map from the caller's keys plus a fixed set. Both zones begin at 0 0 -1066, so a
    // test's switch must ask for another gravity if its first shot is to change anything. The
    // target order matters: "first" is the zone the switch's effect follows.
    wqGravitySwitch* StartSwitch(KeyList keys) {
        // The wait of 0.5 seconds is the 500 ms that the tests expect between a shot and the next
        // trigger time.
        keys.insert(keys.end(), {{"target", "first"}, {"target2", "second"}, {"target3", "recorder"},
                                 {"noTouch", "1"}, {"wait", "0.5"}});
        StartZoneMap({{"zone_gravity", "first", FIRST_ZONE, {{"gravity", "0 0 -1066"}}},
                      {"zone_gravity", "second", SECOND_ZONE, {{"gravity", "0 0 -1066"}}},
                      {"gravity_switch", "switch", SWITCH_BOX, std::move(keys)}});
        SpawnTarget("recorder");
        auto* gravitySwitch = Named<wqGravitySwitch>("switch");
        // The recorder is spawned after the map, so the targets are collected here, once all three
        // names exist.
        gravitySwitch->CollectTargets();
        player = playertest::SpawnedPlayer(0);
        // An ASSERT macro needs a function returning void, so this helper can do no more than note
        // a missing player; the caller has to stop by itself.
        EXPECT_NE(player, nullptr);
        return gravitySwitch;
    }

    // Goes in through Damage, as a real hit would, with the player in both entity arguments. The
    // name of the damage definition decides whether the hit counts, and StartSwitch must have run
    // first.
    void Shoot(wqGravitySwitch* target, const char* damage = "zone_damage") {
        target->Damage(player, player, zkVec3(1, 0, 0), damage, 1.0f, 0);
    }

    // The cast is unchecked, so pass names of zones spawned as wqGravityZone and nothing else,
    // such as the two that StartSwitch places.
    static wqGravityZone* Zone(const char* name) {
        return static_cast<wqGravityZone*>(gameLocal.FindEntity(name));
    }

    // Null until StartSwitch has run; every further StartSwitch sets it again for the new map.
    wqPlayer* player = nullptr;
};

TEST_F(GravitySwitches, AShotSetsItsGravityOnTheZonesAndASecondShotChangesNothing) {
    wqGravitySwitch* target = StartSwitch({{"vector", "1066 0 0"}});
    ASSERT_NE(player, nullptr);
    Shoot(target);
    // The destination is the end value of a zone's blend. It changes with the event itself, so no
    // frame has to run between the shot and this check.
    EXPECT_EQ(Zone("first")->GetDestinationGravity(), zkVec3(1066, 0, 0));
    EXPECT_EQ(Zone("second")->GetDestinationGravity(), zkVec3(1066, 0, 0));
    ASSERT_EQ(mapLogicActivations.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this is a test for the
    // prefix; who activated the recorder is left open.
    EXPECT_EQ(mapLogicActivations[0].rfind("recorder by ", 0), 0u) << mapLogicActivations[0];
    EXPECT_EQ(target->GetNextTriggerTime(), gameLocal.time + 500) << "the trigger's own action ran";
    EXPECT_NE(target->thinkFlags & THINK_TICKER, 0);

    mapLogicActivations.clear();
    // 600 ms outlast the 500 ms wait. A quiet recorder after the next shot therefore comes from
    // the unchanged gravity and not from a trigger still waiting.
    gameLocal.time += 600;
    Shoot(target);
    EXPECT_TRUE(mapLogicActivations.empty()) << testing::PrintToString(mapLogicActivations);
    EXPECT_EQ(target->GetNextTriggerTime(), gameLocal.time + 500) << "the base action still runs";

    // Puts one of the two zones back. A single zone that differs from the switch is enough to make
    // the targets fire again.
    Zone("second")->ProcessEvent(&EV_WqSetgravity, zkVec3(0, 0, -1066));
    gameLocal.time += 600;
    Shoot(target);
    EXPECT_EQ(Zone("second")->GetDestinationGravity(), zkVec3(1066, 0, 0));
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "one zone changed again";
}

// A hit that does not fire leaves the zone at its starting 0 0 -1066, so the one comparison with
// the switch's gravity serves both outcomes.
TEST_F(GravitySwitches, SplashDamageNeverFiresItButARadiusBelowOneReadsAsNone) {
    const struct {
        const char* damage;
        bool fires;
    } cases[] = {{"zone_splash", false}, {"zone_small_splash", true}, {"zone_damage", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        wqGravitySwitch* target = StartSwitch({{"vector", "0 1066 0"}});
        Shoot(target, c.damage);
        EXPECT_EQ(Zone("first")->GetDestinationGravity() == zkVec3(0, 1066, 0), c.fires);
        // Drops the gravity the shot may have set before the next case. The SetUp after the last
        // case leaves a world for the framework's own closing TearDown.
        TearDown();
        SetUp();
    }
}

// The first row of the rotation is the facing: 0 0 -1 at strength 2 gives 2 * 1066 = 2132
// downward. Angle 90 faces +y and, with no strength key, gives 1066. A "vector" key wins over the
// angle.
TEST_F(GravitySwitches, WithoutAVectorTheGravityFollowsItsFacingAtItsStrength) {
    const struct {
        KeyList keys;
        zkVec3 gravity;
    } cases[] = {
        {{{"rotation", "0 0 -1 0 1 0 1 0 0"}, {"strength", "2"}}, zkVec3(0, 0, -2132)},
        {{{"angle", "90"}}, zkVec3(0, 1066, 0)},
        {{{"angle", "90"}, {"vector", "5 6 7"}}, zkVec3(5, 6, 7)},
    };
    for (const auto& c : cases) {
        wqGravitySwitch* target = StartSwitch(c.keys);
        const zkVec3 gravity = target->GetSwitchGravity();
        // The facing made from an angle carries rounding from sine and cosine, so a small distance
        // is allowed instead of exact equality.
        EXPECT_LE((gravity - c.gravity).Length(), 0.01f) << gravity.ToString(3);
        TearDown();
        SetUp();
    }
}

TEST_F(GravitySwitches, TheEffectShowsWhileTheFirstTargetHasItsGravityAndOnlyTheFirstCounts) {
    wqGravitySwitch* target = StartSwitch({{"vector", "1066 0 0"}, {"def_effect", "switch_effect"}});
    zkEntity* effect = target->GetEffect();
    ASSERT_NE(effect, nullptr);
    // Hidden at first, because the first zone still pulls 0 0 -1066 and not the switch's 1066 0 0.
    EXPECT_TRUE(effect->IsHidden());
    EXPECT_LE((effect->GetPhysics()->GetOrigin() - (target->GetPhysics()->GetOrigin() - zkVec3(10, 0, 0))).Length(),
              0.01f);
    Shoot(target);
    // The effect is shown or hidden in Ticker. No frame runs in this test, so Ticker is called by
    // hand after each change.
    target->Ticker();
    EXPECT_FALSE(effect->IsHidden());

    Zone("second")->ProcessEvent(&EV_WqSetgravity, zkVec3(0, 0, -1066));
    target->Ticker();
    EXPECT_FALSE(effect->IsHidden()) << "a later target is not watched";
    EXPECT_NE(target->thinkFlags & THINK_TICKER, 0);

    Zone("first")->ProcessEvent(&EV_WqSetgravity, zkVec3(0, 0, -1066));
    target->Ticker();
    EXPECT_TRUE(effect->IsHidden());
    EXPECT_EQ(target->thinkFlags & THINK_TICKER, 0);
    // Running the events alone, without a frame, lets the flag be seen set. The first zone still
    // has the other gravity, so another Ticker would clear it again.
    gameLocal.time += wqGravitySwitch::CHECK_AGAIN_MS;
    zkEvent::ServiceEvents();
    EXPECT_NE(target->thinkFlags & THINK_TICKER, 0) << "it looks again a second later";
}

// The enabled state shows in three places that must agree: IsEnabled, the contents of the physics,
// and shader parameter 6 (1 or 0).
TEST_F(GravitySwitches, DisablingMakesItUnshootableAndEnablingArmsItAgain) {
    wqGravitySwitch* target = StartSwitch({{"vector", "1066 0 0"}});
    EXPECT_EQ(target->GetPhysics()->GetContents(-1), wqGravitySwitch::CONTENTS_SHOOTABLE_SWITCH);
    EXPECT_EQ(target->GetRenderEntity()->materialParms[6], 1.0f);
    target->ProcessEvent(&EV_Disable);
    EXPECT_FALSE(target->IsEnabled());
    EXPECT_EQ(target->GetPhysics()->GetContents(-1), wqGravitySwitch::CONTENTS_DISABLED_SWITCH);
    EXPECT_EQ(target->GetRenderEntity()->materialParms[6], 0.0f);
    Shoot(target);
    EXPECT_EQ(Zone("first")->GetDestinationGravity(), zkVec3(0, 0, -1066)) << "takes no damage";
    // Moves the clock on so that the time of enabling differs from the time of spawning. Parameter
    // 4 holds that time in seconds, negated: enabling at 3000 ms would give -3.
    gameLocal.time += 3000;
    target->ProcessEvent(&EV_Enable);
    EXPECT_TRUE(target->IsEnabled());
    EXPECT_FLOAT_EQ(target->GetRenderEntity()->materialParms[4], -static_cast<float>(gameLocal.time) / 1000.0f);
    Shoot(target);
    EXPECT_EQ(Zone("first")->GetDestinationGravity(), zkVec3(1066, 0, 0));
}

TEST_F(GravitySwitches, SnapshotsCarryItsStateAndRefuseParametersThatAreNotNumbers) {
    wqGravitySwitch* target = StartSwitch({{"vector", "1066 0 0"}, {"def_effect", "switch_effect"}});
    Shoot(target);
    target->Ticker();
    SnapshotBuffer buffer;
    target->WriteToSnapshot(buffer.Writing());
    // The same switch plays sender and receiver. Disabling it after the write makes sure that the
    // enabled state seen below was read from the snapshot.
    target->ProcessEvent(&EV_Disable);
    target->ReadFromSnapshot(buffer.Reading());
    EXPECT_TRUE(target->IsEnabled());
    EXPECT_EQ(target->GetRenderEntity()->materialParms[6], 1.0f);
    EXPECT_FALSE(target->GetEffect()->IsHidden());

    target->SetShaderParm(4, NAN);
    target->WriteToSnapshot(buffer.Writing());
    // A sound value replaces the NaN before the read, so the error can stem from the written
    // snapshot alone and not from what the switch holds.
    target->SetShaderParm(4, 2.0f);
    const std::string error = SnapshotReadError([&] { target->ReadFromSnapshot(buffer.Reading()); });
    EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
}

// Its two shader parameters are checked as every snapshot float is: one that is no number, infinite or absurd
// fails the read with the game error of a bad snapshot; sound ones are taken and a shot on the next frame still
// sets the zones' gravity.
TEST_F(GravitySwitches, AShaderParameterThatIsNoUsableNumberFailsTheSnapshot) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An enable time may be as large as 2.0e9 in size, while 1e30 in the flag is refused although
    // it is finite: the check bounds the size as well as rejecting NaN and infinity.
    const struct {
        const char* name;
        float enableTime;
        float enabled;
        bool refused;
    } cases[] = {
        {"sound parameters", -48.5f, 1.0f, false},
        {"an enable time late in a long map", -2.0e9f, 1.0f, false},
        {"an enable time that is no number", nan, 1.0f, true},
        {"an infinite enable time", -inf, 1.0f, true},
        {"an enabled flag that is no number", 0.0f, nan, true},
        {"an absurd enabled flag", 0.0f, 1e30f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wqGravitySwitch* target = StartSwitch({{"vector", "1066 0 0"}});
        target->SetShaderParm(4, c.enableTime);
        target->SetShaderParm(6, c.enabled);
        SnapshotBuffer buffer;
        target->WriteToSnapshot(buffer.Writing());
        // Clears both parameters after the write. The accepted cases use nonzero values, so
        // finding them again proves that the read stored them.
        target->SetShaderParm(4, 0.0f);
        target->SetShaderParm(6, 0.0f);
        const std::string error = SnapshotReadError([&] { target->ReadFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(target->GetRenderEntity()->materialParms[4], c.enableTime);
            EXPECT_EQ(target->GetRenderEntity()->materialParms[6], c.enabled);
            Step();
            Shoot(target);
            EXPECT_EQ(Zone("first")->GetDestinationGravity(), zkVec3(1066, 0, 0));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GravitySwitches, ItsEffectSurvivesASaveAndGoesWithTheSwitch) {
    StartSwitch({{"vector", "1066 0 0"}, {"def_effect", "switch_effect"}});
    SaveAndLoad();
    // The switch is looked up by name again, since pointers taken before the load do not belong to
    // the loaded world.
    auto* loaded = Named<wqGravitySwitch>("switch");
    ASSERT_NE(loaded, nullptr);
    zkEntity* effect = loaded->GetEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsHidden());
    // The handle is taken before the delete, because the effect's pointer could not be used to ask
    // whether the effect is gone. The lookup by handle gives null once it is.
    const int effectHandle = gameLocal.GetSpawnId(effect);
    delete loaded;
    EXPECT_NE(gameLocal.EntityForHandle(effectHandle), nullptr) << "removed by a posted event";
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.EntityForHandle(effectHandle), nullptr);
}

}  // namespace
