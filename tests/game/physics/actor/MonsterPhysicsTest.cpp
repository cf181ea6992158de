// Monster physics on the walking course: the step move's outcomes over
// ledges, drops, ramps and actors; sliding; resting, falling and impulses;
// following a master; leaving the world; snapshots, save records and a
// walk whose every tic is kept as a golden.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/actor/Physics_Monster.h"
#include "game/physics/Physics_RigidBody.h"
#include "game/actors/Actor.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/physics/actor/ActorFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

using namespace monsterLanes;

// Bodies are in the mask because the actor blocker has CONTENTS_BODY; with the solid bit alone it
// would not be among the contents the monster's sweeps look for.
constexpr int MONSTER_CLIP_MASK = CONTENTS_SOLID | CONTENTS_BODY;

// The owner of the monster physics: counts what the physics tells it.
class Walker : public zkEntity {
    ZK_CLASS_PROTOTYPE(Walker)

public:
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override {
        collides++;
        lastCollision = trace;
        lastVelocity = velocity;
        return false;
    }

    int collides = 0;
    traceResult_t lastCollision{};
    zkVec3 lastVelocity = vec3Zero;
};

ZK_CLASS_DECLARATION(zkEntity, Walker)
ZK_END_CLASS

class MonsterPhysics : public LanesWorld {
protected:
    // The walker is null if a test ended before MakeMonster. Otherwise it must drop its pointer
    // before the holder frees the monster.
    void TearDown() override {
        if (walker != nullptr) {
            walker->SetPhysics(nullptr);
        }
        monsterHolder.reset();
        LanesWorld::TearDown();
    }

    // A walker 32 wide and 56 high standing at the origin.
    zkPhysics_Monster& MakeMonster(const zkVec3& origin) {
        walker = static_cast<Walker*>(SpawnClass(UniqueName("walker").c_str(), "Walker"));
        Install(monster, walker, StandingBox(16, 56), origin);
        monster.SetClipMask(MONSTER_CLIP_MASK);
        monster.SetContents(CONTENTS_BODY);
        monster.SetOrigin(origin);
        return monster;
    }

    // An actor standing in the way, as high as the box.
    zkEntity* SpawnActorBlocker(const zkVec3& origin, float height) {
        zkEntity* blocker = SpawnClass("blocker", "zkActor", origin);
        GiveBox(blocker, StandingBox(16, height), CONTENTS_BODY);
        blocker->GetPhysics()->SetOrigin(origin);
        return blocker;
    }

    // One evaluated step of the monster after the clock moved on.
    bool Step(int ms = zkPhysics::PHYSICS_FRAME_MSEC) {
        Tick(ms);
        return monster.Evaluate(ms, gameLocal.time);
    }

    std::unique_ptr<zkPhysics_Monster> monsterHolder = std::make_unique<zkPhysics_Monster>();
    zkPhysics_Monster& monster = *monsterHolder;
    Walker* walker = nullptr;
};

