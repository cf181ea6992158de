// The game's monster physics on the walking course: turning to a new
// gravity, switching gravity off, pushing light things head-on, the sticky
// two-way step, impulses and forces, following a master, leaving the world
// quietly, the reciprocal square root and the save record.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/actor/Physics_AI.h"
#include "game/physics/Physics_RigidBody.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/physics/actor/ActorFixture.h"

namespace {

using namespace monsterLanes;

// The monster physics with its step memory opened for the checks.
class ProbeAI : public wqPhysics_AI {
public:
    // Puts the physics in the state it would have after a step in that direction, so a test need
    // not stage an earlier one. The tests use 0 for up and 1 for down.
    void SetLastStepDirection(int index) { lastStepDirection = index; }
};

class AIPhysics : public LanesWorld {
protected:
    void TearDown() override {
        // A test that makes no monster, such as the one of the square root, leaves the owner null.
        if (owner != nullptr) {
            owner->SetPhysics(nullptr);
        }
        // The physics goes after its owner has let go of it and before the world is torn down.
        // From here on the ai reference is dangling and must not be used.
        aiHolder.reset();
        LanesWorld::TearDown();
    }

    // May be called several times in a test. Each call spawns a new owner but reuses the same
    // physics object, so the previous owner has to be given a null physics first, or two entities
    // would share one.
    ProbeAI& MakeAI(const zkVec3& origin, const char* spawnclass = "zkEntity") {
        owner = SpawnClass(UniqueName("monster").c_str(), spawnclass);
        Install(ai, owner, StandingBox(16, 56), origin);
        // Replaces the mask of 1 that Install set, so that bodies stop the monster as well as
        // solid walls.
        ai.SetClipMask(CONTENTS_SOLID | CONTENTS_BODY);
        ai.SetContents(CONTENTS_SOLID | CONTENTS_BODY);
        ai.SetOrigin(origin);
        return ai;
    }

    // The clock moves first, so that gameLocal.time is the end of the step that Evaluate is asked
    // for. With the default step, a speed of 100 covers 1.6 units.
    bool Step(int ms = zkPhysics::PHYSICS_FRAME_MSEC) {
        Tick(ms);
        return ai.Evaluate(ms, gameLocal.time);
    }

    // A crate of 16 resting on the open floor at x -158..-142, y 120..136.
    zkEntity* SpawnCrate(zkPhysics_RigidBody& crate) {
        // The crate's physics belongs to the caller, who must give the returned entity a null
        // physics before that object goes out of scope.
        zkEntity* crateEnt = SpawnClass(UniqueName("crate").c_str(), "zkMoveable");
        crate.SetSelf(crateEnt);
        crate.SetClipModel(BoxModel(Cube(8)), 0.1f);
        crate.SetOrigin(zkVec3(-150, 128, 8));
        crateEnt->SetPhysics(&crate);
        return crateEnt;
    }

