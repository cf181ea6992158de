// Pushing in the room: a door pushing a crate, a crate pinned against the
// wall blocking it (and everything it pushed put back), crushing,
// projectiles exploding, squeezed items gibbing, a rotating platform
// carrying a crate and a vehicle (kept upright), the remembered list, and
// the vehicle and simple bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "game/props/Moveable.h"
#include "game/world/MoveableItem.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics_Parametric.h"
#include "game/physics/Physics_RigidBody.h"
#include "game/physics/Physics_Vehicle.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/physics/Push.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/standins/PushedEntities.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/physics/MoverFixture.h"

namespace {

// Sets up movers and bodies in a walled room, drives them frame by frame or calls the push code
// directly, and checks who moved, who blocked and what was put back. The physics objects are
// locals of each test, attached to spawned entities, so a test reads its results straight from
// them after a team step. Tests usually let bodies settle first, then start a mover's
// interpolation at the current game time. The remembered list belongs to the shared
// gameLocal.push, so tests that call it directly reset it first. The room's floor is at z -128 and
// its wall at x 128.
class Push : public MoverWorld {
protected:

    // The entity works on the caller's object, not a copy, so stepping the entity moves this door.
    // With the default flags of 0 the door neither crushes, nor passes through what blocks it, nor
    // clips its own move.
    static void MakeDoor(zkPhysics_Parametric& door, zkEntity* ent, const zkBounds& bounds, const zkVec3& origin,
                         int flags = 0) {
        door.SetSelf(ent);
        door.SetClipModel(BoxModel(bounds), 1.0f);
        door.SetOrigin(origin);
        door.SetContents(CONTENTS_SOLID);
        door.SetPusher(flags);
        ent->SetPhysics(&door);
    }
    // The body is a cube with half as its half size, so one resting on the floor has its centre at
    // -128 + half. Callers place it slightly higher and let it drop.
    static void MakeBody(zkPhysics_RigidBody& body, zkEntity* ent, float half, const zkVec3& origin) {
        body.SetSelf(ent);
        body.SetClipModel(BoxModel(Cube(half)), 1.0f);
        body.SetOrigin(origin);
        ent->SetPhysics(&body);
    }
    // Lets the bodies fall and settle.
    void Settle(const std::vector<zkEntity*>& bodies, int frames = 60) {
        // All bodies share one tick per frame and are stepped in list order, so game time advances
        // by the number of frames, whatever the number of bodies.
        for (int i = 0; i < frames; i++) {
            Tick();
            for (zkEntity* ent : bodies) {
                TeamStep(ent);
            }
        }
    }
    // The frame of a world: each team in turn.
    void Frame(const std::vector<zkEntity*>& teams) {
        Tick();
        for (zkEntity* ent : teams) {
            TeamStep(ent);
        }
    }
    // A door box 8 wide, 32 deep and 32 high whose bottom is 4 above the floor.
    static zkBounds DoorBox() { return zkBounds(zkVec3(-4, -16, -16), zkVec3(4, 16, 16)); }
};

TEST_F(Push, TheDoorPushesTheCrateAlongAndHandsItAPushVelocity) {
    zkEntity* doorEnt = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeDoor(door, doorEnt, DoorBox(), zkVec3(-100, -100, -108));
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    MakeBody(crate, crateEnt, 8.0f, zkVec3(0, -100, -119));
    Settle({crateEnt}, 30);
    // A crate still falling would mix its own motion into the recorded push.
    ASSERT_TRUE(crate.IsAtRest());
    // The door covers 160 units in two seconds, 80 per second on average, and is faster in the
    // middle because it speeds up and slows down for a second each. The later check for a push
    // speed above 50 rests on this.
    door.SetLinearInterpolation(gameLocal.time, 1000, 1000, 2000, zkVec3(-100, -100, -108), zkVec3(60, -100, -108));
    std::string golden;
    float bestPushSpeed = 0.0f;
    for (int frame = 1; frame <= 150; frame++) {
        Tick();
        TeamStep(doorEnt);
        ASSERT_EQ(door.GetBlockingEntity(), nullptr) << "frame " << frame;
        // Read between the two steps, so the value is what the door's step handed over, before the
        // crate's own step can change it.
        bestPushSpeed = std::fmax(bestPushSpeed, crate.GetPushedLinearVelocity().x);
        TeamStep(crateEnt);
        const rbMotionState_t& s = crate.GetState().i;
        // Each row holds the frame and 21 floats: door origin, crate position, nine for the
        // orientation, then linear and angular momentum. Changing the order or the count breaks
        // the golden.
        golden += std::to_string(frame) + " " + Hex(&door.GetOrigin().x, 3) + " " + Hex(&s.position.x, 3) + " " +
                  Hex(s.orientation.ToFloatPtr(), 9) + " " + Hex(&s.linearMomentum.x, 3) + " " +
                  Hex(&s.angularMomentum.x, 3) + "\n";
    }
    EXPECT_EQ(door.GetOrigin(), zkVec3(60, -100, -108));
    // The door's centre ends at 60 and its face at 64, so a crate of half size 8 ahead of it has
    // its centre at 72. Half a unit is allowed for contact gaps.
    EXPECT_GE(crate.GetOrigin().x, 60.0f + 4.0f + 8.0f - 0.5f) << "pushed ahead of the door";
    EXPECT_GT(bestPushSpeed, 50.0f) << "the step handed the crate the door's speed";
    ExpectGolden("doorpush", golden);
}

// A player physics object that notes what it is told about its force.
class ForceWatchPhysics : public wqPhysics_Player {
public:
    // Notes the value and then passes it on, so the player still behaves as it would without the
    // watch.
    void SetForceChanged(bool set) override {
        told.push_back(set);
        wqPhysics_Player::SetForceChanged(set);
    }
    // One entry per call in call order, so a repeated notice shows up as a second entry.
    std::vector<bool> told;
};

TEST_F(Push, APushedPlayerIsToldItsForceChanged) {
    zkEntity* doorEnt = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeDoor(door, doorEnt, DoorBox(), zkVec3(-100, -100, -108));
    zkEntity* walker = SpawnNamed("walker");
    ForceWatchPhysics player;
    player.SetSelf(walker);
    player.SetClipModel(BoxModel(zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 74))), 1.0f);
    player.SetMass(100.0f);
    player.SetContents(0x100);
    player.SetClipMask(CONTENTS_SOLID | 0x100);
    player.SetOrigin(zkVec3(-60, -100, -127));
    walker->SetPhysics(&player);
    door.SetLinearInterpolation(gameLocal.time, 0, 0, 500, zkVec3(-100, -100, -108), zkVec3(-40, -100, -108));
    // The loop ends with the first step that tells the player anything, so the list shows what a
    // single push says. Only the door is stepped, so any movement of the player comes from the
    // push.
    for (int frame = 0; frame < 40 && player.told.empty(); frame++) {
        Tick();
        TeamStep(doorEnt);
    }
    ASSERT_EQ(player.told, std::vector<bool>{true}) << "one push, one word";
    EXPECT_GT(player.GetOrigin().x, -60.0f) << "the door moved the player";
}