TEST_F(MonsterPhysics, TheStepMoveClimbsDropsAndRefusesAsTheCourseAsks) {
    struct Case {
        const char* what;
        zkVec3 start;
        zkVec3 delta;
        monsterMoveResult_t result;
        zkVec3 end;
        float tolerance;
    };
    // Characters rest a quarter unit above what they stand on, where the sweeps stop.
    const Case cases[] = {
        {"16 ledge climbed", zkVec3(-20, LANE_LEDGE_16, 0.25f), zkVec3(8, 0, 0), MOVE_RESULT_STEPPED, zkVec3(-12, LANE_LEDGE_16, 16.25f), 0.01f},
        {"30 ledge refused", zkVec3(-20, LANE_LEDGE_30, 0.25f), zkVec3(8, 0, 0), MOVE_RESULT_SLIDING, zkVec3(-16.25f, LANE_LEDGE_30, 0.25f), 0.01f},
        {"16 drop followed down", zkVec3(-17, LANE_DROP_16, 16.25f), zkVec3(34, 0, 0), MOVE_RESULT_STEPPED, zkVec3(17, LANE_DROP_16, 0.25f), 0.01f},
        {"40 drop left in the air", zkVec3(-17, LANE_DROP_40, 40.25f), zkVec3(34, 0, 0), MOVE_RESULT_OK, zkVec3(17, LANE_DROP_40, 40.25f), 0.0f},
        {"flat floor pressed down", zkVec3(-100, LANE_OPEN, 0.25f), zkVec3(8, 0, 0), MOVE_RESULT_STEPPED, zkVec3(-92, LANE_OPEN, 0.25f), 0.01f},
    };
    // The box reaches 16 from its centre. On the 16 ledge the front edge goes from x = -4 to 4, so
    // the box has to rise. The 30 ledge stops it at 0 - 16 - 0.25 = -16.25. In the drop cases the
    // centre goes from -17 to 17, which puts the rear edge at x = 1, just past the platform's end;
    // the 16 drop is then followed to the floor, while after the 40 drop the height stays at
    // 40.25.
    for (const Case& c : cases) {
        MakeMonster(c.start);
        zkVec3 start = c.start;
        // 62.5 is one over the 0.016 seconds of a step, so a delta of 8 goes with a velocity of
        // 500.
        zkVec3 velocity = c.delta * 62.5f;
        // StepMove changes start and velocity in place, so start holds the end position
        // afterwards. It is called directly, without the ground check and bookkeeping of a whole
        // evaluated step.
        EXPECT_EQ(monster.StepMove(start, velocity, c.delta), c.result) << c.what;
        // The small extra keeps the case with zero tolerance from failing on float rounding.
        EXPECT_TRUE(start.Compare(c.end, c.tolerance + 1e-4f)) << c.what << ": " << start.ToString(3);
        walker->SetPhysics(nullptr);
    }
}

TEST_F(MonsterPhysics, ALandingSteeperThanTheFloorCosineIsRefused) {
    struct Case {
        float lane;
        monsterMoveResult_t result;
    };
    // The two up components lie close on either side of the steepest surface the monster accepts
    // as floor. The front edge starts at x = -1 and the delta of 8 carries it up to 7 units over
    // the ramp, so both cases have to deal with the slope.
    for (const Case& c : {Case{LANE_RAMP_71, MOVE_RESULT_STEPPED}, Case{LANE_RAMP_69, MOVE_RESULT_SLIDING}}) {
        MakeMonster(zkVec3(-17, c.lane, 0.25f));
        zkVec3 start(-17, c.lane, 0.25f);
        zkVec3 velocity(500, 0, 0);
        EXPECT_EQ(monster.StepMove(start, velocity, zkVec3(8, 0, 0)), c.result) << c.lane;
        EXPECT_GT(start.z, 0.5f) << "on the ramp either way";
        walker->SetPhysics(nullptr);
    }
}

TEST_F(MonsterPhysics, WalkingIntoAnActorIsBlockedWithoutTryingAStep) {
    // The blocker is only 8 high, less than the 16 ledge the monster can climb, so its height
    // cannot be what stops the move. Its near face is at 40 - 16 = 24, which stops the centre of
    // the walker near 24 - 16 = 8 instead of at the full 16.
    zkEntity* blocker = SpawnActorBlocker(zkVec3(40, LANE_OPEN, 0), 8.0f);
    MakeMonster(zkVec3(0, LANE_OPEN, 0));
    zkVec3 start(0, LANE_OPEN, 0);
    zkVec3 velocity(1000, 0, 0);
    EXPECT_EQ(monster.StepMove(start, velocity, zkVec3(16, 0, 0)), MOVE_RESULT_BLOCKED);
    EXPECT_EQ(monster.GetSlideMoveEntity(), blocker);
    EXPECT_NEAR(start.x, 8.0f, 0.3f) << "stopped at the actor although a step of 8 would clear it";
    EXPECT_NEAR(start.z, 0.0f, 0.3f);
    // The part of the velocity that points into the actor is taken out: of 1000 less than 1 may
    // remain.
    EXPECT_LT(velocity.x, 1.0f);
    EXPECT_EQ(monster.GetNumTouchEntities(), 0);
    blocker->SetPhysics(nullptr);
}

