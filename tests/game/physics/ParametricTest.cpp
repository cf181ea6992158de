// Movers in the room: a door interpolating with accelerate and decelerate
// phases, extrapolated velocities, binding to a master, a spline train with
// its distance profile and turning orientation, time shifts, the save-game
// and snapshot records, and what SaveState keeps of a path.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "baselib/file/File_Memory.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Curve.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics_Parametric.h"
#include "game/physics/motion/SplineArcLength.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// Runs parametric movers on a hand-driven clock and compares where they get to with worked
// positions, golden text or a second mover. A test ties a local mover to a spawned entity, through
// MakeMover or, where no clip model is wanted, through SetSelf and SetOrigin, and then gives it a
// motion record or a path. Tick has to come before Evaluate, because Evaluate is handed
// gameLocal.time as the moment to move to. The movers of a test share that clock, so a server and
// its client, or a mover and its restored twin, can be stepped side by side. SavedMover turns a
// mover into bytes for whole-record comparisons.
class Parametric : public MoverWorld {
protected:
    // A mover of the entity with a box of the bounds, placed at the origin.
    static void MakeMover(zkPhysics_Parametric& mover, zkEntity* ent, const zkBounds& bounds, const zkVec3& origin) {
        mover.SetSelf(ent);
        mover.SetClipModel(BoxModel(bounds), 1.0f);
        mover.SetOrigin(origin);
        // The entity gets the address of the caller's own mover, which is a local in these tests.
        // The mover therefore has to stay in scope for as long as the entity is evaluated through
        // it.
        ent->SetPhysics(&mover);
    }

    // Four keys along the floor of the room, one second apart from the time.
    static zkPathCurve* TrainPath(float start) {
        // The curve is allocated here and handed to SetSpline by the callers, which never delete
        // it; the mover's state holds it in a smart pointer. The straight lines between the keys
        // add up to 100 + 107.7 + 100 = 307.7 units, so a curve through all four is at least that
        // long.
        auto* path = new zkCurve_CatmullRomSpline<zkVec3>();
        path->InsertKey(start, zkVec3(-100, -100, -100));
        path->InsertKey(start + 1000.0f, zkVec3(0, -100, -100));
        path->InsertKey(start + 2000.0f, zkVec3(100, -60, -100));
        path->InsertKey(start + 3000.0f, zkVec3(100, 40, -100));
        return path;
    }
};

TEST_F(Parametric, ANewMoverIsStillUntilItsFirstEvaluation) {
    zkPhysics_Parametric mover;
    EXPECT_EQ(mover.GetRestStartTime(), -1);
    EXPECT_FALSE(mover.IsPushable());
    EXPECT_EQ(mover.GetType()->superclass, std::string("zkPhysics_Base"));
    // A fresh distance record is not all zeros: its acceleration time reads 1 and it stands in the
    // linear accelerating phase. Code that looks for an unused path record can't test these two
    // for zero.
    EXPECT_EQ(mover.GetState().splineDistance.GetAccelTime(), 1.0f);
    EXPECT_EQ(mover.GetState().splineDistance.GetPhase().GetExtrapolationType(), EXTRAP_ACCEL_LINEAR);
    zkEntity* ent = SpawnNamed("still");
    mover.SetSelf(ent);
    Tick();
    // The return value tells whether the mover moved. With no record in motion the first
    // evaluation reports false, stamps the rest time with the current clock and takes the entity
    // off physics thinking.
    EXPECT_FALSE(mover.Evaluate(16, gameLocal.time));
    EXPECT_EQ(mover.GetRestStartTime(), gameLocal.time) << "all records still: at rest at once";
    EXPECT_EQ(ent->thinkFlags & THINK_PHYSICS, 0);
}