// The crate is 16 wide and the wall is at x 128, so its near side can get no further than 112. The
// door's face is 4 ahead of its centre, which therefore stops near 108, short of the 120 it is
// sent to.
TEST_F(Push, ACratePinnedAgainstTheWallBlocksTheDoorWhichKeepsPoseAndTime) {
    zkEntity* doorEnt = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeDoor(door, doorEnt, DoorBox(), zkVec3(80, -100, -108));
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    MakeBody(crate, crateEnt, 8.0f, zkVec3(110, -100, -119));
    Settle({crateEnt}, 30);
    door.SetLinearInterpolation(gameLocal.time, 0, 0, 500, zkVec3(80, -100, -108), zkVec3(120, -100, -108));
    int blockedFrames = 0;
    for (int frame = 0; frame < 40; frame++) {
        // Taken before the tick, so that the state after a blocked step can be compared with the
        // state before it.
        const zkVec3 doorBefore = door.GetOrigin();
        const int timeBefore = door.GetTime();
        const zkVec3 crateBefore = crate.GetOrigin();
        Tick();
        const bool moved = TeamStep(doorEnt);
        if (door.GetBlockingEntity() != nullptr) {
            blockedFrames++;
            EXPECT_EQ(door.GetBlockingEntity(), crateEnt);
            EXPECT_FALSE(moved);
            EXPECT_EQ(door.GetOrigin(), doorBefore) << "a blocked mover keeps its pose";
            EXPECT_EQ(door.GetTime(), timeBefore) << "and its time";
            // Checked before the crate takes its own step, which could move it and hide a failed
            // restore.
            EXPECT_EQ(crate.GetOrigin(), crateBefore) << "the step put back what it pushed";
            EXPECT_EQ(door.GetBlockingInfo()->c.entityNum, crateEnt->entityNumber);
        }
        TeamStep(crateEnt);
    }
    // At 80 units a second the door needs about 350 ms for the 28 units to x 108. With 16 ms
    // frames that is some 22 of the 40, which leaves about 18 blocked ones.
    EXPECT_GT(blockedFrames, 10);
    // The wall is at 128; the half unit is tolerance.
    EXPECT_LE(crate.GetAbsBounds().max.x, 128.5f);
    EXPECT_EQ(crateEnt->lastDamageDef, zkStr("")) << "no crush without the flag";
}

