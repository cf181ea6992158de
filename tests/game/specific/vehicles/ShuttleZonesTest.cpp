// The shuttle zones on the hall map, flown through by a player: recharge
// and drain per frame within the limits, the beam forbidden inside a
// disconnect zone, the slingshot's boost and its pilot's overlay, and a
// player on foot that none of them touch.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/zones/ShuttleZones.h"
#include "game/specific/player/PlayerView.h"
#include "tests/game/specific/vehicles/ShuttleFixture.h"

namespace {

using triggertest::mapTrigger_t;
using triggertest::TriggerBox;

// Every test builds a hall with a single zone, places a shuttle or a walking player by setting its
// position, and steps frames to see what the zone does to its occupants. Effects are read from the
// shuttle itself, from the zone's occupant list, or from the log of material lookups, which stands
// in for the overlay. Moving between the two fixed points is how tests enter and leave the zone.
class ShuttleZones : public shuttletest::ShuttleWorld {
protected:
    // The zone box, and points well inside and outside it at the shuttle's height.
    static zkVec3 InZone() { return zkVec3(150, 0, 50); }
    static zkVec3 OutOfZone() { return zkVec3(-200, 0, 50); }

    // The zone is always named "zone", which is how the tests find it again; the keys are passed
    // on as its spawn arguments.
    void StartWithZone(const char* classname, const std::vector<std::pair<std::string, std::string>>& keys) {
        StartShuttleHall({mapTrigger_t{classname, "zone", TriggerBox(), keys}});
    }