    std::unique_ptr<ProbeAI> aiHolder = std::make_unique<ProbeAI>();
    // Bound to the object in aiHolder, so it has to be declared after it: members are initialised
    // in the order of declaration.
    ProbeAI& ai = *aiHolder;
    zkEntity* owner = nullptr;
};

TEST_F(AIPhysics, TheShapeTurnsToASidewaysGravityWithinOneStep) {
    MakeAI(zkVec3(-100, LANE_OPEN, 200));
    ai.SetGravity(zkVec3(DEFAULT_GRAVITY, 0, 0));
    EXPECT_EQ(ai.GetAxis(), mat3Identity) << "without alignToGravity the gravity change itself turns nothing";
    Step();
    // Row 2 of the axis is the shape's up, which points against gravity: a pull along +x gives
    // (-1, 0, 0).
    EXPECT_TRUE(ai.GetAxis()[2].Compare(zkVec3(-1, 0, 0), 1e-4f)) << ai.GetAxis()[2].ToString(5);
    EXPECT_EQ(ai.GetClipModelAxis(), mat3Identity) << "the gravity axis is the owner's to realign";
    // The monster's own contents include CONTENTS_SOLID, so its clip model is switched off while
    // the space around it is tested and switched on again afterwards.
    ai.DisableClip();
    EXPECT_EQ(ai.ClipContents(nullptr) & CONTENTS_SOLID, 0) << "turned in free space";
    ai.EnableClip();
}

TEST_F(AIPhysics, AligningToGravityRealignsTheClipModelAxisOnEveryChange) {
    MakeAI(zkVec3(-100, LANE_OPEN, 200));
    ai.SetAlignToGravity(true);
    // No step is run in this test: with alignment on, the call that changes gravity turns the axis
    // at once. A pull along +y makes up (0, -1, 0).
    ai.SetGravity(zkVec3(0, DEFAULT_GRAVITY, 0));
    EXPECT_EQ(ai.GetClipModelAxis()[2], zkVec3(0, -1, 0));
    EXPECT_EQ(ai.GetAxis()[2], zkVec3(0, -1, 0)) << "relinked with it";
}

TEST_F(AIPhysics, WithoutGravityItKeepsItsSpeedInTheAirAndSlidesWithoutSteppingOnTheGround) {
    MakeAI(zkVec3(-100, LANE_OPEN, 200));
    ai.SetUseGravity(false);
    ai.SetLinearVelocity(zkVec3(100, 0, 0));
    Step();
    EXPECT_EQ(ai.GetLinearVelocity(), zkVec3(100, 0, 0));
    EXPECT_NEAR(ai.GetOrigin().x, -98.4f, 1e-3f);
    EXPECT_EQ(ai.GetOrigin().z, 200.0f);

    owner->SetPhysics(nullptr);
    // The box is 16 to each side, so its front face starts at x -4 and a delta of 8 carries it
    // into the ledge.
    MakeAI(zkVec3(-20, LANE_LEDGE_16, 0));
    ai.SetUseGravity(false);
    // A first step without a delta is needed, because the physics does not know that it stands on
    // the ground until a move has ended there.
    Step();
    ASSERT_TRUE(ai.OnGround()) << "the ground is checked after the move";
    ai.SetDelta(zkVec3(8, 0, 0));
    Step();
    EXPECT_EQ(ai.GetMoveResult(), MOVE_RESULT_SLIDING) << "no step onto the ledge";
    EXPECT_NEAR(ai.GetOrigin().z, 0.0f, 0.1f);

    // The same delta from the same lane now climbs. Gravity in use is what allows the step up;
    // without it the move ends as a slide.
    ai.SetUseGravity(true);
    ai.SetDelta(zkVec3(8, 0, 0));
    Step();
    EXPECT_EQ(ai.GetMoveResult(), MOVE_RESULT_STEPPED);
    EXPECT_NEAR(ai.GetOrigin().z, 16.25f, 0.01f) << "a quarter above the ledge, where the sweep stops";
}

TEST_F(AIPhysics, AHeadOnWalkPushesALightCrateAndAGlancingOneSlidesPastIt) {
    struct Case {
        zkVec3 start;
        zkVec3 delta;
        bool pushes;
    };
    const Case cases[] = {
        {zkVec3(-190, 128, 0), zkVec3(6, 0, 0), true},   // into the -x face, cosine 1
        {zkVec3(-174, 92, 0), zkVec3(6, 3, 0), false},   // into the -y face, cosine 0.45
    };
    for (const Case& c : cases) {
        zkPhysics_RigidBody crate;
        zkEntity* crateEnt = SpawnCrate(crate);
        MakeAI(c.start);
        ai.SetUseGravity(false);  // slides only: a step would climb the crate
        Step();
        const zkVec3 crateStart = crate.GetOrigin();
        for (int tic = 0; tic < 20; tic++) {
            ai.SetDelta(c.delta);
            // Clears what the push object remembered from the tic before, so that each tic's push
            // starts afresh.
            gameLocal.push.ResetRemembered();
            Step();
        }
        if (c.pushes) {
            EXPECT_GT(crate.GetOrigin().x, crateStart.x + 60.0f) << "pushed along";
            EXPECT_GT(ai.GetOrigin().x, c.start.x + 60.0f) << "and walked on behind it";
        } else {
            EXPECT_EQ(crate.GetOrigin(), crateStart) << "a glancing hit only slides";
            EXPECT_GT(ai.GetOrigin().x, c.start.x + 100.0f) << "along the crate's side";
        }
        // Holds in both cases: the entity is noted whether the contact led to a push or just to a
        // slide along its side.
        EXPECT_EQ(ai.GetSlideEntity(), crateEnt) << "the slide remembers what it ran into";
        // Both the crate's physics and the monster's must be off their entities here: the first is
        // destroyed at the end of this pass, and the second is given to a new owner in the next.
        crateEnt->SetPhysics(nullptr);
        owner->SetPhysics(nullptr);
    }
}

TEST_F(AIPhysics, APusherThatMayNotPushOnlySlides) {
    zkPhysics_RigidBody crate;
    zkEntity* crateEnt = SpawnCrate(crate);
    MakeAI(zkVec3(-190, 128, 0));
    ai.SetUseGravity(false);
    owner->pushes = false;
    Step();
    const zkVec3 crateStart = crate.GetOrigin();
    for (int tic = 0; tic < 10; tic++) {
        ai.SetDelta(zkVec3(6, 0, 0));
        Step();
    }
    EXPECT_EQ(crate.GetOrigin(), crateStart);
    // The crate's face at -158 less the half width of 16 gives -174, where the monster has to
    // stop. Ten tics ask for 60 units while the gap is just 16, so it surely gets there.
    EXPECT_LT(ai.GetOrigin().x, -158.0f - 16.0f + 0.1f);
    crateEnt->SetPhysics(nullptr);
}

TEST_F(AIPhysics, HeldByATractorBeamItMovesWithItsVelocityAndNoGravityEvenOnTheGround) {
    for (const bool held : {true, false}) {
        MakeAI(zkVec3(-100, LANE_OPEN, 0));
        Step();
        ASSERT_TRUE(ai.OnGround());
        // Set after the first step, so both passes start on the ground and differ in this flag
        // alone. Held, the velocity of 100 moves the monster 1.6 units; free, the velocity is
        // wiped and it stays at -100.
        owner->entityFlags.tractorHeld = held;
        ai.SetLinearVelocity(zkVec3(100, 0, 0));
        Step();
        if (held) {
            EXPECT_EQ(ai.GetLinearVelocity(), zkVec3(100, 0, 0)) << "no gravity added";
            EXPECT_NEAR(ai.GetOrigin().x, -98.4f, 1e-3f);
        } else {
            EXPECT_EQ(ai.GetLinearVelocity(), vec3Zero) << "on the ground only the step delta moves it";
            EXPECT_EQ(ai.GetOrigin().x, -100.0f);
        }
        EXPECT_NEAR(ai.GetOrigin().z, 0.0f, 0.01f) << held;
        owner->SetPhysics(nullptr);
    }
}

TEST_F(AIPhysics, TheTwoWayStepSticksToTheDirectionItTookLastTime) {
    struct Case {
        int last;
        int chosen;
        float endZ;
    };
    const Case cases[] = {
        {wqPhysics_AI::NO_STEP_DIRECTION, 0, 32.0f},  // the farther, upward candidate
        {1, 1, 0.25f},                                 // down again although up goes farther
        {0, 0, 32.0f},
    };
    for (const Case& c : cases) {
        // Hovering 10 above the floor in front of the 16 ledge.
        MakeAI(zkVec3(-20, LANE_LEDGE_16, 10));
        ai.SetLastStepDirection(c.last);
        zkVec3 start(-20, LANE_LEDGE_16, 10);
        zkVec3 velocity(500, 0, 0);
        // StepMove works on the position and velocity passed to it and writes the result back into
        // them. Both are therefore made anew for each case, and the height is read from start and
        // not from the physics.
        EXPECT_EQ(ai.StepMove(start, velocity, zkVec3(8, 0, 0)), MOVE_RESULT_STEPPED) << c.last;
        EXPECT_EQ(ai.GetLastStepDirection(), c.chosen) << c.last;
        EXPECT_NEAR(start.z, c.endZ, 0.1f) << c.last;
        owner->SetPhysics(nullptr);
    }
    MakeAI(zkVec3(-100, LANE_OPEN, 0));
    zkVec3 start(-100, LANE_OPEN, 0);
    zkVec3 velocity(500, 0, 0);
    EXPECT_EQ(ai.StepMove(start, velocity, zkVec3(8, 0, 0)), MOVE_RESULT_OK) << "a free slide needs no step";
    // The open lane lets the whole delta through: -100 + 8 = -92.
    EXPECT_EQ(start, zkVec3(-92, LANE_OPEN, 0));
}

TEST_F(AIPhysics, ImpulsesAndForcesActThroughTheMassEvenWithImpactDisabled) {
    MakeAI(zkVec3(-100, LANE_OPEN, 200));
    ai.SetMass(50.0f);
    ai.DisableImpact();
    // Put to rest first, so that the check after the impulse shows that it woke the monster.
    ai.PutToRest();
    ai.ApplyImpulse(0, vec3Zero, zkVec3(100, 0, 0));
    EXPECT_FALSE(ai.IsAtRest());
    // Impulse over mass: 100 / 50 = 2.
    EXPECT_EQ(ai.GetLinearVelocity(), zkVec3(2, 0, 0));
    ai.AddForce(0, vec3Zero, zkVec3(0, 600, 0));
    // A force acts at once as a change of velocity over a sixtieth of a second: 600 / 50 = 12,
    // times 1/60 gives 0.2.
    EXPECT_NEAR(ai.GetLinearVelocity().y, 600.0f / 50.0f * 0.016666668f, 1e-6f);
}

TEST_F(AIPhysics, ABoundMonsterFollowsAndRestsOnceItsMasterStopsAndRests) {
    zkEntity* carrier = SpawnClass("carrier", "zkEntity", zkVec3(0, LANE_OPEN, 100));
    MakeAI(zkVec3(10, LANE_OPEN, 100));
    // The spawn angle has to be in the arguments before the master is set, because the bind spawn
    // axis checked below is made from it.
    owner->spawnArgs.Set("angle", "90");
    owner->Bind(carrier, true);
    ai.SetMaster(carrier);
    const zkMat3 yaw90 = zkAngles(0, 90, 0).ToMat3();
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(ai.GetBindSpawnAxis()[row].Compare(yaw90[row], 1e-6f)) << row;
    }
    carrier->GetPhysics()->SetOrigin(zkVec3(4, LANE_OPEN, 100));
    // A step of 0 ms still carries the monster along by the carrier's 4 units, from 10 to 14, but
    // no speed can be worked out from it, so the velocity is zero.
    EXPECT_TRUE(ai.Evaluate(0, gameLocal.time));
    EXPECT_EQ(ai.GetOrigin(), zkVec3(14, LANE_OPEN, 100));
    EXPECT_EQ(ai.GetLinearVelocity(), vec3Zero) << "a zero step gives no velocity";