TEST_F(Push, ACrushingDoorDamagesTheBlockerAndGoesOn) {
    // A moveable takes damage, so the crush damage must exist.
    decls.AddDefinitions("entityDef damage_crush { \"damage\" \"5\" }\n");
    zkEntity* doorEnt = SpawnNamed("door");
    zkPhysics_Parametric door;
    // Same layout as the pinned crate above; only the flag differs.
    MakeDoor(door, doorEnt, DoorBox(), zkVec3(80, -100, -108), PUSHFLAG_CRUSH);
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    MakeBody(crate, crateEnt, 8.0f, zkVec3(110, -100, -119));
    Settle({crateEnt}, 30);
    door.SetLinearInterpolation(gameLocal.time, 0, 0, 500, zkVec3(80, -100, -108), zkVec3(120, -100, -108));
    for (int frame = 0; frame < 40; frame++) {
        Frame({doorEnt, crateEnt});
        // With the crush flag the pinned crate is damaged but never reported as a blocker, so the
        // door's time runs on and the move ends on schedule.
        EXPECT_EQ(door.GetBlockingEntity(), nullptr);
    }
    // At x 120 the door's face is at 124, beyond the 112 that a crate pinned at the wall leaves
    // free, so the door must have gone into the crate.
    EXPECT_EQ(door.GetOrigin(), zkVec3(120, -100, -108));
    EXPECT_EQ(crateEnt->lastDamageDef, zkStr(CRUSH_DAMAGE_DEF));
    EXPECT_EQ(crateEnt->lastDamageAttacker, doorEnt);
}

// An unblockable door goes through what it cannot push: never blocked, no crush damage, its move finishes.
TEST_F(Push, AnUnblockableDoorGoesOnThroughThePinnedCrateUnharmed) {
    zkEntity* doorEnt = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeDoor(door, doorEnt, DoorBox(), zkVec3(80, -100, -108), PUSHFLAG_UNBLOCKABLE);
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    MakeBody(crate, crateEnt, 8.0f, zkVec3(110, -100, -119));
    Settle({crateEnt}, 30);
    door.SetLinearInterpolation(gameLocal.time, 0, 0, 500, zkVec3(80, -100, -108), zkVec3(120, -100, -108));
    for (int frame = 0; frame < 40; frame++) {
        Frame({doorEnt, crateEnt});
        EXPECT_EQ(door.GetBlockingEntity(), nullptr);
    }
    // The end pose lies 12 units beyond where the pinned crate would stop an ordinary door.
    EXPECT_EQ(door.GetOrigin(), zkVec3(120, -100, -108));
    EXPECT_EQ(crateEnt->lastDamageDef, zkStr(""));
}

TEST_F(Push, AProjectileInTheWayExplodesAndASqueezedGibbingItemBurstsButBlocks) {
    zkEntity* doorEnt = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeDoor(door, doorEnt, DoorBox(), zkVec3(80, -100, -108));
    auto* rocket = static_cast<wqProjectile*>(SpawnClass("rocket", "wqProjectile"));
    zkPhysics_RigidBody rocketBody;
    // The rocket's near side is at x 116 and the door's face runs from 84 to 124, so the two meet
    // after 32 of the door's 40 units. The rocket is never stepped itself and waits there.
    MakeBody(rocketBody, rocket, 4.0f, zkVec3(120, -108, -110));
    door.SetLinearInterpolation(gameLocal.time, 0, 0, 500, zkVec3(80, -100, -108), zkVec3(120, -100, -108));
    for (int frame = 0; frame < 40; frame++) {
        Tick();
        TeamStep(doorEnt);
    }
    EXPECT_EQ(rocket->GetState(), zkProjectile::EXPLODED);
    EXPECT_TRUE(rocket->IsHidden()) << "and went away";
    // A blocked door keeps its pose and time, so one that stopped at the rocket could not have
    // arrived here.
    EXPECT_EQ(door.GetOrigin(), zkVec3(120, -100, -108)) << "an exploding projectile does not block";

    zkEntity* gateEnt = SpawnNamed("gate");
    zkPhysics_Parametric gate;
    MakeDoor(gate, gateEnt, DoorBox(), zkVec3(120, 90, -108));
    zkEntity* itemEnt = SpawnWithKeys({{"classname", "light"}, {"spawnclass", "zkMoveableItem"}, {"name", "item"},
                                       {"clipmodel", "models/test_box4"}, {"gib", "1"}});
    // The item is spawned from keys, so a failed spawn has to stop the test before its pointer is
    // used.
    ASSERT_NE(itemEnt, nullptr);
    zkPhysics_RigidBody itemBody;
    MakeBody(itemBody, itemEnt, 4.0f, zkVec3(120, 118, -124));
    // The gate's front runs from y 106 to 140, while the item fills y 114 to 122 and so lies
    // across its path.
    gate.SetLinearInterpolation(gameLocal.time, 0, 0, 300, zkVec3(120, 90, -108), zkVec3(120, 124, -108));
    bool blocked = false;
    // Stops at the first blocked step. Further steps would squeeze the item again and blur the
    // count of removal events below.
    for (int frame = 0; frame < 30 && !blocked; frame++) {
        Tick();
        TeamStep(gateEnt);
        blocked = gate.GetBlockingEntity() == itemEnt;
    }
    EXPECT_TRUE(blocked);
    // The removal is only queued at this point, so the item still exists and can be asked about.
    EXPECT_EQ(zkEvent::NumQueuedEvents(itemEnt, &EV_ImmediateRemove), 1) << "the squeezed item gibbed";
}