TEST_F(MonsterPhysics, ThreeBlockedSlidesIntoACornerReportBlockedAtTheLastSweepEnd) {
    // The walls' inner faces are at x = 256 and y = 224, so a box reaching 16 from its centre
    // touches both at (240, 208) while it stands on the floor. The delta points into all three
    // surfaces at once, which leaves no direction to slide in.
    const zkVec3 corner(256 - 16, 224 - 16, 0);
    MakeMonster(corner);
    zkVec3 start = corner;
    zkVec3 velocity(100, 100, -100);
    EXPECT_EQ(monster.SlideMove(start, velocity, zkVec3(8, 8, -8)), MOVE_RESULT_BLOCKED);
    EXPECT_TRUE(start.Compare(corner, 0.1f)) << start.ToString(3);
    EXPECT_EQ(monster.GetSlideMoveEntity(), gameLocal.entities[WORLD_ENTITY_NUMBER]);
}

TEST_F(MonsterPhysics, AGroundMoveWithoutADeltaRestsInThatStep) {
    MakeMonster(zkVec3(-100, LANE_OPEN, 0));
    EXPECT_FALSE(monster.IsAtRest()) << "placing woke it";
    // Without a delta the first step finds the ground, stops and puts the monster to rest, which
    // also clears the owner's think flag. It returns false because nothing moved. The next step
    // returns false too, but now because the monster is already at rest.
    EXPECT_FALSE(Step());
    EXPECT_TRUE(monster.IsAtRest());
    EXPECT_EQ(monster.GetRestStartTime(), gameLocal.time);
    EXPECT_TRUE(monster.OnGround());
    EXPECT_EQ(walker->thinkFlags & THINK_PHYSICS, 0);
    EXPECT_GT(walker->collides, 0) << "the ground check told the owner";
    EXPECT_FALSE(Step()) << "at rest";

    monster.SetDelta(zkVec3(4, 0, 0));
    EXPECT_FALSE(monster.IsAtRest()) << "a delta wakes it";
    EXPECT_NE(walker->thinkFlags & THINK_PHYSICS, 0);
    // The delta of 4 takes x from -100 to -96, and over 0.016 seconds it gives a velocity of 250.
    // The step uses the delta up, so the one after it has nothing to walk.
    EXPECT_TRUE(Step());
    EXPECT_NEAR(monster.GetOrigin().x, -96.0f, 1e-3f);
    EXPECT_NEAR(monster.GetLinearVelocity().x, 250.0f, 1e-2f) << "the delta over the step";
    EXPECT_EQ(monster.GetLinearVelocity().z, 0.0f);
    EXPECT_FALSE(Step()) << "the delta was used up";

    monster.SetDelta(zkVec3(4, 0, 0));
    // The position does not depend on the length of the step here: x goes from -96 to -92 by the
    // delta alone. Only the velocity needs a division by time, and it is set to zero instead.
    EXPECT_TRUE(monster.Evaluate(0, gameLocal.time)) << "a zero step still walks the delta";
    EXPECT_NEAR(monster.GetOrigin().x, -92.0f, 1e-3f);
    EXPECT_EQ(monster.GetLinearVelocity(), vec3Zero) << "but no division by the zero step";
}

TEST_F(MonsterPhysics, InTheAirTheSlideResultReplacesFalling) {
    struct Case {
        zkVec3 start;
        zkVec3 velocity;
        monsterMoveResult_t result;
    };
    const Case cases[] = {
        {zkVec3(-100, LANE_OPEN, 200), zkVec3(0, 0, -100), MOVE_RESULT_OK},
        {zkVec3(256 - 16, LANE_OPEN - 64, 200), zkVec3(50, 0, -100), MOVE_RESULT_SLIDING},
    };
    // The first monster falls freely and so ends with the plain OK result. The second already
    // touches the wall, since 240 + 16 = 256, and its x velocity of 50 presses into it, so the
    // move has to slide along the wall.
    for (const Case& c : cases) {
        MakeMonster(c.start);
        monster.SetLinearVelocity(c.velocity);
        EXPECT_TRUE(Step());
        EXPECT_EQ(monster.GetMoveResult(), c.result) << c.start.ToString();
        EXPECT_FALSE(monster.OnGround());
        // Only the vertical speed is compared, because the wall case may lose its x velocity. One
        // step adds 0.016 seconds of gravity to the start value of -100.
        EXPECT_NEAR(monster.GetLinearVelocity().z, c.velocity.z - DEFAULT_GRAVITY * 0.016f, 1e-2f)
            << "gravity added after the move";
        walker->SetPhysics(nullptr);
    }
    MakeMonster(zkVec3(-100, LANE_OPEN, 200));
    monster.SetLinearVelocity(zkVec3(0, 0, -100));
    // With no time to move, the slide is not run and the falling result stays in place, unlike on
    // the ground, where a queued delta is walked even in a zero step.
    EXPECT_FALSE(monster.Evaluate(0, gameLocal.time)) << "no time, no move";
    EXPECT_EQ(monster.GetMoveResult(), MOVE_RESULT_FALLING);
}

