// The jump zone: launch speeds from the distance and pitch (including the
// targets no real speed reaches), the launch of whatever touches it, the
// player's slope check cleared only inside an inward gravity zone, the
// contents it keeps while enabled and disabled, and its keys through a save.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/entity/EntityEventDefs.h"
#include "game/world/Trigger.h"
#include "game/physics/Physics.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/JumpZone.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/zones/ZoneFixture.h"

namespace {

using triggertest::TriggerBox;
using zonetest::KeyList;

// The expected speeds follow speed² = 533 · (D / cos pitch)² / (tan pitch · D − rise), where D is
// the full straight-line distance, height included, and rise is the offset's z. For (100, 0, -100)
// at pitch 0, D² is 20000 and the drop is 100, giving sqrt(106600), about 326.5; the horizontal
// distance alone would give about 231.
TEST(JumpSpeeds, FollowTheStraightLineDistanceAndGiveNoSpeedWhereNoneReaches) {
    // A speed of 0 stands for no solution. At (100, 0, 100) and pitch 30 the launch line is only
    // about 81.6 high at D = 141.4, short of the 100 needed; a level launch at equal height would
    // divide by zero, and a vertical pitch has no forward part.
    const struct {
        const char* name;
        zkVec3 offset;
        float pitch;
        float speed;
    } cases[] = {
        {"same height at 45 degrees", zkVec3(100, 0, 0), 45, std::sqrt(1066.0f * 100.0f)},
        {"same height far away", zkVec3(0, -900, 0), 45, std::sqrt(1066.0f * 900.0f)},
        {"below at level launch", zkVec3(100, 0, -100), 0, std::sqrt(533.0f * 20000.0f / 100.0f)},
        {"above, reachable", zkVec3(100, 0, 50), 60,
         std::sqrt(533.0f * std::pow(std::sqrt(12500.0f) / 0.5f, 2.0f) /
                   (std::tan(60.0f * 0.017453292f) * std::sqrt(12500.0f) - 50.0f))},
        {"above the pitch line", zkVec3(100, 0, 100), 30, 0},
        {"level launch at the same height", zkVec3(100, 0, 0), 0, 0},
        {"straight up", zkVec3(100, 0, 0), 90, 0},
        {"straight down", zkVec3(100, 0, -50), -90, 0},
        {"on the target", zkVec3(0, 0, 0), 45, 0},
    };
    for (const auto& c : cases) {
        const float speed = wqJumpZone::LaunchSpeed(c.offset, c.pitch);
        EXPECT_TRUE(std::isfinite(speed)) << c.name;
        // The tolerance grows with the speed to absorb float rounding, while the cases expecting 0
        // are still held to within 0.01.
        EXPECT_NEAR(speed, c.speed, 0.01f + c.speed * 1e-4f) << c.name;
    }
}

class JumpZones : public zonetest::ZoneWorld {
protected:
    // The extra text goes into the map beside the zone, so a target named there exists by the time
    // the map has started.
    wqJumpZone* StartJump(KeyList keys, const std::string& extra = "") {
        StartZoneMap({{"zone_jump", "jump", TriggerBox(), std::move(keys)}}, extra);
        return Named<wqJumpZone>("jump");
    }
};

TEST_F(JumpZones, ATouchLaunchesAnyEntityWithTheFixedVelocityWithoutATarget) {
    wqJumpZone* jump = StartJump({{"velocity", "10 20 700"}});
    zkEntity* crate = SpawnCrate("crate", InsideBox());
    EXPECT_EQ(jump->GetLaunchVelocity(), zkVec3(10, 20, 700));
    crate->TouchTriggers();
    zkEvent::ServiceEvents();
    EXPECT_EQ(crate->GetPhysics()->GetLinearVelocity(0), zkVec3(10, 20, 700));
}

// The target lies 300 units along +Y at the same height and has no angle key, so the sideways
// direction can only come from the line between zone and target. The speed is sqrt(319800), about
// 565.5, split evenly at 45 degrees into about 399.9 for y and z.
TEST_F(JumpZones, WithATargetItAimsAtTheTargetsYawAtThePitch) {
    const zkVec3 centre = (TriggerBox().min + TriggerBox().max) * 0.5f;
    wqJumpZone* jump = StartJump({{"target", "landing"}, {"jumpPitch", "45"}, {"velocity", "0 0 999"}},
                                 PointEntity("info_plain", "landing", centre + zkVec3(0, 300, 0)));
    const zkVec3 launch = jump->GetLaunchVelocity();
    const float speed = std::sqrt(1066.0f * 300.0f);
    EXPECT_NEAR(launch.x, 0.0f, 0.01f);
    EXPECT_NEAR(launch.y, speed * std::cos(45.0f * 0.017453292f), 0.05f);
    EXPECT_NEAR(launch.z, speed * std::sin(45.0f * 0.017453292f), 0.05f);

    // Nothing but the deletion happens between the two calls, so the launch velocity has to be
    // worked out when asked for, not kept from spawn.
    delete gameLocal.FindEntity("landing");
    EXPECT_EQ(jump->GetLaunchVelocity(), zkVec3(0, 0, 999)) << "a target gone leaves the fixed velocity";
}

TEST_F(JumpZones, KeepsTriggerContentsOnlyWhileEnabledAndItsKeysThroughASave) {
    wqJumpZone* jump = StartJump({{"velocity", "1 2 3"}, {"jumpPitch", "30"}});
    EXPECT_EQ(jump->GetPhysics()->GetContents(-1), CONTENTS_TRIGGER);
    jump->ProcessEvent(&EV_Disable);
    EXPECT_EQ(jump->GetPhysics()->GetContents(-1), 0);
    // The crate is spawned while the zone is disabled, so no earlier touch can have given it a
    // velocity.
    zkEntity* crate = SpawnCrate("crate", InsideBox());
    crate->TouchTriggers();
    zkEvent::ServiceEvents();
    EXPECT_EQ(crate->GetPhysics()->GetLinearVelocity(0), vec3Zero) << "a disabled zone is not touched";
    jump->ProcessEvent(&EV_Enable);
    EXPECT_EQ(jump->GetPhysics()->GetContents(-1), CONTENTS_TRIGGER);

    SaveAndLoad();
    // The zone is looked up again by name because the pointer from before the load belongs to the
    // earlier game state.
    auto* loaded = Named<wqJumpZone>("jump");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetVelocity(), zkVec3(1, 2, 3));
    EXPECT_EQ(loaded->GetJumpPitch(), 30.0f);
}