TEST_F(Push, ARotatingPlatformCarriesItsCrateRoundAndKeepsAVehicleUpright) {
    zkEntity* platformEnt = SpawnNamed("platform");
    zkPhysics_Parametric platform;
    MakeDoor(platform, platformEnt, zkBounds(zkVec3(-40, -40, -8), zkVec3(40, 40, 8)), zkVec3(20, -60, -118));
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    // The platform's top is at z -110 and the body's bottom at -109.5, so both bodies drop half a
    // unit and come to rest on it, 24 units either side of the centre.
    MakeBody(crate, crateEnt, 6.0f, zkVec3(44, -60, -103.5f));
    zkEntity* carEnt = SpawnClass("car", "zkMoveable");
    wqPhysics_Vehicle car;
    MakeBody(car, carEnt, 6.0f, zkVec3(-4, -60, -103.5f));
    Settle({crateEnt, carEnt}, 40);
    ASSERT_TRUE(crate.IsAtRest());
    // The platform has not turned yet, so these world offsets are also offsets in its own frame
    // and can be rotated by its axis later.
    const zkVec3 crateOffset = crate.GetOrigin() - platform.GetOrigin();
    const zkVec3 carStart = car.GetOrigin() - platform.GetOrigin();
    // A quarter turn per second, in radians. 62 frames of 16 ms are 0.992 seconds, or about 89.3
    // degrees, which is why the angle below has a tolerance of 3.
    platform.SetAngularVelocity(zkVec3(0, 0, 1.5707964f));
    for (int frame = 0; frame < 62; frame++) {
        Frame({platformEnt, crateEnt, carEnt});
        ASSERT_EQ(platform.GetBlockingEntity(), nullptr) << frame;
        // The comparison is exact and made in every frame, so a small tilt or yaw left over from
        // one push fails at once. The car is carried round the centre but does not turn with the
        // platform.
        EXPECT_EQ(car.GetAxis(), mat3Identity) << "straightened at " << frame;
    }
    zkAngles turn;
    platform.GetAngles(turn);
    // Folds the yaw into 0 to 360, and the next line takes the shorter way round, so the direction
    // of the turn does not matter: -89.3 becomes 270.7 and then 89.3.
    const float yaw = std::fmod(turn.yaw + 360.0f, 360.0f);
    EXPECT_NEAR(std::fmin(yaw, 360.0f - yaw), 90.0f, 3.0f) << "the platform made a quarter turn";
    const zkMat3& platformAxis = platform.GetAxis();
    const zkVec3 offset = crate.GetOrigin() - platform.GetOrigin();
    // Multiplying by the axis turns the starting offset as far as the platform has really turned,
    // so the check does not depend on exactly 90 degrees.
    const zkVec3 expected = crateOffset * platformAxis;
    EXPECT_NEAR(offset.x, expected.x, 2.0f) << "carried round with the platform";
    EXPECT_NEAR(offset.y, expected.y, 2.0f);
    // The product of two unit rows is the cosine of the angle between them, so 0.01 allows about 8
    // degrees.
    EXPECT_NEAR(crate.GetAxis()[0] * platformAxis[0], 1.0f, 0.01f) << "and turned with it";
    const zkVec3 carOffset = car.GetOrigin() - platform.GetOrigin();
    const zkVec3 carExpected = carStart * platformAxis;
    EXPECT_NEAR(carOffset.x, carExpected.x, 2.0f);
    EXPECT_NEAR(carOffset.y, carExpected.y, 2.0f);
}