TEST_F(MonsterPhysics, AFallingMonsterLandsAndComesToRest) {
    MakeMonster(zkVec3(-100, LANE_OPEN, 100));
    int steps = 0;
    // The limit of 100 steps ends the loop if the monster never lands; the assertion after it then
    // reports the failure.
    while (!monster.OnGround() && steps < 100) {
        Step();
        steps++;
    }
    ASSERT_LT(steps, 100);
    EXPECT_NEAR(monster.GetOrigin().z, 0.0f, 0.3f);
    // The loop stops as soon as ground is found, so one more step is given for the monster to come
    // to rest.
    Step();
    EXPECT_TRUE(monster.IsAtRest());
    EXPECT_EQ(monster.GetLinearVelocity(), vec3Zero);
}

// Standing on a ramp: floor only while its normal is within the floor cosine
// of up; on a steeper one the ground is still found and kept as the stand
// entity, but the monster is in the air and slides down it.
TEST_F(MonsterPhysics, ARampSteeperThanTheFloorCosineIsNoGroundAndTheMonsterSlidesDown) {
    struct Case {
        float lane;
        float upCosine;
        bool onGround;
    };
    for (const Case& c : {Case{LANE_RAMP_71, 0.71f, true}, Case{LANE_RAMP_69, 0.69f, false}}) {
        SCOPED_TRACE(c.upCosine);
        // The slope is the rise per unit of x, the sine over the cosine of the ramp's angle. For
        // 0.71 it is about 0.704 / 0.71 = 0.992, so the start height is 116 * 0.992 + 0.1, about
        // 115.15; for 0.69 the slope is about 1.049 and the height about 121.8. The added 0.1
        // keeps the box from starting inside the ramp.
        const float slope = std::sqrt(1.0f - c.upCosine * c.upCosine) / c.upCosine;
        // The box's front bottom edge (16 ahead of its centre) rests on the rising surface.
        const zkVec3 start(100, c.lane, (100 + 16) * slope + 0.1f);
        MakeMonster(start);
        Step();
        EXPECT_EQ(monster.OnGround(), c.onGround);
        // A fraction below 1 means that the ground sweep hit something. The ground trace and the
        // stand entity therefore do not prove that the monster is on the ground; OnGround has to
        // be asked for that.
        EXPECT_LT(monster.GetGroundTrace().fraction, 1.0f) << "the ramp is found either way";
        EXPECT_EQ(monster.GetStandEntity(), gameLocal.entities[WORLD_ENTITY_NUMBER]);
        EXPECT_EQ(monster.IsAtRest(), c.onGround);
        // Thirty steps of 16 ms are nearly half a second, enough for the slide to show and for a
        // slow creep on the gentler ramp to break the exact comparison below.
        for (int i = 0; i < 30; i++) {
            Step();
        }
        if (c.onGround) {
            EXPECT_EQ(monster.GetOrigin(), start) << "resting where it stood";
        } else {
            EXPECT_LT(monster.GetOrigin().x, start.x - 4.0f) << "slid down the steep ramp";
        }
        walker->SetPhysics(nullptr);
    }
}

