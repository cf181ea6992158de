// The gravity zones on the hall map: the "setgravity" blend with and
// without a zero start, the gravity sounds (a spy on the zone's sound
// calls), the 200 ms a leaving entity keeps the zone's gravity and the
// adjoining zone that cancels the reset, overlapping zones at right angles,
// inward and sinkhole strength tables, monsters damaged by "killmonsters",
// exempt entities, the wall-walk pull, the turn events, snapshots from the
// server (with hostile values) and a save in the middle of a blend.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/entity/EntityScriptEvents.h"
#include "game/physics/Physics.h"
#include "game/physics/Physics_Static.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/portals/Portal.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/zones/GravityZones.h"
#include "game/specific/zones/ZoneRules.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/zones/ZoneFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SnapshotBuffer.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/props/Moveable.h"

// A gravity zone whose sound calls are noted instead of played: "<key>@<channel>[b]" and "stop@<channel>[b]".
class GravitySoundSpy : public wqGravityZone {
    // Together with the declaration further down, this makes the spy an engine class that a map
    // can spawn under the classname "zone_gravity_spy".
    ZK_CLASS_PROTOTYPE(GravitySoundSpy)

public:
    // Channel 15 with broadcast gives "snd_gravity_loop_on@15b", channel 0 without it
    // "snd_gravity_off@0". It reports success, and the last pointer argument is not written, so a
    // caller gets nothing through it.
    bool StartSound(const char* soundName, int channel, int, bool broadcast, int*) override {
        sounds.push_back(std::string(soundName) + "@" + std::to_string(channel) + (broadcast ? "b" : ""));
        return true;
    }
    // Stops go into the same list as starts, so a test can check that the old loop is stopped
    // before the new one begins.
    void StopSound(int channel, bool broadcast) override {
        sounds.push_back("stop@" + std::to_string(channel) + (broadcast ? "b" : ""));
    }

    // Filled from spawning on, in the order of the calls. Clear it before an action whose sounds
    // are to be compared.
    std::vector<std::string> sounds;
};

// It lists no events of its own: the spy answers "setgravity" through wqGravityZone, so the code
// under test is the real zone's.
ZK_CLASS_DECLARATION(wqGravityZone, GravitySoundSpy)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkMoveable, TurningCrate)
    ZK_EVENT(EV_WqOrientToGravity, TurningCrate::Event_OrientToGravity)
    ZK_EVENT(EV_WqShouldRemainAlignedToAxial, TurningCrate::Event_RemainAxial)
ZK_END_CLASS