TEST_F(Parametric, TheDoorAcceleratesCruisesDeceleratesAndComesToRestOneStepLater) {
    zkEntity* ent = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeMover(door, ent, zkBounds(zkVec3(-4, -32, -24), zkVec3(4, 32, 24)), zkVec3(0, 0, -100));
    // The arguments are start time, acceleration, deceleration and total duration in milliseconds,
    // then both end points. Here 1000 + 1000 fills the whole 2000, so the change from speeding up
    // to slowing down comes at 1000 with no constant stretch between.
    door.SetLinearInterpolation(gameLocal.time, 1000, 1000, 2000, zkVec3(0, 0, -100), zkVec3(0, 0, -20));
    const int start = gameLocal.time;
    std::string golden;
    float lastStep = 0.0f;
    float lastZ = -100.0f;
    int restedAt = -1;
    // 140 frames of 16 ms reach 2240 ms, which leaves room after the end at 2000 to see the door
    // come to rest and stay there.
    for (int frame = 0; frame < 140; frame++) {
        Tick();
        const bool moved = door.Evaluate(16, gameLocal.time);
        const float z = door.GetOrigin().z;
        const float step = z - lastZ;
        if (gameLocal.time - start <= 1000) {
            // The step that ends at 1008 ms is checked by neither branch: it began at 992, before
            // the change of phase at 1000, so it mixes both phases. Checking for deceleration
            // starts with the step that ends at 1024.
            EXPECT_GE(step, lastStep) << "accelerating at " << gameLocal.time - start;
        } else if (gameLocal.time - start >= 1016 && gameLocal.time - start <= 2000) {
            // Steps shrink by tiny amounts here and are differences of rounded floats, so a growth
            // of up to 0.0001 is tolerated.
            EXPECT_LE(step, lastStep + 1e-4f) << "decelerating at " << gameLocal.time - start;
        }
        if (door.IsAtRest() && restedAt < 0) {
            restedAt = gameLocal.time - start;
        }
        // The reported result has to agree with the real displacement on all frames, the last
        // moving one and the resting ones included.
        EXPECT_EQ(moved, step != 0.0f);
        lastStep = step;
        lastZ = z;
        // A golden line holds the time since the start, not the game clock, so the text doesn't
        // depend on when the map began. The origin is read as three adjacent floats from x on, and
        // the axis as nine.
        golden += std::to_string(gameLocal.time - start) + " " + Hex(&door.GetOrigin().x, 3) + " " +
                  Hex(door.GetAxis().ToFloatPtr(), 9) + "\n";
    }
    EXPECT_EQ(door.GetOrigin(), zkVec3(0, 0, -20));
    // The end falls exactly on a frame, as 125 * 16 = 2000. That frame still changes the position,
    // so the door can't rest yet; the frame at 2016 finds nothing changed and does.
    EXPECT_EQ(restedAt, 2016) << "the last moving step re-activates; the next one rests";
    EXPECT_EQ(ent->thinkFlags & THINK_PHYSICS, 0);
    EXPECT_EQ(door.GetLinearEndTime(), start + 2000);
    EXPECT_EQ(door.GetClipModel()->GetOrigin(), zkVec3(0, 0, -20)) << "the clip model follows";
    ExpectGolden("door", golden);
}

TEST_F(Parametric, AVelocityMovesForeverThoughTheSpeedQueryReadsZero) {
    zkEntity* ent = SpawnNamed("lift");
    zkPhysics_Parametric lift;
    MakeMover(lift, ent, Cube(4), zkVec3(0, 0, -100));
    lift.SetLinearVelocity(zkVec3(0, 0, 100));
    // The turn is given in radians per second while GetAngles answers in degrees: 1.5707964 is a
    // quarter turn, so two seconds give a yaw of 180.
    lift.SetAngularVelocity(zkVec3(0, 0, 1.5707964f));
    EXPECT_EQ(lift.GetLinearVelocity(), vec3Zero);
    EXPECT_EQ(lift.GetLinearExtrapolationType(), EXTRAP_LINEAR | EXTRAP_NO_STOP);
    // 125 frames of 16 ms are exactly 2000 ms, so the lift climbs 2 * 100 units from -100 to 100.
    for (int i = 0; i < 125; i++) {
        Tick();
        lift.Evaluate(16, gameLocal.time);
    }
    EXPECT_NEAR(lift.GetOrigin().z, 100.0f, 1e-3f) << "two seconds at 100 units per second";
    zkAngles angles;
    lift.GetAngles(angles);
    EXPECT_NEAR(angles.yaw, 180.0f, 1e-2f) << "two seconds at a quarter turn per second";
    EXPECT_FALSE(lift.IsAtRest()) << "no-stop never rests";
    // A motion without a stop has no end time to report, and the query answers 0 for it.
    EXPECT_EQ(lift.GetLinearEndTime(), 0);
}