    carrier->GetPhysics()->SetAxis(yaw90);
    EXPECT_TRUE(Step()) << "the master turned";
    // The offset of 10 along x turns with the carrier by 90 degrees and becomes 10 along y, around
    // the carrier at x 4.
    EXPECT_TRUE(ai.GetOrigin().Compare(zkVec3(4, LANE_OPEN + 10, 100), 1e-3f)) << ai.GetOrigin().ToString();
    // The answer is still true one step after the turn, since the turn of this step, none, differs
    // from that of the last. The step after it finds no change and lets the monster rest.
    EXPECT_TRUE(Step()) << "its turn of the last step is not the turn of this one";
    ASSERT_TRUE(carrier->IsAtRest());
    EXPECT_FALSE(Step()) << "nothing moved, nothing turned";
    EXPECT_TRUE(ai.IsAtRest()) << "resting with its master";
}

TEST_F(AIPhysics, FlyingMonstersLeaveTheWorldQuietlyOthersWithAWarning) {
    struct Case {
        const char* spawnclass;
        size_t warnings;
    };
    for (const Case& c : {Case{"wqWraith", 0}, Case{"wqHawk", 0}, Case{"wqMonsterAI", 1}}) {
        // Cleared before the monster is made, so the count below belongs to this one class.
        TestHost().common.warnings.clear();
        MakeAI(zkVec3(-100, LANE_OPEN, 100), c.spawnclass);
        ai.Translate(zkVec3(0, 0, 5000));
        ai.SetLinearVelocity(zkVec3(0, 0, 10));
        Step();
        EXPECT_TRUE(ai.IsAtRest()) << c.spawnclass;
        EXPECT_EQ(Warnings().size(), c.warnings) << c.spawnclass;
        owner->SetPhysics(nullptr);
    }
}