class JumpZonesWithPlayer : public JumpZones, protected playertest::PlayerCVarDefaults {};

// The slope-check flag of the player physics has no reader outside it, so
// this follows the launch and the delayed check's lookups, not the flag.
TEST_F(JumpZonesWithPlayer, APlayerIsLaunchedAndTheDelayedSlopeCheckFindsItsPlayerOrNothing) {
    StartZoneMap({{"zone_jump", "jump", TriggerBox(), {{"velocity", "0 0 300"}}},
                  {"zone_inward", "inward", zkBounds(zkVec3(-480, -100, 0), zkVec3(-300, 100, 200)), {}}});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    auto* jump = Named<wqJumpZone>("jump");
    // The touch event is called directly, with no trace, and the launch shows at once, before the
    // event queue runs.
    jump->Event_Touch(player, nullptr);
    EXPECT_EQ(player->GetPhysics()->GetLinearVelocity(0), zkVec3(0, 0, 300));
    // This point is inside the inward zone, whose x range is -480 to -300, so the delayed check
    // meets the player there when the clock moves on and the queue runs.
    player->SetOrigin(zkVec3(-400, 0, 1));
    gameLocal.time += 250;
    zkEvent::ServiceEvents();
    // These are numbers that must not lead to a player: a negative one, one far too large, the
    // slot count itself, which is one past the last index, and the jump zone's own number, a real
    // entity of another class.
    for (const int number : {-1, 1 << 20, ENTITY_SLOT_COUNT, jump->entityNumber}) {
        jump->ProcessEvent(&EV_WqResetslopecheck, number);
    }
    EXPECT_EQ(player->GetPhysics()->GetLinearVelocity(0), zkVec3(0, 0, 300));
}

}  // namespace