TEST_F(Parametric, AnglesAreKeptIn0To360AndTheClipModelMovesWithThem) {
    zkEntity* ent = SpawnNamed("turn");
    zkPhysics_Parametric turn;
    MakeMover(turn, ent, Cube(4), zkVec3(0, 0, 0));
    // With EXTRAP_NONE the base angles are simply held, so the yaw stays at -90 until Evaluate
    // brings it into range: -90 + 360 = 270.
    turn.SetAngularExtrapolation(EXTRAP_NONE, gameLocal.time, 0, zkAngles(0, -90, 0), zkAngles(0, 0, 0),
                                 zkAngles(0, 0, 0));
    Tick();
    turn.Evaluate(16, gameLocal.time);
    zkAngles angles;
    turn.GetAngles(angles);
    EXPECT_EQ(angles.yaw, 270.0f);
    EXPECT_EQ(turn.GetClipModel()->GetAxis(), zkAngles(0, 270, 0).ToMat3());
}

TEST_F(Parametric, ABoundMoverRidesItsMasterAndAnIdentityMasterAxisOnlyMovesIt) {
    zkEntity* master = SpawnNamed("master");
    master->GetPhysics()->SetOrigin(zkVec3(10, 0, 0));
    zkEntity* ent = SpawnNamed("rider");
    zkPhysics_Parametric rider;
    MakeMover(rider, ent, Cube(2), zkVec3(20, 0, 0));
    ent->Bind(master, true);
    rider.SetMaster(master, true);
    zkVec3 local;
    rider.GetLocalOrigin(local);
    // The local origin is the offset from the master in the master's own axis. That axis is still
    // the identity, so it is plainly 20 - 10 = 10 along x.
    EXPECT_EQ(local, zkVec3(10, 0, 0));
    Tick();
    rider.Evaluate(16, gameLocal.time);
    EXPECT_EQ(rider.GetOrigin(), zkVec3(20, 0, 0));
    // A quarter turn takes the local offset (10, 0, 0) to (0, 10, 0). Added to the master's place
    // at (10, 0, 0), it puts the rider at (10, 10, 0).
    master->GetPhysics()->SetAxis(zkAngles(0, 90, 0).ToMat3());
    // The rider has no motion of its own, so it is woken before the evaluation that has to pick up
    // the master's new axis.
    rider.Activate();
    Tick();
    rider.Evaluate(16, gameLocal.time);
    EXPECT_NEAR(rider.GetOrigin().x, 10.0f, 1e-4f);
    EXPECT_NEAR(rider.GetOrigin().y, 10.0f, 1e-4f) << "carried round by the master's turn";
    zkAngles angles;
    rider.GetAngles(angles);
    EXPECT_NEAR(angles.yaw, 90.0f, 1e-3f) << "orientated";
    rider.SetMaster(master, false);
    EXPECT_NEAR(rider.GetOrigin().y, 10.0f, 1e-4f) << "a second binding changes nothing";
    rider.SetMaster(nullptr);
    EXPECT_FALSE(rider.HasMaster());
    rider.GetLocalOrigin(local);
    // While bound, the local y was 0, since the offset was kept as (10, 0, 0). Reading 10 now
    // shows that unbinding turned the local placement into the world one instead of leaving the
    // old offset in place.
    EXPECT_NEAR(local.y, 10.0f, 1e-4f) << "unbound where it was";
}

TEST_F(Parametric, SetOriginMovesTheStartButKeepsTheEndOfAnInterpolation) {
    zkEntity* ent = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeMover(door, ent, Cube(4), zkVec3(0, 0, 0));
    door.SetLinearInterpolation(gameLocal.time, 0, 0, 1000, zkVec3(0, 0, 0), zkVec3(100, 0, 0));
    // The new origin replaces the start value alone. If the end moved along by the same 50 units,
    // the door would finish at 150 instead of 100.
    door.SetOrigin(zkVec3(50, 0, 0));
    // 70 frames make 1120 ms, enough to pass the end at 1000.
    for (int i = 0; i < 70; i++) {
        Tick();
        door.Evaluate(16, gameLocal.time);
    }
    EXPECT_NEAR(door.GetOrigin().x, 100.0f, 1e-3f) << "the decelerating phase still ends on the old end";
}