    // How often the player's overlay event looked the material up (the test declarations make no materials).
    int OverlayLookups(const char* name) const {
        // The count runs over the whole log and is not reset between frames, so tests compare
        // totals: a figure that stays at 2 means no further lookup.
        int count = 0;
        for (const auto& lookup : decls.materialsAsked) {
            count += lookup.name == name ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ShuttleZones, ARechargeZoneAddsItsAmountsEveryFrameUpToTheMaximaAndNegativeAmountsDrainToZero) {
    // The last two columns hold the state after three frames inside. Row one adds plainly: 50, 51,
    // 53 and 500, 502, 506. Row two starts one step below the limits, so 999 + 2 stops at 1000.
    // Row three drains 50 to 20 to 0 and 500 to 100 to 0, never going negative.
    const struct {
        const char* health;
        const char* power;
        int startHealth, startPower;
        int healthAfter1, powerAfter1;
        int healthAfter3, powerAfter3;
    } cases[] = {
        {"1", "2", 50, 500, 51, 502, 53, 506},
        {"1", "2", 99, 999, 100, 1000, 100, 1000},
        {"-30", "-400", 50, 500, 20, 100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.health) + "/" + c.power);
        StartWithZone("zone_recharge", {{"amounthealth", c.health}, {"amountpower", c.power}});
        auto* zone = static_cast<wqShuttleRecharge*>(gameLocal.FindEntity("zone"));
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->GetAmountHealth(), std::stoi(c.health));
        auto [shuttle, player] = PlayerShuttle(OutOfZone());
        shuttle->health = c.startHealth;
        // Power can only be changed by an amount, so it is first emptied with a huge negative one,
        // which stops at zero, and then filled to the exact starting value.
        shuttle->GivePower(-100000);
        shuttle->GivePower(c.startPower);
        FrameWith(Move(0, 0, 0));
        EXPECT_EQ(shuttle->health, c.startHealth) << "nothing outside";
        shuttle->SetOrigin(InZone());
        FrameWith(Move(0, 0, 0));
        EXPECT_EQ(shuttle->health, c.healthAfter1);
        EXPECT_EQ(shuttle->GetPower(), c.powerAfter1);
        FrameWith(Move(0, 0, 0));
        FrameWith(Move(0, 0, 0));
        EXPECT_EQ(shuttle->health, c.healthAfter3);
        EXPECT_EQ(shuttle->GetPower(), c.powerAfter3);
        // Each row needs its own map with other zone keys. The closing SetUp leaves a live world
        // for the next row, or for the framework's final TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(ShuttleZones, TheBeamCannotBeUsedInsideADisconnectZoneAndCanAgainOnceTheShuttleLeaves) {
    StartWithZone("zone_disconnect", {});
    auto [shuttle, player] = PlayerShuttle(OutOfZone());
    // A reference into the shuttle, so each later check reads the beam's current state.
    const wqTractorBeam& beam = shuttle->GetTractorBeam();
    HoldBeam(2);
    // The beam has to be working outside first, or finding it off inside would prove nothing.
    ASSERT_TRUE(beam.IsActive());
    shuttle->SetOrigin(InZone());
    HoldBeam(2);
    EXPECT_FALSE(beam.GetAllowedFlag());
    EXPECT_FALSE(beam.IsAllowed());
    EXPECT_FALSE(beam.IsActive()) << "the beam let go inside";
    HoldBeam(2);
    EXPECT_FALSE(beam.IsActive()) << "and cannot come on there";
    // Leaving the zone is all it takes: nothing resets the allowed flag by hand.
    shuttle->SetOrigin(OutOfZone());
    HoldBeam(2);
    EXPECT_TRUE(beam.GetAllowedFlag());
    EXPECT_TRUE(beam.IsActive()) << "outside it works again";
}

TEST_F(ShuttleZones, ASlingshotAddsItsBoostEveryFrameAlongTheNoseAndShowsThePilotTheOverlayWhileInside) {
    StartWithZone("zone_slingshot", {{"BoostFactor", "2"}, {"mtr_speedView", "textures/speedview"}});
    // Starts 30 units back along x, the direction it is about to speed up in, so that it is still
    // inside for both boosted frames.
    auto [shuttle, player] = PlayerShuttle(InZone() - zkVec3(30, 0, 0));
    // With the identity axis the nose points along +x, so the whole boost shows in the x velocity.
    // From rest it reads about 510 after one frame and 1020 after two, the same gain each time.
    shuttle->SetAxis(mat3Identity);
    shuttle->GetPhysics()->SetLinearVelocity(vec3Zero, 0);
    FrameWith(Move(0, 0, 0));
    EXPECT_NEAR(shuttle->GetPhysics()->GetLinearVelocity(0).x, 510.0f, 1.0f);
    FrameWith(Move(0, 0, 0));
    EXPECT_NEAR(shuttle->GetPhysics()->GetLinearVelocity(0).x, 1020.0f, 1.0f);
    EXPECT_EQ(OverlayLookups("textures/speedview"), 2) << "the overlay is set on every frame inside";

    shuttle->SetOrigin(OutOfZone());
    // Clears the speed gained inside, so any velocity found after the next two frames would have
    // to come from a boost.
    shuttle->GetPhysics()->SetLinearVelocity(vec3Zero, 0);
    FrameWith(Move(0, 0, 0));
    FrameWith(Move(0, 0, 0));
    EXPECT_EQ(shuttle->GetPhysics()->GetLinearVelocity(0), vec3Zero);
    EXPECT_EQ(OverlayLookups("textures/speedview"), 2) << "not outside";
    EXPECT_EQ(static_cast<wqPlayerView&>(player->GetPlayerView()).OverlayMaterial(), nullptr);

    // A parked shuttle is still an occupant the zone boosts (its parked body takes no push), with no overlay to post.
    RecordingShuttle* empty = SpawnShuttle("empty", InZone() + zkVec3(0, 0, 20));
    FrameWith(Move(0, 0, 0));
    const auto* zone = static_cast<wqZone*>(gameLocal.FindEntity("zone"));
    ASSERT_NE(zone, nullptr);
    // The piloted shuttle was left outside, so the parked one is the sole occupant. The list holds
    // entity numbers, not pointers.
    EXPECT_EQ(zone->GetOccupants().Num(), 1);
    EXPECT_EQ(zone->GetOccupants()[0], empty->entityNumber);
    EXPECT_EQ(OverlayLookups("textures/speedview"), 2) << "no pilot, no overlay";
}

TEST_F(ShuttleZones, APlayerOnFootIsTouchedByNoneOfTheThreeZones) {
    for (const char* zoneClass : {"zone_recharge", "zone_disconnect", "zone_slingshot"}) {
        SCOPED_TRACE(zoneClass);
        // All three classes get the same set of keys, so each has the settings it would need to
        // act on an occupant.
        StartWithZone(zoneClass, {{"amounthealth", "5"}, {"BoostFactor", "2"}, {"mtr_speedView", "textures/speedview"}});
        wqPlayer* player = SpawnPilotPlayer(zkVec3(150, 0, 1));
        player->health = 50;
        FrameWith(Move(0, 0, 0));
        FrameWith(Move(0, 0, 0));
        auto* zone = static_cast<wqZone*>(gameLocal.FindEntity("zone"));
        ASSERT_NE(zone, nullptr);
        // The player stands within the zone's box but is never listed as an occupant. For the
        // disconnect zone this is the telling check, since it changes neither health nor overlay.
        EXPECT_EQ(zone->GetOccupants().Num(), 0);
        EXPECT_EQ(player->health, 50);
        EXPECT_EQ(OverlayLookups("textures/speedview"), 0);
        TearDown();
        SetUp();
    }
}

}  // namespace