// A vehicle on a turning platform is put upright after the turn, pivoting where it is caught.
// A plank tilted 20 degrees between a ledge just under its high end and one just over its low end
// is caught whichever way it pivots: after four tries it is still tilted and blocks the turn.
// Without the upper ledge it pivots on the lower one and comes upright.
TEST_F(Push, AVehicleThatCannotBeStraightenedInFourTriesBlocksTheTurn) {
    // The platform's centre is also the pivot of the turn, so the platform rotates in place.
    const zkVec3 centre(20, -60, -118);
    zkEntity* platformEnt = SpawnNamed("platform");
    zkPhysics_Parametric platform;
    MakeDoor(platform, platformEnt, zkBounds(zkVec3(-40, -40, -8), zkVec3(40, 40, 8)), centre);
    // The plank's lowest edge rests 0.1 above the platform's top at z -110.
    const zkVec3 plankCentre(20, -60, -101.18f);
    // At 20 degrees the lowest edge lies 20 sin + 2 cos, about 8.72, below the plank's centre.
    // From -101.18 that gives -109.90, just above the platform.
    const float tilt = 20.0f * zkMath::PI / 180.0f;
    const float s = std::sin(tilt);
    const float c = std::cos(tilt);
    // The rows are the plank's own axes in the world. The first one rises with x, so the end at +x
    // is the high one.
    const zkMat3 tilted(zkVec3(c, 0, s), zkVec3(0, 1, 0), zkVec3(-s, 0, c));
    zkEntity* lowerEnt = SpawnNamed("lowerLedge");
    zkPhysics_Parametric lower;
    // At x 18 from the centre the plank's underside is about 4.42 above the centre height, so a
    // ledge top at 3.96 leaves a gap of roughly 0.46.
    MakeDoor(lower, lowerEnt, zkBounds(zkVec3(18, -12, 0), zkVec3(24, 12, 3.96f)), plankCentre);
    zkEntity* upperEnt = SpawnNamed("upperLedge");
    zkPhysics_Parametric upper;
    // The mirror image of the lower ledge, with the same gap above the low end. Changing the
    // plank's size or tilt means working out both ledges again.
    MakeDoor(upper, upperEnt, zkBounds(zkVec3(-24, -12, -3.96f), zkVec3(-18, 12, 0)), plankCentre);
    zkEntity* carEnt = SpawnClass("car", "zkMoveable");
    wqPhysics_Vehicle car;
    car.SetSelf(carEnt);
    // The plank is 40 long and 4 thick, so it cannot come from MakeBody, which builds cubes.
    car.SetClipModel(BoxModel(zkBounds(zkVec3(-20, -2, -2), zkVec3(20, 2, 2))), 1.0f);
    carEnt->SetPhysics(&car);

    const struct {
        const char* what;
        zkVec3 upperAt;
        bool straightened;
    } cases[] = {
        {"caught at both ends", plankCentre, false},
        {"free above", plankCentre + zkVec3(0, 0, 200), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Both cases use the same objects, so ledge, platform and car are put back to their
        // starting poses here. The second case lifts the upper ledge 200 units, out of reach.
        upper.SetOrigin(k.upperAt);
        upper.GetClipModel()->Link(gameLocal.clip, upperEnt, 0, k.upperAt, mat3Identity);
        platform.GetClipModel()->Link(gameLocal.clip, platformEnt, 0, centre, mat3Identity);
        car.SetOrigin(plankCentre);
        car.SetAxis(tilted);
        // The contacts are found after the car has been placed, since the check below needs them
        // to show that the car stands on the platform.
        car.EvaluateContacts();
        ASSERT_TRUE(car.IsGroundClipModel(platformEnt->entityNumber, 0)) << "it rides the platform";
        // Entries left from the previous case would otherwise still count as pushed in this one.
        gameLocal.push.ResetRemembered();
        const zkRotation turn(centre, zkVec3(0, 0, 1), 5.0f);
        traceResult_t results;
        gameLocal.push.PushAlongRotation(results, platformEnt, 0, turn.ToMat3(), turn);
        // A fraction below 1 means the turn was blocked. One flag decides both checks, because the
        // turn goes through exactly when the car ends upright.
        EXPECT_EQ(results.fraction < 1.0f, !k.straightened) << results.fraction;
        EXPECT_EQ(car.GetAxis() == mat3Identity, k.straightened);
    }
}

TEST_F(Push, EachEntityIsRememberedOnceAndRestoredToItsFirstState) {
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    MakeBody(crate, crateEnt, 4.0f, zkVec3(0, 0, 0));
    zkPush& push = gameLocal.push;
    push.ResetRemembered();
    push.RememberEntity(crateEnt);
    crate.Translate(zkVec3(5, 0, 0));
    // By now the crate has moved to x 5. If this second call stored the state again, the restore
    // below would give 5 instead of 0.
    push.RememberEntity(crateEnt);
    crate.Translate(zkVec3(5, 0, 0));
    EXPECT_EQ(push.GetNumPushedEntities(), 1);
    push.RestoreRemembered();
    EXPECT_EQ(crate.GetOrigin(), zkVec3(0, 0, 0));
    EXPECT_EQ(push.GetNumPushedEntities(), 1) << "restoring keeps the list";
    push.ResetRemembered();
    EXPECT_EQ(push.GetNumPushedEntities(), 0);
}

TEST_F(Push, The4097thRememberedEntityIsAGameError) {
    // Owns the entities for the whole test, because the list refers to them and must not outlive
    // them.
    std::vector<std::unique_ptr<zkEntity>> crowd;
    zkPush& push = gameLocal.push;
    push.ResetRemembered();
    // Fills the list exactly to its limit, so an error raised too early escapes the loop and fails
    // the test as well.
    for (int i = 0; i < zkPush::MAX_PUSHED_ENTITIES; i++) {
        crowd.emplace_back(new zkEntity);
        push.RememberEntity(crowd.back().get());
    }
    crowd.emplace_back(new zkEntity);
    try {
        push.RememberEntity(crowd.back().get());
        ADD_FAILURE() << "no error";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("more than MAX_GENTITIES pushed entities"), std::string::npos);
    }
    // The refused entity is not counted; the list stays full.
    EXPECT_EQ(push.GetNumPushedEntities(), zkPush::MAX_PUSHED_ENTITIES);
    // Emptied while the crowd still exists, so the shared list does not go on pointing at
    // destroyed entities.
    push.ResetRemembered();
}