TEST_F(Parametric, UpdateTimeShiftsEveryRecordAndThePathSoTheMotionContinues) {
    zkEntity* ent = SpawnNamed("train");
    zkPhysics_Parametric train;
    MakeMover(train, ent, Cube(4), zkVec3(-100, -100, -100));
    train.SetSpline(TrainPath(static_cast<float>(gameLocal.time)), 500, 500, false);
    // 30 frames make 480 ms, so the leap comes while the train is still inside its 500 ms of
    // acceleration, where a wrongly shifted distance record would show up as a different position.
    for (int i = 0; i < 30; i++) {
        Tick();
        train.Evaluate(16, gameLocal.time);
    }
    const zkVec3 before = train.GetOrigin();
    EXPECT_GT(train.KeptPathSegments(), 0);
    // UpdateTime is given the clock time after the leap, not the length of the leap, and has to
    // run before the evaluation at that new time. Otherwise the train would be taken 5000 ms
    // further along and be at its end.
    train.UpdateTime(gameLocal.time + 5000);
    EXPECT_EQ(train.KeptPathSegments(), 0) << "shifted keys drop the kept lengths";
    EXPECT_TRUE(train.GetSpline()->modified);
    gameLocal.time += 5000;
    train.Evaluate(16, gameLocal.time);
    // The train is evaluated 480 ms into its shifted motion, the same relative time as before the
    // leap. The small tolerance allows for float key times that have grown by 5000 and for lengths
    // measured anew.
    EXPECT_NEAR((train.GetOrigin() - before).Length(), 0.0f, 0.05f) << "no jump across the leap";
}

TEST_F(Parametric, TheTrainFollowsItsPathWithItsOwnDistanceProfileAndTurnsWithIt) {
    zkEntity* ent = SpawnNamed("train");
    zkPhysics_Parametric train;
    MakeMover(train, ent, zkBounds(zkVec3(-8, -4, -4), zkVec3(8, 4, 4)), zkVec3(-100, -100, -100));
    const int start = gameLocal.time;
    // The path lasts 3000 ms from its first key to its last. With 1000 for acceleration and 1000
    // for deceleration, the middle 1000 runs at constant speed.
    train.SetSpline(TrainPath(static_cast<float>(start)), 1000, 1000, true);
    const float length = train.GetState().splineDistance.GetEndValue();
    EXPECT_GT(length, 300.0f);
    EXPECT_EQ(train.GetSplineAcceleration(), 1000);
    // These lengths are separate from the ones the train keeps. The exact comparison below shows
    // that what the mover holds from frame to frame gives the same curve time as lengths worked
    // out outside it.
    zkSplineArcLength fresh;
    std::string golden;
    for (int frame = 0; frame < 200; frame++) {
        Tick();
        train.Evaluate(16, gameLocal.time);
        // The value is asked of a temporary copy of the record, so the check can't disturb the one
        // the train moves by.
        const float wanted = zkInterpolateAccelDecelLinear<float>(train.GetState().splineDistance)
                                 .ValueAt(static_cast<float>(gameLocal.time));
        // The comparison covers distances strictly inside the path. The loop runs to 3200 ms, so
        // the last frames lie past the end at 3000 and are covered by the checks after the loop.
        if (wanted > 0.0f && wanted < length) {
            const float u = fresh.TimeForLength(*train.GetSpline(), wanted);
            EXPECT_EQ(train.GetSpline()->ValueAt(u), train.GetOrigin()) << "kept and fresh lengths agree exactly";
            const zkVec3 dir = train.GetSpline()->FirstDerivativeAt(u);
            zkAngles angles;
            train.GetAngles(angles);
            zkAngles pathAngles = dir.ToAngles();
            pathAngles.Normalize360();
            // Two nearly equal headings can lie on both sides of 0. For a train at 359.99 and a
            // path at 0.02, the difference of 359.97 plus 720 leaves 359.97 after the remainder,
            // and the smaller of that and 360 - 359.97 is 0.03. Adding 720 keeps the value
            // positive when the path's yaw is the larger one.
            const float turn = std::fmod(angles.yaw - pathAngles.yaw + 720.0f, 360.0f);
            EXPECT_NEAR(std::fmin(turn, 360.0f - turn), 0.0f, 0.05f)
                << "the train faces along the path at " << gameLocal.time - start;
        }
        golden += std::to_string(gameLocal.time - start) + " " + Hex(&train.GetOrigin().x, 3) + " " +
                  Hex(train.GetAxis().ToFloatPtr(), 9) + "\n";
    }
    EXPECT_EQ(train.GetOrigin(), zkVec3(100, 40, -100)) << "ends on the last key";
    EXPECT_TRUE(train.IsAtRest());
    EXPECT_EQ(train.GetLinearEndTime(), start + 3000);
    ExpectGolden("train", golden);
}