TEST_F(MonsterPhysics, WalkingOnAMovableBodyNudgesItWithATenthOfTheWalkersSpeed) {
    zkEntity* crateEnt = SpawnClass("crate", "zkMoveable");
    zkPhysics_RigidBody crate;
    crate.SetSelf(crateEnt);
    crate.SetClipModel(BoxModel(Cube(8)), 0.1f);
    // The crate's centre is 8 above the floor, so its top is at 16 and the monster at 16.25 rests
    // on it. The x position keeps both on the flat part of the lane, before the ramp that starts
    // at x = 0.
    crate.SetOrigin(zkVec3(-150, 128, 8));
    crateEnt->SetPhysics(&crate);
    MakeMonster(zkVec3(-150, 128, 16.25f));
    monster.SetDelta(zkVec3(1, 0, 0));
    Step();
    EXPECT_EQ(crate.GetLinearVelocity(), vec3Zero) << "the ground is checked before the step's move";
    EXPECT_EQ(monster.GetStandEntity(), crateEnt);
    monster.SetDelta(zkVec3(1, 0, 0));
    // The first step gave the monster a velocity of 1 / 0.016 = 62.5, but only after its ground
    // check. This second check sees that velocity and passes a tenth of it, 6.25, to the crate.
    Step();
    EXPECT_NEAR(crate.GetLinearVelocity().x, 62.5f / 10.0f, 1e-3f) << "the walker's velocity over ten times its inverse mass";
    EXPECT_GT(walker->collides, 0);
    EXPECT_EQ(walker->lastCollision.c.entityNum, crateEnt->entityNumber);
    // The crate is a local object, so its entity must let go of it before the test returns.
    crateEnt->SetPhysics(nullptr);
}

TEST_F(MonsterPhysics, ImpulsesMoveItUnlessImpactIsDisabled) {
    MakeMonster(zkVec3(-100, LANE_OPEN, 0));
    Step();
    ASSERT_TRUE(monster.IsAtRest());
    // The monster was brought to rest first, so that only the impulse can have woken it. With an
    // inverse mass of 0.01 the impulse of 5000 becomes a speed of 50.
    monster.ApplyImpulse(0, vec3Zero, zkVec3(0, 0, 5000));
    EXPECT_FALSE(monster.IsAtRest());
    EXPECT_EQ(monster.GetLinearVelocity(), zkVec3(0, 0, 50)) << "impulse times 1/mass";
    impactInfo_t info;
    monster.GetImpactInfo(0, vec3Zero, &info);
    EXPECT_EQ(info.invMass, 0.01f);
    EXPECT_EQ(info.velocity, zkVec3(0, 0, 50));

    // Resting clears the speed left by the first impulse, so any velocity found below could only
    // come from the second one.
    monster.PutToRest();
    monster.DisableImpact();
    monster.ApplyImpulse(0, vec3Zero, zkVec3(0, 0, 5000));
    EXPECT_TRUE(monster.IsAtRest()) << "ignored and not woken";
    EXPECT_EQ(monster.GetLinearVelocity(), vec3Zero);
}

TEST_F(MonsterPhysics, ABoundMonsterFollowsItsMasterAndAZeroStepGivesNoVelocity) {
    zkEntity* carrier = SpawnClass("carrier", "zkEntity", zkVec3(0, LANE_OPEN, 100));
    MakeMonster(zkVec3(10, LANE_OPEN, 100));
    // The walker is bound before the physics gets its master, and the offset of (10, 0, 0) between
    // them is what the steps below keep. With the carrier at x = 16 the monster lands at 26; it
    // moved 16 units in 16 ms, hence the velocity of 1000.
    walker->Bind(carrier, true);
    monster.SetMaster(carrier);
    EXPECT_FALSE(monster.IsPushable());
    carrier->GetPhysics()->SetOrigin(zkVec3(16, LANE_OPEN, 100));
    EXPECT_TRUE(Step());
    EXPECT_EQ(monster.GetOrigin(), zkVec3(26, LANE_OPEN, 100));
    EXPECT_TRUE(monster.GetLinearVelocity().Compare(zkVec3(1000, 0, 0), 1e-3f));
    carrier->GetPhysics()->SetOrigin(zkVec3(20, LANE_OPEN, 100));
    EXPECT_TRUE(monster.Evaluate(0, gameLocal.time));
    EXPECT_EQ(monster.GetOrigin(), zkVec3(30, LANE_OPEN, 100));
    EXPECT_EQ(monster.GetLinearVelocity(), vec3Zero) << "no division by a zero step";

    // Turning the carrier by 90 degrees turns the offset from (10, 0, 0) to (0, 10, 0), so the
    // monster ends 10 further along y with the x of the carrier, 20.
    carrier->GetPhysics()->SetAxis(zkAngles(0, 90, 0).ToMat3());
    EXPECT_TRUE(Step());
    EXPECT_NEAR(monster.GetMasterDeltaYaw(), 90.0f, 1e-3f);
    EXPECT_TRUE(monster.GetOrigin().Compare(zkVec3(20, LANE_OPEN + 10, 100), 1e-3f)) << monster.GetOrigin().ToString()
                                                                                    << ": the offset turned with it";

    monster.SetMaster(nullptr);
    walker->Unbind();
    EXPECT_TRUE(monster.IsPushable());
    EXPECT_FALSE(monster.IsAtRest()) << "unbinding wakes it";
    carrier->GetPhysics()->SetOrigin(zkVec3(60, LANE_OPEN, 100));
    // Two steps are needed because gravity is added after the move: the first one only gains
    // downward speed, the second one uses it.
    Step();
    Step();
    EXPECT_LT(monster.GetOrigin().z, 100.0f) << "free again, it falls";
}