TEST_F(Push, ANullMoveAndAShapelessPusherPushNothing) {
    zkEntity* doorEnt = SpawnNamed("door");
    zkPhysics_Parametric door;
    // The minimum corner lies above the maximum corner on all three axes, so the box is empty.
    MakeDoor(door, doorEnt, zkBounds(zkVec3(4, 4, 4), zkVec3(-4, -4, -4)), zkVec3(0, -100, -110));
    traceResult_t results;
    zkVec3 newOrigin(0, -100, -110);
    zkMat3 newAxis = mat3Identity;
    // Old and new pose are the same. The result is the mass pushed, here 0, and the fraction of 1
    // says that the move, such as it was, was completed.
    EXPECT_EQ(gameLocal.push.MovePusher(results, doorEnt, 0, newOrigin, mat3Identity, newOrigin, newAxis), 0.0f);
    EXPECT_EQ(results.fraction, 1.0f);
    EXPECT_EQ(gameLocal.push.PushAlongTranslation(results, doorEnt, 0, zkVec3(50, -100, -110), zkVec3(50, 0, 0)),
              0.0f)
        << "empty bounds";
    EXPECT_EQ(results.fraction, 1.0f);
}

// With the pusher's own move clipped, the world stops it first (the entities in its way do not), and
// a pusher already against a wall pushes nothing; without the flag the move is taken as given.
TEST_F(Push, AClippedPusherStopsAtTheWallAndOneAgainstItPushesNothing) {
    zkEntity* doorEnt = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeDoor(door, doorEnt, DoorBox(), zkVec3(100, 60, -108));
    // The pusher's own clip mask decides what can stop its move, so the clipped cases need it to
    // include solid.
    door.SetClipMask(CONTENTS_SOLID);
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    MakeBody(crate, crateEnt, 8.0f, zkVec3(-20, -100, -119));
    Settle({crateEnt}, 30);
    // The door's half width is 4, so the wall at 128 stops its centre at 124. From 100 towards 140
    // that is 24 of 40 units, a fraction of 0.6. In the last case the door's face runs from -36 to
    // 4, past the crate's near side at -28.
    const struct {
        const char* what;
        zkVec3 from;
        zkVec3 to;
        int flags;
        float fraction;
        float endX;
        bool pushesCrate;
    } cases[] = {
        {"clipped at the wall", zkVec3(100, 60, -108), zkVec3(140, 60, -108), PUSHFLAG_CLIP_PUSHER, 0.6f, 124.0f,
         false},
        {"taken as given without the flag", zkVec3(100, 60, -108), zkVec3(140, 60, -108), 0, 1.0f, 140.0f, false},
        {"already against the wall", zkVec3(124, 60, -108), zkVec3(140, 60, -108), PUSHFLAG_CLIP_PUSHER, 0.0f,
         124.0f, false},
        {"through the crate, which is pushed", zkVec3(-40, -100, -108), zkVec3(0, -100, -108),
         PUSHFLAG_CLIP_PUSHER, 1.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        door.SetOrigin(c.from);
        // The clip model is linked at the start of the case again, so the case does not depend on
        // where the previous one left the door.
        door.GetClipModel()->Link(gameLocal.clip, doorEnt, 0, c.from, mat3Identity);
        traceResult_t results;
        // The flags go in with the call, so one door serves all cases although MakeDoor gave it
        // none.
        const float mass = gameLocal.push.PushAlongTranslation(results, doorEnt, c.flags, c.to, c.to - c.from);
        EXPECT_NEAR(results.fraction, c.fraction, 0.01f);
        // With a fraction of 0 there is no move whose end could be compared, so only the fraction
        // and the mass count.
        if (c.fraction > 0.0f) {
            EXPECT_NEAR(results.endpos.x, c.endX, 0.3f) << "within the clip epsilon";
        }
        EXPECT_EQ(mass > 0.0f, c.pushesCrate) << mass;
    }
}

TEST_F(Push, CleaningAnAxisSnapsNearUnitRowsAndDropsDust) {
    // 0.99999994 is the float just below 1, and the other odd entries are far below what a
    // rotation would show. The comparison is exact, so each must become precisely 1 or 0.
    zkMat3 axis(1.0f, 1e-31f, 0.0f, 0.0f, 0.99999994f, 2e-8f, 0.0f, 0.0f, 1.0f);
    zkPush::CleanAxis(axis);
    EXPECT_EQ(axis, mat3Identity);
    // A real rotation has to survive the cleaning: its rows must stay of unit length and at right
    // angles to each other.
    zkMat3 turned = zkAngles(0, 30, 0).ToMat3();
    zkPush::CleanAxis(turned);
    EXPECT_NEAR(turned[0].Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(turned[0] * turned[1], 0.0f, 1e-6f);
}

// Gives the vehicle and simple body tests their own suite name while keeping the helpers and the
// room.
class Vehicle : public Push {};

TEST_F(Vehicle, AVehicleDrivenDiagonallyIntoTheWallSlidesAlongIt) {
    zkEntity* carEnt = SpawnClass("car", "zkMoveable");
    wqPhysics_Vehicle car;
    MakeBody(car, carEnt, 6.0f, zkVec3(100, -60, -121.5f));
    // Without friction the car keeps its speed, so the slide is not mistaken for a stop.
    car.SetFrictionDirect(0.0f, 0.0f, 0.0f);
    car.SetLinearVelocity(zkVec3(400, 400, 0));
    float lastY = car.GetOrigin().y;
    bool slid = false;
    // The car's side is 22 units from the wall and 400 units a second are 6.4 per 16 ms frame, so
    // it arrives in the fourth frame and has six left to slide in.
    for (int frame = 0; frame < 10; frame++) {
        Tick();
        car.Evaluate(16, gameLocal.time);
        EXPECT_LE(car.GetOrigin().x + 6.0f, 128.0f) << "never into the wall";
        // Needs both in the same frame: the side within a unit of the wall and more than a unit
        // gained in y. Once seen it stays true.
        slid = slid || (car.GetOrigin().x + 6.0f > 127.0f && car.GetOrigin().y > lastY + 1.0f);
        lastY = car.GetOrigin().y;
        EXPECT_EQ(car.GetAxis(), mat3Identity) << "never turns by itself";
    }
    EXPECT_TRUE(slid) << "kept going along the wall";
    // Both setters change the value that GetLinearFriction reads; the direct one keeps 1.5 as
    // given, although it is above 1.
    car.SetFrictionDirect(1.5f, 1.5f, 1.5f);
    EXPECT_EQ(car.GetLinearFriction(), 1.5f);
    car.SetFriction(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(car.GetLinearFriction(), 0.5f);
}

// An owner that lets everything through and counts how often it was asked.
class PassThroughMoveable : public zkMoveable {
public:
    // Counts before it refuses, so a single question from the sweep shows up in the total.
    bool AllowCollision(const traceResult_t& /*trace*/) override {
        asked++;
        return false;
    }
    int asked = 0;
};

// The vehicle's sweep slides where a rigid body's would stop or, with an owner
// that lets everything through, pass: it asks nobody, keeps the integrated
// momenta and reports the first hit's fraction; a free move is no collision.
TEST_F(Vehicle, TheSlidingSweepKeepsTheFirstHitAndTheIntegratedMomentaAndAsksNoOwner) {
    std::unique_ptr<PassThroughMoveable> owner(new PassThroughMoveable);
    wqPhysics_Vehicle car;
    MakeBody(car, owner.get(), 6.0f, zkVec3(100, -60, -121.5f));
    // From x 100 a car of half size 6 has 22 units to the wall, so a move of 40 hits after 22/40,
    // or 0.55. The second move ends at a side of 116, well clear.
    const struct {
        const char* what;
        zkVec3 move;
        bool collides;
        float fraction;
    } cases[] = {
        {"into the wall", zkVec3(40, 40, 0), true, 22.0f / 40.0f},
        {"along the free path", zkVec3(10, 10, 0), false, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the current state, moved by hand, plays the integrated state. The car itself
        // is not moved, so both cases start from the same place.
        rbState_t next = car.GetState();
        next.i.position += c.move;
        // An arbitrary value that is easy to recognise; a sweep that answered the hit by changing
        // the momentum would disturb it.
        next.i.linearMomentum = zkVec3(1, 2, 3);
        traceResult_t collision;
        EXPECT_EQ(car.CheckForCollisions(0.016f, next, collision), c.collides);
        EXPECT_NEAR(collision.fraction, c.fraction, 0.01f) << "the collision distance stops a hair short";
        EXPECT_EQ(next.i.linearMomentum, zkVec3(1, 2, 3)) << "the integrated momenta stay";
        EXPECT_EQ(next.i.orientation, car.GetAxis());
        if (c.collides) {
            EXPECT_NEAR(next.i.position.x, 122.0f, 0.5f) << "stopped at the wall";
            // At the first hit y is only -60 + 22 = -38, and the full move would end at -20.
            // Passing -30 therefore proves that the car went on along the wall.
            EXPECT_GT(next.i.position.y, -60.0f + 30.0f) << "and slid along it";
            EXPECT_EQ(collision.c.normal, zkVec3(-1, 0, 0));
            // The end position is that of the whole slide, while the fraction belongs to the first
            // hit, so the two do not describe the same point.
            EXPECT_EQ(collision.endpos, next.i.position);
        } else {
            EXPECT_EQ(next.i.position, car.GetOrigin() + c.move) << "the integrated position";
        }
    }
    EXPECT_EQ(owner->asked, 0);
    // The car is declared after its owner and so is destroyed first. Both links are cut here so
    // that neither object keeps a pointer to the other while they go.
    owner->SetPhysics(nullptr);
    car.SetSelf(nullptr);
}

TEST_F(Vehicle, ASimpleBodyKeepsItsOrientationAndItsSpin) {
    // A bare render entity owns the body: a real mine would spawn its triggers from definitions.
    zkEntity* mineEnt = SpawnClass("mine", "wqRenderEntity");
    wqPhysics_RigidBodySimple mine;
    MakeBody(mine, mineEnt, 4.0f, zkVec3(0, 0, 0));
    // With gravity off, the force below is all that can move the body.
    mine.SetGravity(vec3Zero);
    mine.SetAngularVelocity(zkVec3(0, 0, 3));
    // The force acts 4 units to the side of the centre, which would be a torque of 4000 about z
    // for a body that reacted to it. Only the push along y may take effect.
    mine.AddForce(0, mine.GetOrigin() + zkVec3(4, 0, 0), zkVec3(0, 1000, 0));
    const zkVec3 spin = mine.GetState().i.angularMomentum;
    for (int frame = 0; frame < 5; frame++) {
        Tick();
        mine.Evaluate(16, gameLocal.time);
    }
    // The spin is kept as a number but never turns the body.
    EXPECT_EQ(mine.GetAxis(), mat3Identity);
    EXPECT_EQ(mine.GetState().i.angularMomentum, spin) << "no angular friction, no torque";
    EXPECT_GT(mine.GetOrigin().y, 0.0f) << "the force still moved it";
    EXPECT_STREQ(mine.GetType()->superclass, "zkPhysics_RigidBody");
}

TEST_F(Vehicle, VehicleAndRigidBodySnapshotsInterchange) {
    zkEntity* carEnt = SpawnClass("car", "zkMoveable");
    wqPhysics_Vehicle car;
    MakeBody(car, carEnt, 6.0f, zkVec3(10, 20, 30));
    car.SetLinearVelocity(zkVec3(100, 0, 0));
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    MakeBody(crate, crateEnt, 6.0f, zkVec3(0, 0, 0));
    SnapshotBuffer fromCar;
    car.WriteToSnapshot(fromCar.Writing());
    // The crate starts elsewhere and at rest, so whatever matches afterwards came out of the car's
    // snapshot.
    crate.ReadFromSnapshot(fromCar.Reading());
    EXPECT_EQ(crate.GetOrigin(), zkVec3(10, 20, 30));
    SnapshotBuffer fromCrate;
    crate.WriteToSnapshot(fromCrate.Writing());
    EXPECT_EQ(fromCrate.msg.GetSize(), fromCar.msg.GetSize());
    // The strings are built with an explicit length because a snapshot may contain zero bytes,
    // which would otherwise cut the comparison short.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fromCrate.storage), fromCrate.msg.GetSize()),
              std::string(reinterpret_cast<char*>(fromCar.storage), fromCar.msg.GetSize()));
    car.ReadFromSnapshot(fromCrate.Reading());
    EXPECT_EQ(car.GetOrigin(), zkVec3(10, 20, 30));
}

}  // namespace