TEST_F(AIPhysics, TheReciprocalSquareRootIsTheBitTrickWithOneNewtonStep) {
    struct Case {
        float value;
        uint32_t bits;
    };
    const Case cases[] = {
        {1.0f, 0x3f7f910fu}, {4.0f, 0x3eff910fu}, {2.0f, 0x3f34f95eu},
        {100.0f, 0x3dcc7b79u}, {0.25f, 0x3fff910fu}, {1234.5f, 0x3ce925d9u},
    };
    for (const Case& c : cases) {
        const float result = zkMath::RSqrt(c.value);
        uint32_t bits;
        // Copies the float's bits to compare them exactly. The method is an approximation: 1.0
        // gives 0x3f7f910f, about 0.9983, and 4.0 gives exactly half of that, one less in the
        // exponent.
        std::memcpy(&bits, &result, sizeof(bits));
        EXPECT_EQ(bits, c.bits) << c.value;
    }
}

std::string SavedAI(const wqPhysics_AI& physics, zkEntity* saveOwner) {
    zkFile_Memory file("save");
    int recordEnd = 0;
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(saveOwner);
        savefile.WriteObjectList();
        savefile.WriteEmbeddedObject(physics);
        // Noted before Close, which appends the owner's own record. The string is cut at this
        // point, so two records can be compared without the state of their owners.
        recordEnd = file.Length();
        savefile.Close();
    }
    return std::string(file.GetDataPtr(), recordEnd);
}