TEST_F(MonsterPhysics, APushedMonsterGetsTheMoveAsVelocityOverTheStep) {
    MakeMonster(zkVec3(-100, LANE_OPEN, 0));
    // The saved state is the place the push is measured from, so it must be taken before the move.
    // A shift of 4 over 0.016 seconds gives 250, and restoring the state brings back both the
    // place and the zero push velocity.
    monster.SaveState();
    monster.Translate(zkVec3(4, 0, 0));
    monster.SetPushed(16);
    const zkVec3 pushed = monster.GetPushedLinearVelocity();
    EXPECT_TRUE(pushed.Compare(zkVec3(250, 0, 0), 1e-3f)) << pushed.ToString();
    monster.SetPushed(0);
    EXPECT_EQ(monster.GetPushedLinearVelocity(), pushed) << "a zero step adds nothing";
    monster.RestoreState();
    EXPECT_EQ(monster.GetOrigin(), zkVec3(-100, LANE_OPEN, 0));
    EXPECT_EQ(monster.GetPushedLinearVelocity(), vec3Zero);
}

TEST_F(MonsterPhysics, RotatingCarriesTheOriginAndTurnsTheShape) {
    MakeMonster(zkVec3(10, LANE_OPEN, 0));
    const zkVec3 centre(0, LANE_OPEN, 0);
    const zkRotation turn(centre, zkVec3(0, 0, 1), 90.0f);
    // The expected place is worked out with the matrix of the same rotation, so the test does not
    // depend on which way a positive angle turns.
    const zkMat3 r = turn.ToMat3();
    monster.Rotate(turn);
    EXPECT_TRUE(monster.GetOrigin().Compare(zkVec3(10, 0, 0) * r + centre, 1e-4f)) << monster.GetOrigin().ToString();
    EXPECT_NEAR((monster.GetOrigin() - centre).Length(), 10.0f, 1e-4f);
    EXPECT_TRUE(monster.GetAxis()[0].Compare(r[0], 1e-6f)) << "the linked axis turned";
    EXPECT_EQ(monster.GetClipModelAxis(), mat3Identity) << "but not the gravity axis";
    EXPECT_EQ(monster.GetState().localOrigin, monster.GetOrigin()) << "unbound, the local origin follows";
}

TEST_F(MonsterPhysics, LeavingTheWorldWarnsAndRests) {
    MakeMonster(zkVec3(-100, LANE_OPEN, 100));
    monster.Translate(zkVec3(0, 0, 5000));
    // The velocity is set so that the zero checked below shows that the step cleared it. The
    // height of 100 + 5000 = 5100 appears in the warning.
    monster.SetLinearVelocity(zkVec3(0, 0, 10));
    Step();
    EXPECT_TRUE(monster.IsAtRest());
    EXPECT_EQ(monster.GetLinearVelocity(), vec3Zero);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("clip model outside world bounds for entity 'walker' at (-100 192 5100)"),
              std::string::npos)
        << Warnings()[0];
}