namespace {

using triggertest::mapTrigger_t;
using triggertest::TriggerBox;
using zonetest::KeyList;

// A relative tolerance, used by ExpectVecNear: against a vector of length 1066 it allows about
// 10.7 units, against a zero vector 0.01. Tests that need more precision pass their own.
constexpr float NEAR = 0.01f;

// The boxes differ in x alone, so whether two zones adjoin or overlap can be read from their x
// ranges.
zkBounds BoxAt(float minX, float maxX) { return zkBounds(zkVec3(minX, -50, 0), zkVec3(maxX, 50, 100)); }

void ExpectVecNear(const zkVec3& actual, const zkVec3& expected, float tolerance = NEAR) {
    // The 1 added to the length keeps the tolerance above zero when the expected vector is zero.
    EXPECT_LE((actual - expected).Length(), tolerance * (1.0f + expected.Length()))
        << actual.ToString(3) << " vs " << expected.ToString(3);
}

class GravityZones : public zonetest::ZoneWorld {
protected:
    // Starts a map whose one listed entity is the zone, named "zone", and returns it as T. The
    // classname must spawn a T or a class derived from it. Without a box it fills TriggerBox,
    // which is where InsideBox points.
    template <class T = wqGravityZone>
    T* StartOne(const char* classname, KeyList keys, const zkBounds& box = TriggerBox()) {
        StartZoneMap({{classname, "zone", box, std::move(keys)}});
        return Named<T>("zone");
    }

};

// Halfway from 0 0 -1066 to 1066 0 0 lies 533 0 -533. With the zero start the blend begins at no
// gravity, so halfway is 533 0 0. An interpTime of 0 gives the new gravity at once.
TEST_F(GravityZones, SetGravityBlendsLinearlyFromTheCurrentGravityOrFromNone) {
    const struct {
        const char* zeroGravOnChange;
        const char* interpTime;
        zkVec3 atHalf;
        zkVec3 atEnd;
    } cases[] = {
        {"0", "2", zkVec3(533, 0, -533), zkVec3(1066, 0, 0)},
        {"1", "2", zkVec3(533, 0, 0), zkVec3(1066, 0, 0)},
        {"0", "0", zkVec3(1066, 0, 0), zkVec3(1066, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("zero ") + c.zeroGravOnChange + ", interp " + c.interpTime);
        auto* zone = StartOne("zone_gravity", {{"gravity", "0 0 -1066"},
                                               {"zeroGravOnChange", c.zeroGravOnChange},
                                               {"interpTime", c.interpTime}});
        zkEntity* crate = SpawnCrate("crate", InsideBox());
        zone->ProcessEvent(&EV_WqSetgravity, zkVec3(1066, 0, 0));
        // The destination jumps to the new gravity while the gravity in force is still blending.
        EXPECT_EQ(zone->GetDestinationGravity(), zkVec3(1066, 0, 0));
        const int start = gameLocal.time;
        for (int t = 0; t < 1000; t += FRAME_MS) {
            Step();
        }
        // Whole frames may overshoot 1000 ms, so the clock is set to the exact middle of the blend
        // of 2 seconds.
        gameLocal.time = start + 1000;
        ExpectVecNear(zone->GetGravityAt(vec3Zero), c.atHalf);
        // Runs the zone on the crate without moving the clock, so the crate is given the gravity
        // of this very moment.
        Step(0);
        ExpectVecNear(crate->GetGravity(), c.atHalf);
        gameLocal.time = start + 2000;
        ExpectVecNear(zone->GetGravityAt(vec3Zero), c.atEnd);
        // Long after the end the blend must hold its end value and not run on past it.
        gameLocal.time = start + 9000;
        ExpectVecNear(zone->GetGravityAt(vec3Zero), c.atEnd);
        TearDown();
        SetUp();
    }
}

TEST_F(GravityZones, AZoneWithoutGravityMakesWhatEntersWeightlessAtOnce) {
    StartOne("zone_gravity", {{"gravity", "0 0 0"}});
    zkEntity* crate = SpawnCrate("crate", OutsideBox());
    // The crate gets a known gravity of its own. Keeping it through a frame outside shows that the
    // later change comes from the zone.
    crate->SetGravity(zkVec3(0, 0, -1066));
    Step();
    EXPECT_EQ(crate->GetGravity(), zkVec3(0, 0, -1066));
    crate->SetOrigin(InsideBox());
    Step();
    EXPECT_EQ(crate->GetGravity(), vec3Zero);
}

// The choice between "on" and "off" compares the new gravity with the world's, not with the zone's
// previous one. The single sound goes to channel 0; the loop on channel 15 is stopped before the
// next loop starts there.
TEST_F(GravityZones, GravitySoundsAreChosenAgainstTheWorldGravityAndNeverPlayInMultiplayer) {
    auto* spy = StartOne<GravitySoundSpy>("zone_gravity_spy", {{"gravity", "0 0 0"}});
    EXPECT_EQ(spy->sounds, (std::vector<std::string>{"snd_gravity_loop_on@15b"})) << "differs from the world at spawn";
    // The cases run on one zone, each from the gravity the last one left. A difference of 0.0005
    // from the world's 1066 still counts as equal, a difference of 1 does not.
    const struct {
        zkVec3 gravity;
        std::vector<std::string> sounds;
    } cases[] = {
        {zkVec3(0, 0, -1066), {"snd_gravity_off@0", "stop@15b", "snd_gravity_loop_off@15b"}},
        {zkVec3(0, 0, -1066.0005f), {"snd_gravity_off@0", "stop@15b", "snd_gravity_loop_off@15b"}},
        {zkVec3(0, 0, -1067), {"snd_gravity_on@0", "stop@15b", "snd_gravity_loop_on@15b"}},
        {zkVec3(500, 0, 0), {"snd_gravity_on@0", "stop@15b", "snd_gravity_loop_on@15b"}},
    };
    for (const auto& c : cases) {
        spy->sounds.clear();
        spy->ProcessEvent(&EV_WqSetgravity, c.gravity);
        EXPECT_EQ(spy->sounds, c.sounds) << c.gravity.ToString(4);
    }
    gameLocal.isMultiplayer = true;
    spy->sounds.clear();
    spy->ProcessEvent(&EV_WqSetgravity, zkVec3(500, 0, 0));
    // Set back before the checks, so that whatever follows, the teardown included, runs as single
    // player again.
    gameLocal.isMultiplayer = false;
    EXPECT_TRUE(spy->sounds.empty()) << testing::PrintToString(spy->sounds);
    EXPECT_EQ(spy->GetDestinationGravity(), zkVec3(500, 0, 0)) << "the gravity changes all the same";
}

// The first zone ends at x 200 and the second begins at 240. At 220 the crate is in the gap: it
// has left the first zone, the second has not taken it, and the reset to the world's gravity is
// pending.
TEST_F(GravityZones, ALeavingEntityKeepsTheGravityFor200MsUnlessAnAdjoiningZoneTakesIt) {
    const struct {
        const char* name;
        bool intoSecond;
        zkVec3 after;
    } cases[] = {
        {"out into normal gravity", false, zkVec3(0, 0, -1066)},
        {"into the adjoining zone", true, zkVec3(0, 700, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartZoneMap({{"zone_gravity", "first", BoxAt(100, 200), {{"gravity", "1066 0 0"}}},
                      {"zone_gravity", "second", BoxAt(240, 340), {{"gravity", "0 700 0"}}}});
        zkEntity* crate = SpawnCrate("crate", zkVec3(150, 0, 40));
        Step();
        EXPECT_EQ(crate->GetGravity(), zkVec3(1066, 0, 0));
        crate->SetOrigin(c.intoSecond ? zkVec3(220, 0, 40) : zkVec3(-200, 0, 40));
        Step();
        const int left = gameLocal.time;
        // 150 ms is less than the 200 ms delay, so the crate still has the first zone's gravity
        // and can reach the second before the reset is due.
        Step(150);
        EXPECT_EQ(crate->GetGravity(), zkVec3(1066, 0, 0)) << "kept for now";
        if (c.intoSecond) {
            crate->SetOrigin(zkVec3(290, 0, 40));
        }
        // Runs to 260 ms after leaving, past the moment of the reset. If the second zone did not
        // cancel it, the crate would fall back to 0 0 -1066 here.
        while (gameLocal.time < left + 260) {
            Step();
        }
        EXPECT_EQ(crate->GetGravity(), c.after);
        TearDown();
        SetUp();
    }
}

// Down and +x meet halfway at (0.7071, 0, -0.7071). Each zone applies its own strength at 0.7071:
// the first gives 1000 * 0.7071 * 0.7071 = 500 on each axis, the second 1000. The zone that
// handles the crate last sets its gravity.
TEST_F(GravityZones, OverlappingZonesAtRightAnglesGiveTheHalfwayDirectionAtSeventyOnePercent) {
    StartZoneMap({{"zone_gravity", "down", BoxAt(100, 200), {{"gravity", "0 0 -1000"}}},
                  {"zone_gravity", "side", BoxAt(140, 260), {{"gravity", "2000 0 0"}}}});
    zkEntity* crate = SpawnCrate("crate", zkVec3(170, 0, 40));
    auto* down = Named<wqGravityZone>("down");
    auto* side = Named<wqGravityZone>("side");
    zkVec3 direction;
    // Reports the direction of the other zones that hold the crate, as a unit vector: asked of
    // "down", it is the +x of "side", whatever that zone's strength.
    ASSERT_TRUE(down->GetOtherZonesDirection(crate, direction));
    ExpectVecNear(direction, zkVec3(1, 0, 0));
    down->EntityInside(crate);
    ExpectVecNear(crate->GetGravity(), zkVec3(500, 0, -500));
    EXPECT_NEAR(crate->GetGravity().Length(), 1000.0f * 0.7071f, 0.5f);
    side->EntityInside(crate);
    ExpectVecNear(crate->GetGravity(), zkVec3(1000, 0, -1000));
    EXPECT_NEAR(crate->GetGravity().Length(), 2000.0f * 0.7071f, 1.0f);

    // At x 240 the crate is past the end of "down" (200) but still inside "side" (140 to 260), so
    // the full 2000 applies without any mixing.
    crate->SetOrigin(zkVec3(240, 0, 40));
    EXPECT_FALSE(side->GetOtherZonesDirection(crate, direction)) << "only in the side zone";
    side->EntityInside(crate);
    EXPECT_EQ(crate->GetGravity(), zkVec3(2000, 0, 0));
}

// The pull is 1066 times the factor whatever the distance; without a key the factor is 50000,
// which gives 53,300,000. At the very centre there is no direction to point in and the result is
// zero. "override_origin" moves the centre, so the old middle is then pulled upward.
TEST_F(GravityZones, InwardGravityPointsToTheCentreWithTheFactorAndBlendsANewFactor) {
    const zkVec3 centre = (TriggerBox().min + TriggerBox().max) * 0.5f;
    const struct {
        KeyList keys;
        zkVec3 point;
        zkVec3 expected;
    } cases[] = {
        {{}, centre + zkVec3(100, 0, 0), zkVec3(-1066.0f * 50000.0f, 0, 0)},
        {{{"factor", "2"}}, centre + zkVec3(0, 30, 0), zkVec3(0, -2132, 0)},
        {{{"factor", "2"}}, centre, vec3Zero},
        {{{"factor", "1"}, {"override_origin", "150 0 90"}}, centre, zkVec3(0, 0, 1066)},
    };
    for (const auto& c : cases) {
        auto* zone = StartOne<wqGravityZoneInward>("zone_inward", c.keys);
        // The tolerance is relative, so one small value serves a pull of 1066 as well as one of 53
        // million, where floats lie whole units apart.
        ExpectVecNear(zone->GetGravityAt(c.point), c.expected, 1e-4f);
        TearDown();
        SetUp();
    }
    auto* zone = StartOne<wqGravityZoneInward>("zone_inward", {{"factor", "1"}, {"interpTime", "1"}});
    // From 1 to 3 over one second: after 500 ms the factor is 2, and long after the end it stays
    // at 3.
    zone->ProcessEvent(&EV_WqSetgravityfactor, 3.0f);
    gameLocal.time += 500;
    EXPECT_NEAR(zone->GetFactor(), 2.0f, 1e-4f);
    gameLocal.time += 5000;
    EXPECT_NEAR(zone->GetFactor(), 3.0f, 1e-4f);
}

// With "showVector" the inward zone marks its own origin and draws, for each entity inside, the gravity that entity
// is given as an arrow starting at the entity.
TEST_F(GravityZones, AnInwardZoneShowingItsVectorsDrawsEachEntitysGravityFromTheEntity) {
    auto* zone = StartOne<wqGravityZoneInward>("zone_inward", {{"factor", "1"}, {"showVector", "1"}});
    // Moved 30 units off the middle, because a crate at the centre would get no pull and so no
    // arrow to check.
    zkEntity* crate = SpawnCrate("crate", InsideBox() + zkVec3(0, 30, 0));
    const zkVec3 from = crate->GetRenderEntity()->origin;
    ASSERT_GT((from - zone->GetPhysics()->GetOrigin()).Length(), 1.0f) << "the crate stands away from the centre";
    // Clears what was drawn so far; the count at the end then covers this single EntityInside
    // call.
    renderWorld.drawn.clear();
    zone->EntityInside(crate);
    std::vector<FakeRenderWorld::drawnArrow_t> arrows;
    for (const std::string& item : renderWorld.drawn) {
        FakeRenderWorld::drawnArrow_t arrow;
        // The list also holds the marker's plain lines. Entries that do not read as an arrow are
        // skipped.
        if (FakeRenderWorld::ReadArrow(item, arrow)) {
            arrows.push_back(arrow);
        }
    }
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].colour, DEBUG_GREEN);
    ExpectVecNear(arrows[0].from, from);
    // The arrow begins at the rendered origin, while the gravity is taken at the physics origin.
    // It is drawn at full length, about 1066 units for factor 1, and the tolerance allows about
    // 0.01 of that.
    ExpectVecNear(arrows[0].to, from + zone->GetGravityAt(crate->GetPhysics()->GetOrigin()), 1e-5f);
    EXPECT_EQ(renderWorld.drawn.size(), 4u) << "the zone's three-line marker and the arrow";
}

// At distance 100 the strength is 2000 for factor 0 and 7000 for factor 100. Factor 200 ends at
// 10000, held by the upper clamp. The two keys move the clamps: a minimum of 3000 lifts the 2000,
// a maximum of 1500 cuts it. At the centre even a minimum of 50 gives nothing.
TEST_F(GravityZones, SinkholeStrengthGrowsWithDistanceAndFactorBetweenItsClamps) {
    const zkVec3 centre = (TriggerBox().min + TriggerBox().max) * 0.5f;
    const struct {
        KeyList keys;
        float distance;
        float magnitude;
    } cases[] = {
        {{{"factor", "0"}}, 100, 2000},
        {{{"factor", "0"}, {"minMagnitude", "3000"}}, 100, 3000},
        {{{"factor", "0"}, {"maxMagnitude", "1500"}}, 100, 1500},
        {{{"factor", "100"}}, 100, 7000},
        {{{"factor", "200"}}, 100, 10000},
        {{{"factor", "0"}, {"minMagnitude", "50"}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magnitude);
        auto* zone = StartOne<wqGravityZoneSinkhole>("zone_sinkhole", c.keys);
        const zkVec3 gravity = zone->GetGravityAt(centre + zkVec3(0, 0, c.distance));
        EXPECT_NEAR(gravity.Length(), c.magnitude, 0.01f);
        // The case at the centre has zero length, and dividing by it would give no usable
        // direction.
        if (c.magnitude > 0.0f) {
            ExpectVecNear(gravity / gravity.Length(), zkVec3(0, 0, -1));
        }
        TearDown();
        SetUp();
    }
    auto* zone = StartOne<wqGravityZoneSinkhole>("zone_sinkhole", {{"reorient", "1"}});
    EXPECT_FALSE(zone->Reorients()) << "a sinkhole never reorients";
}

// Straight down is judged with a small tolerance: 0.005 sideways against 1066 still counts as
// down, while sideways and straight up do damage. An inward zone damages without such a test. The
// monster's own override key spares it in both kinds of zone.
TEST_F(GravityZones, KillMonstersDamagesMonstersNotFallingStraightDown) {
    const struct {
        const char* zoneClass;
        const char* gravity;
        KeyList monsterKeys;
        bool damaged;
    } cases[] = {
        {"zone_gravity", "0 0 -1066", {}, false},
        {"zone_gravity", "1066 0 0", {}, true},
        {"zone_gravity", "0 0 1066", {}, true},
        {"zone_gravity", "0.005 0 -1066", {}, false},
        {"zone_gravity", "1066 0 0", {{"overrideKilledByGravityZones", "1"}}, false},
        {"zone_inward", "", {}, true},
        {"zone_inward", "", {{"overrideKilledByGravityZones", "1"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zoneClass) + " " + c.gravity);
        KeyList keys = {{"killmonsters", "1"}, {"def_monsterdamage", "zone_damage"}};
        // The inward cases carry an empty string, meaning that no gravity key is given to the zone
        // at all.
        if (c.gravity[0] != '\0') {
            keys.push_back({"gravity", c.gravity});
        }
        StartZoneMap({{c.zoneClass, "zone", zkBounds(zkVec3(0, -100, 0), zkVec3(300, 100, 200)), keys}});
        zkEntity* monster = SpawnMonster("monster", "crawling_monster", zkVec3(120, 0, 1), c.monsterKeys);
        ASSERT_NE(monster, nullptr);
        ASSERT_TRUE(monster->IsActive());
        const int before = monster->health;
        auto* zone = Named<wqGravityZoneBase>("zone");
        // Called directly, twice and with no frame between, so a loss of health comes from these
        // two calls and not from a fall or anything else in the world.
        zone->EntityInside(monster);
        const int afterOne = monster->health;
        zone->EntityInside(monster);
        if (c.damaged) {
            EXPECT_LT(afterOne, before);
            EXPECT_LT(monster->health, afterOne) << "damaged on every update";
        } else {
            EXPECT_EQ(monster->health, before);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GravityZones, ExemptEntitiesAndVacantShuttlesAreNotTakenAPortalAlwaysIsAndTheWallwalkZoneTakesOnlyLivingAI) {
    // Added before the map starts; the portal and the shuttle are spawned from these definitions
    // further down.
    decls.AddDefinitions(R"(entityDef zone_portal { "spawnclass" "wqPortal" "mins" "-4 -48 -64" "maxs" "4 48 64" }
entityDef zone_shuttle { "spawnclass" "wqShuttle" "clipmodel" "models/test_box8" "nodrop" "1" "health" "100" })");
    auto* zone = StartOne("zone_gravity", {{"gravity", "500 0 0"}});
    zkEntity* crate = SpawnCrate("crate", InsideBox());
    zkEntity* ignoring = SpawnCrate("ignoring", InsideBox() + zkVec3(20, 0, 0));
    // Both crates stand inside the zone and are of the same kind, so this flag is what makes the
    // difference between them.
    ignoring->entityFlags.ignoreGravityZones = true;
    EXPECT_TRUE(zone->AcceptsEntity(crate));
    EXPECT_FALSE(zone->AcceptsEntity(ignoring));
    EXPECT_FALSE(zone->AcceptsEntity(nullptr));
    Step();
    EXPECT_EQ(crate->GetGravity(), zkVec3(500, 0, 0));
    EXPECT_NE(ignoring->GetGravity(), zkVec3(500, 0, 0));

    zkEntity* portal = SpawnCrate("portal", InsideBox() + zkVec3(0, 20, 0), "zone_portal");
    ASSERT_TRUE(portal != nullptr && portal->IsType(wqPortal::Type));
    // Shows that the portal has the static physics that would otherwise be a reason to leave it
    // out, so its acceptance is a true exception.
    EXPECT_TRUE(portal->GetPhysics()->IsType(zkPhysics_Static::Type)) << "what other zones leave out";
    EXPECT_TRUE(zone->AcceptsEntity(portal)) << "a portal always is taken";

    zkEntity* shuttle = SpawnCrate("shuttle", InsideBox() + zkVec3(0, -20, 0), "zone_shuttle");
    ASSERT_TRUE(shuttle != nullptr && shuttle->IsType(wqShuttle::Type));
    // Contents and a body that is not static rule out the other grounds for refusal, which leaves
    // the missing pilot as the cause.
    EXPECT_NE(shuttle->GetPhysics()->GetContents(-1), 0);
    EXPECT_FALSE(shuttle->GetPhysics()->IsType(zkPhysics_Static::Type)) << "a body other zones take";
    EXPECT_FALSE(zone->AcceptsEntity(shuttle)) << "a shuttle without a pilot";

    zkEntity* monster = SpawnMonster("monster", "plain_ai", zkVec3(120, 0, 1));
    zkDict args;
    args.Set("gravity", "0 0 0");
    auto* wallwalk = static_cast<wqAIWallwalkZone*>(gameLocal.SpawnEntityType(wqAIWallwalkZone::Type, &args));
    ASSERT_NE(wallwalk, nullptr);
    EXPECT_FALSE(wallwalk->AcceptsEntity(crate));
    EXPECT_TRUE(wallwalk->AcceptsEntity(monster));
    // The same monster, accepted one line earlier, is refused once its health is 0.
    monster->health = 0;
    EXPECT_FALSE(wallwalk->AcceptsEntity(monster));
}

// A shot that flies straight (no gravity of its own) keeps flying straight
// through a zone; one that falls is turned by it.
TEST_F(GravityZones, AProjectileWithoutGravityIsNotTakenAndOneThatFallsIs) {
    // The second definition inherits the first and adds gravity alone, so nothing else can explain
    // why one shot is taken and the other is not.
    decls.AddDefinitions(R"(entityDef zone_shot { "spawnclass" "wqProjectile" "clipmodel" "models/test_box8" "mass" "2" }
entityDef zone_falling_shot { "inherit" "zone_shot" "gravity" "1066" })");
    auto* zone = StartOne("zone_gravity", {{"gravity", "500 0 0"}});
    const struct {
        const char* def;
        bool taken;
    } cases[] = {{"zone_shot", false}, {"zone_falling_shot", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def);
        zkEntity* shot = SpawnCrate("shot", InsideBox(), c.def);
        ASSERT_TRUE(shot != nullptr && shot->IsType(wqProjectile::Type));
        static_cast<wqProjectile*>(shot)->LaunchWithDirection(InsideBox(), zkVec3(1, 0, 0), vec3Zero, 0.0f, 1.0f,
                                                               1.0f);
        EXPECT_EQ(zone->AcceptsEntity(shot), c.taken);
        // The removal is a posted event and the frame after it carries it out, so the next case
        // can spawn its own "shot" on the same map.
        shot->PostEventMS(&EV_Remove, 0);
        Step();
    }
}

// Adds the player's cvar defaults for the tests that spawn a player; the tests without one stay on
// the plain fixture.
class GravityZonesWithPlayer : public GravityZones, protected playertest::PlayerCVarDefaults {};

TEST_F(GravityZonesWithPlayer, NoclipSpectatingAndDeadMultiplayerPlayersAndNoclipPilotsAreExempt) {
    auto* zone = StartOne("zone_gravity", {{"gravity", "500 0 0"}});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(zone->AcceptsEntity(player));
    // Each state is set alone and undone before the next, so every refusal below has a single
    // cause.
    player->noclip = true;
    EXPECT_FALSE(zone->AcceptsEntity(player));
    player->noclip = false;
    player->spectating = true;
    EXPECT_FALSE(zone->AcceptsEntity(player));
    player->spectating = false;
    player->health = 0;
    EXPECT_TRUE(zone->AcceptsEntity(player)) << "a dead player counts in single player";
    gameLocal.isMultiplayer = true;
    EXPECT_FALSE(zone->AcceptsEntity(player));
    gameLocal.isMultiplayer = false;
    // The player is alive and in single player again before he boards, so the vehicle starts out
    // as not exempt.
    player->health = 100;

    zkDict args;
    args.Set("classname", "vehicle_buggy");
    args.Set("origin", "-300 200 1");
    zkEntity* buggy = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &buggy));
    player->GetVehicleInterface()->AttachToVehicle(static_cast<wqVehicle*>(buggy), player);
    EXPECT_FALSE(zoneRules::IsVehicleExempt(buggy));
    // The exemption passes from the pilot to his vehicle: nothing about the buggy itself has
    // changed since the check above.
    player->noclip = true;
    EXPECT_TRUE(zoneRules::IsVehicleExempt(buggy));
    EXPECT_FALSE(zone->AcceptsEntity(buggy));
}

TEST_F(GravityZonesWithPlayer, AnInwardZoneMarksThePlayerPhysicsWhileInsideAndClearsItOnLeaving) {
    auto* zone = StartOne<wqGravityZoneInward>("zone_inward", {{"factor", "1"}});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->GetPhysics()->IsType(wqPhysics_Player::Type));
    // This cast relies on the type check just before it.
    auto* physics = static_cast<wqPhysics_Player*>(player->GetPhysics());
    // The zone's two calls are made by hand: EntityInside sets the mark in the player's physics
    // and EntityLeft takes it away. A mark left behind would outlast the stay in the zone.
    zone->EntityInside(player);
    EXPECT_EQ(physics->GetInwardGravity(), 1);
    zone->EntityLeft(player);
    EXPECT_EQ(physics->GetInwardGravity(), 0);
}

// The wall-walk zone takes only monsters, and its gravity key is unset: a player teleported into it re-reads the
// world's gravity there, not the zone's zero, and keeps falling.
TEST_F(GravityZonesWithPlayer, APlayerTeleportedIntoTheWallwalkZoneKeepsTheWorldGravity) {
    auto* zone = StartOne<wqAIWallwalkZone>("zone_wallwalk", {});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    // With a world gravity of zero the test could not tell it from the zone's, and the division by
    // its length below would fail.
    ASSERT_NE(gameLocal.GetGravity(), vec3Zero);
    ASSERT_FALSE(zone->AcceptsEntity(player));
    player->Teleport(InsideBox(), zkAngles(0, 0, 0), nullptr);
    EXPECT_EQ(player->GetPhysics()->GetGravity(), gameLocal.GetGravity());
    EXPECT_EQ(player->GetPhysics()->GetGravityNormal(), gameLocal.GetGravity() / gameLocal.GetGravity().Length());
}

// A player teleported into an inward zone turns his box to its pull only when the zone turns what is inside it, as
// one who walks in does: arriving from outside (he moves before the zone sees him) or from elsewhere in the zone
// (which does not see him enter again), a zone that does not turn leaves him upright, not tilted toward its centre.
TEST_F(GravityZonesWithPlayer, APlayerTeleportedIntoAnInwardZoneTurnsToItsPullOnlyWhenTheZoneTurns) {
    ScopedCVarValue rotateTries{p_iterRotMoveNumIterations, 5};
    ScopedCVarValue rotateDistance{p_iterRotMoveTransDist, 20};
    // Each centre lies under the floor, 20 and more off every landing spot: the pull there leans some 50 degrees.
    StartZoneMap({{"zone_inward", "still", BoxAt(100, 200), {{"factor", "0.04"}, {"override_origin", "150 0 -16"}}},
                  {"zone_inward", "turning", BoxAt(240, 340),
                   {{"factor", "0.04"}, {"override_origin", "290 0 -16"}, {"reorient", "1"}}}});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    // The first spot for the cases that arrive from outside, and the place where every case starts
    // over.
    const zkVec3 outside(-200, 0, 2.25f);
    struct teleportCase_t {
        // Each case makes two teleports, to firstSpot and then to landing; "turns" says whether
        // the zone there has "reorient" set.
        const char* name;
        zkVec3 firstSpot;   // outside, or a first spot in the zone
        zkVec3 landing;
        bool turns;
    };
    // Landing at x 130 with the centre at 150 0 -16 puts it 20 units sideways and 18.25 down, a
    // lean of about 48 degrees. Factor 0.04 makes the pull weak, 1066 * 0.04 = 42.64.
    const teleportCase_t cases[] = {
        {"from outside into a zone that does not turn", outside, zkVec3(130, 0, 2.25f), false},
        {"within a zone that does not turn", zkVec3(130, 0, 2.25f), zkVec3(170, 10, 2.25f), false},
        {"from outside into a zone that turns", outside, zkVec3(270, 0, 2.25f), true},
    };
    // All commands stay zero, so the player does not move by his own input during the frames.
    userCommand_t cmds[MAX_CLIENTS] = {};
    const auto runFrames = [&](int count) {
        for (int frame = 0; frame < count; frame++) {
            gameLocal.RunFrame(cmds);
        }
    };
    for (const teleportCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Out of every zone long enough for the world's gravity to come back and turn him upright.
        player->Teleport(outside, zkAngles(0, 0, 0), nullptr);
        runFrames(30);
        ASSERT_GT(player->GetPhysics()->GetAxis()[2].z, 0.999f) << "he stands upright outside";
        player->Teleport(c.firstSpot, zkAngles(0, 0, 0), nullptr);
        // Gives the zone time to see him inside at the first spot. In the second case the next
        // teleport then stays within the zone and brings no new entry.
        runFrames(5);
        player->Teleport(c.landing, zkAngles(0, 0, 0), nullptr);
        for (int frame = 0; frame < 20; frame++) {
            gameLocal.RunFrame(cmds);
            const zkVec3 up = player->GetPhysics()->GetAxis()[2];
            // The direction opposite to the pull, which the box's own up axis has to match once it
            // has turned.
            const zkVec3 pullUp = -player->GetPhysics()->GetGravityNormal();
            // Checked on every frame, so that a box standing upright cannot be explained by the
            // world's gravity being back. A value below 0.9 means a lean of more than about 26
            // degrees.
            ASSERT_LT(pullUp.z, 0.9f) << "the zone's pull leans, frame " << frame;
            if (!c.turns) {
                // A box that must not turn is checked from the first frame on, since a tilt that
                // is soon corrected would be wrong too.
                ASSERT_GT(up.z, 0.999f) << "the box tilted to " << up.ToString(3) << " on frame " << frame;
            } else if (frame > 2) {
                // Frames 0 to 2 are left for the turn. After that the dot product allows about 8
                // degrees between the box's up axis and the pull.
                ASSERT_GT(up * pullUp, 0.99f) << "the box did not turn to the pull by frame " << frame;
            }
        }
    }
}

// The feet point against the third row of the render axis. With that row at +x they point to -x,
// and the gravity becomes a vector of length 1 toward the wall. When nothing lies within reach the
// monster keeps the gravity it has.
TEST_F(GravityZones, TheWallwalkZonePullsAMonsterTowardTheSurfaceUnderItsOwnFeet) {
    zkDict args;
    StartZoneMap({});
    zkEntity* monster = SpawnMonster("monster", "plain_ai", zkVec3(-450, 0, 40));
    auto* wallwalk = static_cast<wqAIWallwalkZone*>(gameLocal.SpawnEntityType(wqAIWallwalkZone::Type, &args));
    ASSERT_NE(wallwalk, nullptr);
    // Its feet point at the west wall, some 60 units away: it falls toward the wall.
    monster->GetRenderEntity()->axis = zkMat3(zkVec3(0, 0, -1), zkVec3(0, 1, 0), zkVec3(1, 0, 0));
    wallwalk->EntityInside(monster);
    ExpectVecNear(monster->GetGravity(), zkVec3(-1, 0, 0));
    // Posts the reset an entity gets on leaving a zone, due in 100 ms, so that the next
    // EntityInside has something to cancel.
    monster->PostEventMS(&EV_ResetGravity, 100);
    // Now its feet point along the hall, where no surface lies within reach.
    monster->GetRenderEntity()->axis = zkMat3(zkVec3(1, 0, 0), zkVec3(0, 0, 1), zkVec3(0, 1, 0));
    const zkVec3 before = monster->GetGravity();
    wallwalk->EntityInside(monster);
    EXPECT_EQ(monster->GetGravity(), before) << "nothing within reach above its head";
    // 200 ms go past the due time of the reset, so a reset still pending would run here and
    // replace the pull toward the wall.
    gameLocal.time += 200;
    zkEvent::ServiceEvents();
    EXPECT_EQ(monster->GetGravity(), before) << "the pending reset was cancelled";
}

TEST_F(GravityZones, EnteringAndLeavingTellTheEntityToTurnWhenItCan) {
    StartOne("zone_gravity", {{"gravity", "500 0 0"}, {"reorient", "1"}});
    // The cast holds because "turning_crate" spawns a TurningCrate, whose event handlers fill the
    // "told" list.
    auto* crate = static_cast<TurningCrate*>(SpawnCrate("turning", InsideBox(), "turning_crate"));
    ASSERT_NE(crate, nullptr);
    Step();
    Step();
    crate->SetOrigin(OutsideBox());
    Step();
    // The list keeps the order of the messages. Two frames were run inside, so a message repeated
    // on every frame would show up as an extra entry.
    EXPECT_EQ(crate->told, (std::vector<std::string>{"axial 0", "orient 1", "axial 1"}));
}

TEST_F(GravityZones, SnapshotsCarryTheBlendAndRefuseValuesThatAreNotNumbers) {
    auto* zone = StartOne("zone_gravity", {{"gravity", "0 0 -1066"}, {"interpTime", "2"}, {"reorient", "1"}});
    // Margin, turning and blend are all given values that the receiving zone does not start with.
    zone->SetBoundsMargin(3.0f);
    zone->ProcessEvent(&EV_WqSetgravity, zkVec3(1066, 0, 0));
    SnapshotBuffer buffer;
    zone->WriteToSnapshot(buffer.Writing());

    zkDict args;
    // The receiving zone is spawned with no gravity, so each value that matches afterwards was
    // carried by the snapshot.
    args.Set("gravity", "0 0 0");
    auto* client = static_cast<wqGravityZone*>(gameLocal.SpawnEntityType(wqGravityZone::Type, &args));
    ASSERT_NE(client, nullptr);
    client->ReadFromSnapshot(buffer.Reading());
    EXPECT_TRUE(client->Reorients());
    EXPECT_EQ(client->GetBoundsMargin(), 3.0f);
    EXPECT_EQ(client->GetGravityInterp().startTime, zone->GetGravityInterp().startTime);
    // The key gives 2 seconds, the blend holds milliseconds. Its start value is the gravity that
    // was in force when the event came.
    EXPECT_EQ(client->GetGravityInterp().duration, 2000.0f);
    EXPECT_EQ(client->GetGravityInterp().startValue, zkVec3(0, 0, -1066));
    EXPECT_EQ(client->GetDestinationGravity(), zkVec3(1066, 0, 0));

    // The event lets the NaN into the sending zone, so this snapshot is written by the zone's own
    // code and not put together by hand.
    zone->ProcessEvent(&EV_WqSetgravity, zkVec3(NAN, 0, 0));
    zone->SetBoundsMargin(9.0f);
    zone->WriteToSnapshot(buffer.Writing());
    const std::string error = SnapshotReadError([&] { client->ReadFromSnapshot(buffer.Reading()); });
    EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;

    auto* inward = static_cast<wqGravityZoneInward*>(gameLocal.SpawnEntityType(wqGravityZoneInward::Type, &args));
    inward->SetBoundsMargin(7.0f);
    inward->WriteToSnapshot(buffer.Writing());
    auto* inwardClient =
        static_cast<wqGravityZoneInward*>(gameLocal.SpawnEntityType(wqGravityZoneInward::Type, &args));
    inwardClient->ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(inwardClient->GetBoundsMargin(), 7.0f);
    // Messages are filled up to whole bytes, so fewer than 8 bits left over means that everything
    // written was also read.
    EXPECT_LT(buffer.msg.GetRemainingReadBits(), 8) << "the short form is read to its end";
}

// What a server sends of a zone's blend, laid out as the zone writes it.
struct SentBlend {
    // The defaults make up a sound blend. Each case changes one field, so a refusal can be put
    // down to that field.
    float margin = 2.0f;
    float startTime = 0.0f;
    float duration = 1000.0f;
    zkVec3 start = zkVec3(0, 0, -1066);
    zkVec3 end = zkVec3(1066, 0, 0);

    // The order must match what the zone reads: one bit, then margin, start time, duration and
    // start gravity as 32 bits each, then the end gravity. The raw bits are sent, so NaN and
    // infinity arrive unchanged.
    void Write(zkBitMsgDelta& msg) const {
        msg.WriteBits(1, 1);
        for (float value : {margin, startTime, duration, start.x, start.y, start.z}) {
            msg.WriteBits(FloatBits(value), 32);
        }
        for (int i = 0; i < 3; i++) {
            // Each end component is written relative to the start's, so the reader needs the start
            // gravity first.
            msg.WriteDeltaBits(FloatBits(start[i]), FloatBits(end[i]), 32);
        }
    }
};

// A float of the blend that is no number, infinite or absurd fails the read with the game error of a bad
// snapshot; a sound blend, even one started late in a long map (a time past the bound on other floats), is
// taken and the zone's next frame pulls the crate inside it by it.
TEST_F(GravityZones, ASnapshotFloatThatIsNoUsableNumberFailsTheReadAndALateBlendIsTaken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each entry holds a small function that spoils one field, run after the start time is filled
    // in, so it can replace that as well.
    const struct {
        const char* name;
        std::function<void(SentBlend&)> set;
        bool refused;
    } cases[] = {
        {"a sound blend", [](SentBlend&) {}, false},
        {"a blend started late in a long map", [](SentBlend& b) { b.startTime = 2.0e9f; }, false},
        {"a margin that is no number", [&](SentBlend& b) { b.margin = nan; }, true},
        {"an infinite start time", [&](SentBlend& b) { b.startTime = inf; }, true},
        {"an absurdly long blend", [](SentBlend& b) { b.duration = 1e30f; }, true},
        {"a start gravity that is no number", [&](SentBlend& b) { b.start.y = nan; }, true},
        {"an infinite end gravity", [&](SentBlend& b) { b.end.z = -inf; }, true},
        {"an absurd end gravity", [](SentBlend& b) { b.end.x = 1e30f; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* zone = StartOne("zone_gravity", {{"gravity", "0 0 -1066"}});
        zkEntity* crate = SpawnCrate("crate", InsideBox());
        Step();
        SentBlend sent;
        // The blend starts at the present time, so it is under way when the frame after the read
        // runs.
        sent.startTime = static_cast<float>(gameLocal.time);
        c.set(sent);
        const std::string error =
            SnapshotReadError([&] { ReadRawSnapshot(*zone, [&](zkBitMsgDelta& msg) { sent.Write(msg); }); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(zone->GetBoundsMargin(), 2.0f);
            // 2.0e9 has an exact float form, so plain equality holds for the late blend too.
            EXPECT_EQ(zone->GetGravityInterp().startTime, sent.startTime);
            EXPECT_EQ(zone->GetDestinationGravity(), zkVec3(1066, 0, 0));
            Step();
            // The clock has moved by a frame, so the crate is compared with what the zone itself
            // gives now and not with a fixed vector.
            ExpectVecNear(crate->GetGravity(), zone->GetGravityAt(vec3Zero));
            EXPECT_TRUE(crate->GetGravity().IsFinite());
        }
        TearDown();
        SetUp();
    }
}

// The inward zone sends its margin alone: a sound one is taken, one that is no number fails the read.
TEST_F(GravityZones, AnInwardZonesMarginIsCheckedLikeEveryOtherSnapshotFloat) {
    // -1e30 is a finite number and is still refused, so the margin is bounded in size and not just
    // tested for NaN.
    const struct {
        float margin;
        bool refused;
    } cases[] = {{7.0f, false}, {std::numeric_limits<float>::quiet_NaN(), true}, {-1e30f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.margin);
        auto* zone = StartOne<wqGravityZoneInward>("zone_inward", {{"factor", "1"}});
        zkEntity* crate = SpawnCrate("crate", InsideBox());
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(*zone, [&](zkBitMsgDelta& msg) {
                // The short form is one bit and the margin. There is no blend after it, unlike in
                // SentBlend.
                msg.WriteBits(0, 1);
                msg.WriteBits(FloatBits(c.margin), 32);
            });
        });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(zone->GetBoundsMargin(), c.margin);
            Step();
            EXPECT_TRUE(crate->GetGravity().IsFinite());
            // After a snapshot that was taken the zone must still work: the crate is off the
            // centre, so it has to have a pull.
            EXPECT_GT(crate->GetGravity().Length(), 0.0f) << "pulled toward the centre";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GravityZones, ASaveInTheMiddleOfABlendGoesOnBlendingAfterTheLoad) {
    auto* zone = StartOne("zone_gravity", {{"gravity", "0 0 -1066"}, {"interpTime", "2"}, {"killmonsters", "1"}});
    SpawnCrate("crate", InsideBox());
    zone->ProcessEvent(&EV_WqSetgravity, zkVec3(1066, 0, 0));
    const int start = gameLocal.time;
    // Saves a quarter of the way into the blend of 2000 ms, when neither its start value nor its
    // end value is in force.
    Step(500);
    SaveAndLoad();
    auto* loaded = Named<wqGravityZone>("zone");
    ASSERT_NE(loaded, nullptr);
    // The settings from the keys have to come back as well; the interpolation time is kept in
    // milliseconds.
    EXPECT_TRUE(loaded->KillsMonsters());
    EXPECT_EQ(loaded->GetInterpTime(), 2000);
    // The time is counted from the start before the save. At 1000 of 2000 ms the gravity is 533 0
    // -533; a blend begun afresh at the load would be a quarter through.
    gameLocal.time = start + 1000;
    ExpectVecNear(loaded->GetGravityAt(vec3Zero), zkVec3(533, 0, -533));
    Step(0);
    // The crate is looked up by name as well, since it was created anew by the load, and it must
    // be pulled by the loaded zone.
    ExpectVecNear(Named("crate")->GetGravity(), zkVec3(533, 0, -533));
}

}  // namespace