TEST_F(AIPhysics, TheSaveRecordRoundTripsAndTheRestoredMonsterStepsTheSameWay) {
    MakeAI(zkVec3(-20, LANE_LEDGE_16, 10));
    ai.SetLastStepDirection(1);
    ai.SetUseGravity(false);
    ai.SetAlignToGravity(true);
    const std::string bytes = SavedAI(ai, owner);

    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    // The objects must exist before the record is read, since it refers to its owner by number.
    savefile.CreateObjects();
    {
        ProbeAI restored;
        savefile.ReadEmbeddedObject(restored);
        EXPECT_EQ(savefile.BytesLeft(), 0);
        EXPECT_EQ(restored.GetLastStepDirection(), 1);
        EXPECT_FALSE(restored.UsesGravity());
        // Saved with the recreated owner, object 1 of the stream. References are stored as
        // numbers, so a different entity in the same place gives the same bytes.
        EXPECT_EQ(SavedAI(restored, static_cast<zkEntity*>(savefile.GetObject(1))), bytes);

        owner->SetPhysics(nullptr);
        // The restored physics is moved to the original owner, which lives in the running world.
        // The first physics was taken off it in the line before.
        restored.SetSelf(owner);
        owner->SetPhysics(&restored);
        zkVec3 start(-20, LANE_LEDGE_16, 10);
        zkVec3 velocity(500, 0, 0);
        EXPECT_EQ(restored.StepMove(start, velocity, zkVec3(8, 0, 0)), MOVE_RESULT_STEPPED);
        // With no remembered direction the same start would choose 0 and go up, as the sticky step
        // test shows. Staying at 1 proves that the value was restored and is used.
        EXPECT_EQ(restored.GetLastStepDirection(), 1) << "the remembered direction still rules";
        // Must come before the block ends, since the restored physics is destroyed there and the
        // owner lives on.
        owner->SetPhysics(nullptr);
    }
    savefile.DeleteObjects();
}

}  // namespace