TEST_F(MonsterPhysics, TheSnapshotCarriesTheStateWithCompressedVelocities) {
    MakeMonster(zkVec3(-100.5f, LANE_OPEN, 3.25f));
    monster.SetLinearVelocity(zkVec3(123.4f, -2.5f, 1000.0f));
    SnapshotBuffer buffer;
    monster.WriteToSnapshot(buffer.Writing());
    // The sum is 96 + 48 + 3 + 3 + 32 + 1 = 183 bits. A component that equals its base costs a
    // single bit, which is where the two groups of three come from; a change in the order or width
    // of the written fields has to be matched in the reading code.
    EXPECT_EQ(buffer.msg.GetNumBitsWritten(), 3 * 32 + 3 * 16 + 3 * 1 + 3 * 1 + 32 + 1)
        << "local origin and push velocity equal their bases";

    zkPhysics_Monster copy;
    copy.ReadFromSnapshot(buffer.Reading());
    const monsterState_t& s = copy.GetState();
    EXPECT_EQ(s.origin, zkVec3(-100.5f, LANE_OPEN, 3.25f));
    EXPECT_EQ(s.localOrigin, s.origin);
    // Velocities travel in 16 bits per component, so they come back rounded. The allowed error
    // grows with the value: about 0.12 for 123.4 and about 0.98 for 1000.
    EXPECT_NEAR(s.velocity.x, 123.4f, 123.4f / 1024);
    EXPECT_NEAR(s.velocity.y, -2.5f, 0.002f);
    EXPECT_NEAR(s.velocity.z, 1000.0f, 1000.0f / 1024);
    EXPECT_TRUE(s.pushVelocity.Compare(vec3Zero, 1e-4f)) << "the smallest code stands for zero";
    EXPECT_EQ(s.atRest, -1);
    EXPECT_FALSE(s.onGround);
}

// A monster whose sent state a test sets as it likes.
class MonsterProbe : public zkPhysics_Monster {
public:
    // This gives direct access to the state, so values can be set that no placement or clip model
    // has to agree with.
    monsterState_t& State() { return current; }
};