TEST_F(Parametric, PathsOfOneKeyAndClosedPathsHaveNoLengthAndNoEnd) {
    zkEntity* ent = SpawnNamed("post");
    zkPhysics_Parametric post;
    MakeMover(post, ent, Cube(2), zkVec3(0, 0, 0));
    auto* one = new zkCurve_CatmullRomSpline<zkVec3>();
    one->InsertKey(static_cast<float>(gameLocal.time), zkVec3(5, 6, 7));
    post.SetSpline(one, 0, 0, false);
    // One key gives no stretch to measure, so the length is 0 and the mover is put on the key
    // itself.
    EXPECT_EQ(post.GetState().splineDistance.GetEndValue(), 0.0f);
    Tick();
    post.Evaluate(16, gameLocal.time);
    EXPECT_EQ(post.GetOrigin(), zkVec3(5, 6, 7));
    // TrainPath returns the general path type. The cast down is valid because the curve it makes
    // is a Catmull-Rom spline of vectors.
    auto* closed = static_cast<zkCurve_CatmullRomSpline<zkVec3>*>(TrainPath(static_cast<float>(gameLocal.time)));
    closed->SetBoundaryMode(BoundaryClosed);
    post.SetSpline(closed, 0, 0, false);
    // A closed path runs round without a last point, and its end time reads 0 like that of a
    // motion without a stop.
    EXPECT_EQ(post.GetLinearEndTime(), 0);
    post.SetSpline(nullptr, 0, 0, false);
    EXPECT_EQ(post.GetSpline(), nullptr);
}

TEST_F(Parametric, ASavedStateKeepsItsOwnPathAfterSetSplineReplacesTheCurrentOne) {
    zkEntity* ent = SpawnNamed("train");
    zkPhysics_Parametric train;
    MakeMover(train, ent, Cube(4), zkVec3(-100, -100, -100));
    train.SetSpline(TrainPath(static_cast<float>(gameLocal.time)), 0, 0, true);
    train.SaveState();
    EXPECT_NE(train.GetSavedState().spline.get(), train.GetSpline()) << "a copy, not the same curve";
    // The replacement differs in two ways that can be told apart after the restore: its first key
    // is 9000 ms later, and it doesn't turn the mover.
    train.SetSpline(TrainPath(static_cast<float>(gameLocal.time) + 9000.0f), 0, 0, false);
    train.RestoreState();
    ASSERT_NE(train.GetSpline(), nullptr);
    // The clock hasn't moved since the first path was built, so its first key still equals
    // gameLocal.time. The replacement's key would read 9000 more.
    EXPECT_EQ(train.GetSpline()->GetKeyTime(0), static_cast<float>(gameLocal.time)) << "the saved path, alive";
    EXPECT_TRUE(train.UsingSplineAngles());
    EXPECT_TRUE(train.GetState().splineOffsetAxis.has_value());
    Tick();
    train.Evaluate(16, gameLocal.time);
    EXPECT_GT(train.GetOrigin().x, -100.0f) << "on its way along the saved path";
    // About 308 units in 3000 ms without acceleration is roughly 1.6 units in a 16 ms frame, so x
    // comes to about -98.4. On the replacement path the train wouldn't have left yet.
    EXPECT_LT(train.GetOrigin().x, -95.0f);
}

std::string SavedMover(const zkPhysics_Parametric& mover) {
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // The object list has to open the stream, because the reading side calls CreateObjects
        // before it restores the mover.
        savefile.WriteObjectList();
        mover.Save(&savefile);
        savefile.Close();
    }
    // The length is passed along with the pointer, since the record is binary and may hold zero
    // bytes that would cut a plain C string short.
    return std::string(file.GetDataPtr(), file.Length());
}