// A server's place is taken, even far past the world's bound, and the monster
// walks a frame from it; one that is no number, infinite or absurdly far fails
// the read with the game error of a bad snapshot.
TEST_F(MonsterPhysics, ASnapshotPlaceThatIsNoUsableNumberFailsTheReadAndASoundOneIsTaken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::function<void(monsterState_t&)> set;
        bool refused;
    } cases[] = {
        {"a place on the open lane", [](monsterState_t&) {}, false},
        {"a local place far past the world's bound", [](monsterState_t& s) { s.localOrigin.x = -3e5f; }, false},
        {"a place that is no number", [&](monsterState_t& s) { s.origin.z = nan; }, true},
        {"an infinite place", [&](monsterState_t& s) { s.origin.x = inf; }, true},
        {"an absurdly far local place", [](monsterState_t& s) { s.localOrigin.y = 1e30f; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonsterProbe sender;
        sender.State().origin = sender.State().localOrigin = zkVec3(-100, LANE_OPEN, 0.25f);
        sender.State().velocity = zkVec3(125, 0, 0);
        // The case changes the state after the sound values are in place, so a refusal can be
        // traced to the one component it touched.
        c.set(sender.State());
        SnapshotBuffer buffer;
        sender.WriteToSnapshot(buffer.Writing());
        // The receiver starts at x = -60 and the sender is at -100, so a place that was not taken
        // over would be noticed.
        MakeMonster(zkVec3(-60, LANE_OPEN, 0.25f));
        monster.SetUseVelocityMove(true);
        // An empty text means that the read went through; otherwise it holds the message of the
        // error.
        const std::string error = SnapshotReadError([&] { monster.ReadFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            EXPECT_NE(error.find("snapshot value"), std::string::npos) << error;
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            ASSERT_EQ(error, "");
            EXPECT_EQ(monster.GetState().origin, sender.State().origin);
            EXPECT_EQ(monster.GetState().localOrigin, sender.State().localOrigin);
            // With the velocity move on, no delta is needed: 125 units a second over 0.016 seconds
            // carry the monster 2 units.
            Step();
            EXPECT_NEAR(monster.GetOrigin().x - sender.State().origin.x, 2.0f, 0.05f) << "the monster walks on";
        }
        walker->SetPhysics(nullptr);
    }
}

// The owner is added and the object list written before the physics, so the list comes first in
// the bytes, as the reader expects. The length is noted before Close, which leaves out whatever
// Close may add. The bytes are copied into a string because the memory file ends with this
// function.
std::string SavedMonster(const zkPhysics_Monster& physics, zkEntity* owner) {
    zkFile_Memory file("save");
    int recordEnd = 0;
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(owner);
        savefile.WriteObjectList();
        savefile.WriteEmbeddedObject(physics);
        recordEnd = file.Length();
        savefile.Close();
    }
    return std::string(file.GetDataPtr(), recordEnd);
}

TEST_F(MonsterPhysics, TheSaveRecordRoundTripsAndTheRestoredMonsterWalksOn) {
    MakeMonster(zkVec3(-100, LANE_OPEN, 200));
    monster.SetMaxStepHeight(18.0f);
    monster.SetFly(true);
    monster.SetFly(false);
    monster.SetUseVelocityMove(true);
    monster.SetLinearVelocity(zkVec3(125, 0, 0));
    Step();
    monster.SaveState();
    const std::string bytes = SavedMonster(monster, walker);

    const std::string whole = bytes;
    // The memory file is given a pointer into whole, so that string has to outlive it.
    zkFile_Memory file("save", whole.data(), static_cast<int>(whole.size()));
    zkRestoreGame savefile(&file);
    savefile.CreateObjects();
    {
        zkPhysics_Monster restored;
        savefile.ReadEmbeddedObject(restored);
        EXPECT_EQ(savefile.BytesLeft(), 0);
        EXPECT_EQ(restored.GetOrigin(), monster.GetOrigin());
        EXPECT_EQ(restored.GetState().origin, monster.GetState().origin);
        EXPECT_EQ(restored.GetLinearVelocity(), monster.GetLinearVelocity());
        EXPECT_EQ(restored.OnGround(), monster.OnGround());
        // Writing the restored monster again must give the same bytes, which also covers fields
        // that have no getter checked above. The single saved object comes back at index 1 and
        // serves as the owner, so that the object list matches as well.
        EXPECT_EQ(SavedMonster(restored, static_cast<zkEntity*>(savefile.GetObject(1))), bytes);

        // Played on after the load: the velocity move carries on at the same pace.
        walker->SetPhysics(nullptr);
        // The walker has already been detached from the fixture's monster and now drives the
        // restored one. At 125 units a second the step of 16 ms moves it by 2.
        restored.SetSelf(walker);
        walker->SetPhysics(&restored);
        const zkVec3 before = restored.GetOrigin();
        Tick();
        restored.Evaluate(16, gameLocal.time);
        EXPECT_NEAR(restored.GetOrigin().x - before.x, 2.0f, 1e-3f);
        // The restored monster is destroyed at the end of this block, so the walker drops its
        // pointer here.
        walker->SetPhysics(nullptr);
    }
    savefile.DeleteObjects();
}

// A walk along the open lane and up the 16 ledge, one line per tic:
// origin, velocity, move result, on-ground and at-rest.
TEST_F(MonsterPhysics, AWalkOverTheCourseRepeatsBitForBit) {
    MakeMonster(zkVec3(-200, LANE_LEDGE_16, 0));
    std::string golden;
    for (int tic = 0; tic < 120; tic++) {
        // Sixty tics of 5 along x go from -200 to about 100, over the 16 ledge that starts at x =
        // 0. The next thirty add 3 along x and 1 along y, from y = -192 to -162, so the box edge
        // at -146 passes the border at -160 and the monster climbs on to the 30 ledge. The last
        // thirty tics have no delta and let it come to rest.
        if (tic < 90) {
            monster.SetDelta(zkVec3(tic < 60 ? 5.0f : 3.0f, tic < 60 ? 0.0f : 1.0f, 0.0f));
        }
        Step();
        const monsterState_t& s = monster.GetState();
        char flags[32];
        std::snprintf(flags, sizeof(flags), " %d %d %d", static_cast<int>(monster.GetMoveResult()),
                      s.onGround ? 1 : 0, s.atRest >= 0 ? 1 : 0);
        // Each line is built from the state itself, so a change of the order or format here
        // changes the golden text even if the walk stays the same.
        golden += std::to_string(tic) + " " + HexVec(s.origin) + " " + HexVec(s.velocity) + flags + "\n";
    }
    EXPECT_NEAR(monster.GetOrigin().z, 30.25f, 0.01f) << "walked up the 16 ledge and on to the 30 one";
    EXPECT_TRUE(monster.IsAtRest());
    ExpectGolden("monsterwalk", golden);
}

}  // namespace