// (The clip model's own record is the clip world's; this mover has none.)
TEST_F(Parametric, TheSaveGameRecordRoundTripsAndLeavesThePathToTheOwner) {
    zkEntity* ent = SpawnNamed("train");
    zkPhysics_Parametric train;
    train.SetSelf(ent);
    train.SetOrigin(zkVec3(-100, -100, -100));
    train.SetPusher(PUSHFLAG_CRUSH);
    // The two phase times differ on purpose: with 300 and 700, a record that confused them would
    // not compare equal. The nine distinct angle values below serve the same end.
    train.SetSpline(TrainPath(static_cast<float>(gameLocal.time)), 300, 700, true);
    train.SetAngularExtrapolation(EXTRAP_DECEL_SINE, gameLocal.time, 500, zkAngles(1, 2, 3), zkAngles(4, 5, 6),
                                  zkAngles(7, 8, 9));
    for (int i = 0; i < 20; i++) {
        Tick();
        train.Evaluate(16, gameLocal.time);
    }
    train.SaveState();
    const std::string bytes = SavedMover(train);

    zkPhysics_Parametric restored;
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    savefile.CreateObjects();
    restored.SetSelf(ent);
    restored.Restore(&savefile);
    // A Restore that reads fewer fields than Save wrote would leave bytes over, even if the values
    // compared below came out right.
    EXPECT_EQ(savefile.BytesLeft(), 0);
    const parametricState_t& a = train.GetState();
    const parametricState_t& b = restored.GetState();
    EXPECT_EQ(b.origin, a.origin);
    EXPECT_EQ(b.axis, a.axis);
    EXPECT_EQ(b.angularExtrapolation.GetSpeed(), a.angularExtrapolation.GetSpeed());
    EXPECT_EQ(b.angularExtrapolation.GetBaseSpeed(), a.angularExtrapolation.GetBaseSpeed());
    EXPECT_EQ(b.splineDistance.GetDecelTime(), 700.0f) << "duration and decelTime not swapped";
    EXPECT_EQ(b.splineDistance.GetDuration(), a.splineDistance.GetDuration());
    EXPECT_EQ(b.splineDistance.GetEndValue(), a.splineDistance.GetEndValue());
    // The record holds the direction and offset axes of the path but not the curve, so until the
    // owner supplies one the restored mover has the turning state without a path.
    EXPECT_EQ(restored.GetSpline(), nullptr) << "the owner sets the path again";
    ASSERT_TRUE(b.splineDirection.has_value());
    EXPECT_EQ(*b.splineDirection, *a.splineDirection);
    EXPECT_EQ(*b.splineOffsetAxisInverse, *a.splineOffsetAxisInverse);
    EXPECT_TRUE(restored.IsPusher());
    EXPECT_EQ(restored.GetClipModel(), nullptr);
    EXPECT_EQ(SavedMover(restored), bytes) << "a restored mover saves the same bytes";
}

// Half-way round the bend, saved, restored and given its path again, the
// train stays in step with the one that never stopped, facing the same way.
TEST_F(Parametric, ARestoredTrainResumesItsPathWhereAndHowItWasTurned) {
    zkEntity* ent = SpawnNamed("train");
    zkPhysics_Parametric train;
    train.SetSelf(ent);
    train.SetOrigin(zkVec3(-100, -100, -100));
    const int start = gameLocal.time;
    const zkVec3 end(100, 40, -100);
    // As a mover starts a path: at rest at its end once the path is done.
    train.SetSpline(TrainPath(static_cast<float>(start)), 300, 700, true);
    train.SetLinearExtrapolation(EXTRAP_NONE, 0, 0, end, vec3Zero, vec3Zero);
    // 120 frames make 1920 ms of the 3000, well clear of both ends of the path.
    for (int i = 0; i < 120; i++) {
        Tick();
        train.Evaluate(16, gameLocal.time);
    }
    const std::string bytes = SavedMover(train);

    zkPhysics_Parametric restored;
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    savefile.CreateObjects();
    restored.SetSelf(ent);
    restored.Restore(&savefile);
    // ResumeSpline takes the path, phase times and end point that the first train was started
    // with, and has to leave the restored distance record and offset axes as they are. The equal
    // bytes on the next line confirm it.
    restored.ResumeSpline(TrainPath(static_cast<float>(start)), 300, 700, true, end);
    EXPECT_EQ(SavedMover(restored), bytes) << "resuming changes nothing a save holds";
    // 60 more frames lead to 2880 ms. That crosses the start of the deceleration at 2300 but stops
    // short of the end, so both trains are moving throughout.
    for (int i = 0; i < 60; i++) {
        Tick();
        train.Evaluate(16, gameLocal.time);
        restored.Evaluate(16, gameLocal.time);
        ASSERT_EQ(restored.GetOrigin(), train.GetOrigin()) << gameLocal.time - start;
        ASSERT_EQ(restored.GetAxis(), train.GetAxis()) << gameLocal.time - start;
    }
}

TEST_F(Parametric, FiftyEightSnapshotValuesRoundTripAndRebuildTheRecords) {
    zkEntity* ent = SpawnNamed("door");
    zkPhysics_Parametric door;
    MakeMover(door, ent, Cube(4), zkVec3(1, 2, 3));
    door.SetLinearInterpolation(gameLocal.time, 250, 250, 1000, zkVec3(1, 2, 3), zkVec3(4, 5, 6));
    door.SetAngularExtrapolation(EXTRAP_ACCEL_SINE, gameLocal.time, 400, zkAngles(10, 20, 30), zkAngles(1, 2, 3),
                                 zkAngles(0.5f, 0.25f, 0.125f));
    door.SetLinearExtrapolation(EXTRAP_LINEAR | EXTRAP_NO_STOP, 7, 9, zkVec3(-1, -2, -3), zkVec3(8, 8, 8),
                                zkVec3(0.5f, 0, 0));
    Tick();
    door.Evaluate(16, gameLocal.time);
    SnapshotBuffer buffer;
    door.WriteToSnapshot(buffer.Writing());
    // The bound comes to 256 + 16 + 1650 = 1922 bits. The 58 values of the test's name are the 8
    // plain ones and the 50 delta-coded ones; the two types come on top.
    const int bits = buffer.msg.GetNumBitsWritten();
    // 6 plain floats and 2 ints, 2 types of 8 bits, 50 delta-coded floats (1 flag bit + 32 when changed).
    EXPECT_LE(bits, 8 * 32 + 2 * 8 + 50 * 33);
    zkPhysics_Parametric client;
    zkEntity* clientEnt = SpawnNamed("client");
    // The client starts at another place than the door, so the equal origins below can come from
    // nothing but the snapshot.
    MakeMover(client, clientEnt, Cube(4), zkVec3(0, 0, 0));
    client.ReadFromSnapshot(buffer.Reading());
    EXPECT_EQ(buffer.msg.GetReadCount(), buffer.msg.GetSize());
    const parametricState_t& a = door.GetState();
    const parametricState_t& b = client.GetState();
    EXPECT_EQ(b.time, a.time);
    EXPECT_EQ(b.atRest, a.atRest);
    EXPECT_EQ(b.origin, a.origin);
    EXPECT_EQ(b.angles, a.angles);
    // The axis is compared with one built from the door's angles rather than with the door's own
    // axis, as the reader derives it from the angles it received.
    EXPECT_EQ(b.axis, a.angles.ToMat3());
    EXPECT_EQ(b.localOrigin, a.localOrigin);
    EXPECT_EQ(b.localAngles, a.localAngles);
    EXPECT_EQ(client.GetLinearExtrapolationType(), EXTRAP_LINEAR | EXTRAP_NO_STOP);
    EXPECT_EQ(b.linearExtrapolation.GetStartTime(), 7.0f);
    EXPECT_EQ(b.linearExtrapolation.GetDuration(), 9.0f);
    EXPECT_EQ(b.linearExtrapolation.GetSpeed(), zkVec3(8, 8, 8)) << "speed and base speed not swapped";
    EXPECT_EQ(b.linearExtrapolation.GetBaseSpeed(), zkVec3(0.5f, 0, 0));
    EXPECT_EQ(b.angularExtrapolation.GetSpeed(), zkAngles(1, 2, 3));
    EXPECT_EQ(b.angularExtrapolation.GetBaseSpeed(), zkAngles(0.5f, 0.25f, 0.125f));
    // 1000 ms in all, less 250 for each of the two phases, leaves 500 at constant speed.
    EXPECT_EQ(b.linearInterpolation.GetLinearTime(), 500.0f) << "rebuilt from the duration";
    EXPECT_EQ(b.linearInterpolation.GetEndValue(), zkVec3(4, 5, 6));
    EXPECT_EQ(client.GetClipModel()->GetOrigin(), a.origin) << "relinked where the snapshot says";
    Tick();
    EXPECT_EQ(client.Evaluate(16, gameLocal.time), door.Evaluate(16, gameLocal.time));
    EXPECT_EQ(client.GetOrigin(), door.GetOrigin()) << "the client moves on like the server";
}

// A server's mover records are taken, even with a move that starts late in a
// long map (past any place's bound, within any time an int holds) or a path
// that ends far past the world's bound, and the client's mover plays a frame
// from them; a value that is no number, infinite or absurdly large fails the
// read with the game error of a bad snapshot.
TEST_F(Parametric, ASnapshotRecordThatIsNoUsableNumberFailsTheReadAndASoundOneIsTaken) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1.5 billion milliseconds still fits an int, whose largest value is 2147483647, and leaves
    // room for the 2000 ms duration added to it.
    constexpr int lateStart = 1500000000;
    const struct {
        const char* name;
        std::function<void(zkPhysics_Parametric&)> set;
        bool refused;
    } cases[] = {
        {"a move that starts late in a long map",
         [](zkPhysics_Parametric& m) {
             m.SetLinearExtrapolation(EXTRAP_LINEAR, lateStart, 2000, zkVec3(1, 2, 3), zkVec3(8, 0, 0), vec3Zero);
         },
         false},
        {"a path that ends far past the world's bound",
         [](zkPhysics_Parametric& m) {
             m.SetLinearInterpolation(gameLocal.time, 100, 100, 1000, zkVec3(1, 2, 3), zkVec3(3e5f, 0, -2e5f));
         },
         false},
        {"a speed that is no number",
         [&](zkPhysics_Parametric& m) {
             m.SetLinearExtrapolation(EXTRAP_LINEAR, gameLocal.time, 400, zkVec3(1, 2, 3), zkVec3(0, nan, 0), vec3Zero);
         },
         true},
        {"an infinite turn",
         [&](zkPhysics_Parametric& m) {
             const zkAngles still(0, 0, 0);
             m.SetAngularExtrapolation(EXTRAP_LINEAR, gameLocal.time, 400, still, zkAngles(0, inf, 0), still);
         },
         true},
        {"an absurdly far end of a path",
         [](zkPhysics_Parametric& m) {
             m.SetLinearInterpolation(gameLocal.time, 0, 0, 500, zkVec3(1, 2, 3), zkVec3(0, 0, 1e30f));
         },
         true},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made++;
        // The number of the pass goes into both names, so entities left from earlier cases don't
        // clash with the new ones.
        zkEntity* serverEnt = SpawnNamed(("server" + std::to_string(made)).c_str());
        zkPhysics_Parametric server;
        MakeMover(server, serverEnt, Cube(4), zkVec3(1, 2, 3));
        c.set(server);
        SnapshotBuffer buffer;
        server.WriteToSnapshot(buffer.Writing());
        zkEntity* clientEnt = SpawnNamed(("client" + std::to_string(made)).c_str());
        zkPhysics_Parametric client;
        MakeMover(client, clientEnt, Cube(4), vec3Zero);
        // SnapshotReadError hands back the text of the error the read raised; an empty text stands
        // for a read that went through.
        const std::string error = SnapshotReadError([&] { client.ReadFromSnapshot(buffer.Reading()); });
        if (c.refused) {
            EXPECT_NE(error.find("snapshot value"), std::string::npos) << error;
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
        } else {
            ASSERT_EQ(error, "");
            Tick();
            EXPECT_EQ(client.Evaluate(16, gameLocal.time), server.Evaluate(16, gameLocal.time));
            EXPECT_EQ(client.GetOrigin(), server.GetOrigin()) << "the client moves on like the server";
        }
        // The two movers go out of scope with this pass of the loop, while their entities live on
        // until the map ends. The entities therefore let go of them here.
        serverEnt->SetPhysics(nullptr);
        clientEnt->SetPhysics(nullptr);
    }
}

}  // namespace
