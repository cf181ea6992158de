// Movers: how a move or rotation is split into acceleration, linear and
// deceleration stages, waiting threads, spinning, the stage sounds and the
// spline motion's refusals.

#include <gtest/gtest.h>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/Mover.h"
#include "game/SplinePath.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "tests/game/MapLogicFixture.h"

namespace {

using Movers = MapLogicTest;

// EXPECT records an unknown event name without ending the test, so null can still reach the
// caller.
const zkEventDef* Event(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}

TEST_F(Movers, AMoveIsSplitIntoSnappedStages) {
    StartTinyMap();
    // Expected stages are in milliseconds and are multiples of the 16 ms frame. In the first case,
    // reaching speed 100 in a second covers 50 units and braking another 50; that exceeds the
    // distance of 50, so no linear stage is left, and each 1000 snaps up to 1008. In the third,
    // 800 + 800 does not fit into 1008, so each phase is halved to 504; acceleration snaps to 512
    // and deceleration takes the remaining 496.
    const struct {
        const char* speed;
        const char* time;
        const char* accel;
        const char* decel;
        float distance;
        int acceleration;
        int linear;
        int deceleration;
    } cases[] = {
        {"100", "1", "1", "1", 50.0f, 1008, 0, 1008},   // the phases cover the distance alone
        {"100", "1", "0", "0", 200.0f, 0, 2000, 0},     // one linear stage
        {"0", "1", "0.8", "0.8", 64.0f, 512, 0, 496},   // phases scaled into 1008 ms
        {"0", "0", "0", "0", 64.0f, 0, 16, 0},          // a zero move time becomes 1 ms, then a frame
    };
    for (const auto& c : cases) {
        // A new mover for each case starts at the origin with no motion behind it, so the x
        // coordinate of the target is the distance.
        auto* mover = SpawnClass<zkMover>({{"move_speed", c.speed}, {"move_time", c.time}, {"accel_time", c.accel},
                                           {"decel_time", c.decel}});
        mover->ProcessEvent(Event("moveToPos"), zkVec3(c.distance, 0.0f, 0.0f));
        const zkMover::moveState_t& move = mover->GetMoveState();
        EXPECT_EQ(move.acceleration, c.acceleration) << c.speed << " " << c.time;
        EXPECT_EQ(move.movetime, c.linear) << c.speed << " " << c.time;
        EXPECT_EQ(move.deceleration, c.deceleration) << c.speed << " " << c.time;
        EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_MOVING);
    }
}

TEST_F(Movers, TheFirstStageStartsAtOnceAndTheStoredStageIsTheNext) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"move_speed", "100"}, {"accel_time", "1"}, {"decel_time", "1"}});
    mover->ProcessEvent(Event("moveToPos"), zkVec3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover->GetMoveState().stage, zkMover::DECELERATION_STAGE) << "accelerating runs, decelerating is next";
    EXPECT_EQ(mover->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_ACCEL_LINEAR);
    const zkVec3 velocity = mover->GetMoveState().dir;
    // With two stages of 1008 ms and no linear one, covering 50 units takes a peak of 50 / 1.008,
    // about 49.6 units per second. The stored velocity is this peak, not the move_speed of 100.
    EXPECT_NEAR(velocity.x, 50.0f * 1000.0f / 1008.0f, 1e-3f);
}

TEST_F(Movers, TimeZeroGivesAOneMillisecondMove) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({});
    mover->ProcessEvent(Event("time"), 0.0f);
    EXPECT_EQ(mover->GetMoveTime(), 1);
    mover->ProcessEvent(Event("moveToPos"), zkVec3(10.0f, 0.0f, 0.0f));
    // Starting the move writes the snapped time back, so the stored 1 has become one whole frame.
    EXPECT_EQ(mover->GetMoveTime(), 16);
}

TEST_F(Movers, AMoveToWhereItStandsEndsAtOnce) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({});
    // The target is the mover's own origin, so there is no distance to split into stages and the
    // command must not stay at MOVER_MOVING.
    mover->ProcessEvent(Event("moveToPos"), mover->GetPhysics()->GetOrigin());
    EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_NONE);
    EXPECT_EQ(mover->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_NONE);
}

TEST_F(Movers, AMoveReachesItsDestinationAndSaysSoWithTheDebugCvar) {
    StartTinyMap();
    const ScopedCVarValue debug(g_debugMover, 1);
    // The neverDormant key keeps the mover thinking through the frames run below; a dormant one
    // would not advance its stages.
    auto* mover = SpawnClass<zkMover>({{"name", "lift"}, {"move_time", "0.5"}, {"neverDormant", "1"}});
    mover->ProcessEvent(Event("moveToPos"), zkVec3(0.0f, 0.0f, 64.0f));
    // The move lasts half a second, so 600 ms leaves a few frames for the last stage to end and
    // the done message to be printed.
    RunUntil(gameLocal.time + 600);
    EXPECT_EQ(mover->GetPhysics()->GetOrigin(), zkVec3(0.0f, 0.0f, 64.0f));
    EXPECT_NE(Output().find("'lift' move done"), std::string::npos) << Output();
}

TEST_F(Movers, RotatingDownToAnAngleAboveTheCurrentOneGoesTheLongWay) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"angle", "30"}});
    // Axis 1 is yaw. The target 90 lies above 30, so a full turn is taken off it before the
    // difference is formed; the short way would have been +60 degrees.
    mover->ProcessEvent(Event("rotateDownTo"), 1, 90.0f);
    EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_ROTATING);
    // From 30 down to -270 over the default second (1008 ms once snapped).
    EXPECT_NEAR(mover->GetRotationState().rot.yaw, -300.0f * 1000.0f / 1008.0f, 1e-2f);
}

TEST_F(Movers, ASpinWithoutDecelerationKeepsGoing) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"neverDormant", "1"}});
    mover->ProcessEvent(Event("rotate"), zkVec3(0.0f, 90.0f, 0.0f));
    // Two seconds is twice the default move time, so a rotation with an end would have stopped by
    // now. The EXTRAP_NO_STOP flag lets the linear stage run past its duration.
    RunUntil(gameLocal.time + 2000);
    EXPECT_EQ(mover->GetParametricPhysics().GetAngularExtrapolationType(), EXTRAP_LINEAR | EXTRAP_NO_STOP);
}

TEST_F(Movers, ASplineUnderTwoKnotsIsNotFollowed) {
    StartTinyMap();
    // The value is the knot count followed by three coordinates for each knot, so this curve has a
    // single point and no segment to travel.
    auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", "1 ( 0 0 0 )"}});
    auto* mover = SpawnClass<zkMover>({});
    mover->ProcessEvent(Event("startSpline"), static_cast<const zkEntity*>(path));
    EXPECT_EQ(mover->GetParametricPhysics().GetSpline(), nullptr);
    EXPECT_NE(TestHost().common.warnings.back().find("fewer than two knots"), std::string::npos);
}

TEST_F(Movers, ASplineIsFollowedOverTheMoveTime) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", "3 ( 0 0 0 100 0 0 200 0 0 )"}});
    auto* mover = SpawnClass<zkMover>({{"move_time", "2"}});
    mover->ProcessEvent(Event("startSpline"), static_cast<const zkEntity*>(path));
    const zkPathCurve* spline = mover->GetParametricPhysics().GetSpline();
    ASSERT_NE(spline, nullptr);
    // The knots' times are remapped to game time: the first falls on the current time and the last
    // one move time later. Two seconds is exactly 125 frames, so snapping does not shift the end.
    EXPECT_EQ(spline->GetKeyTime(0), static_cast<float>(gameLocal.time));
    EXPECT_EQ(spline->GetKeyTime(2), static_cast<float>(gameLocal.time + 2000));
    EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_SPLINE);
}

TEST_F(Movers, AWaitRegistersOnceAfterAMoveCommand) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"move_time", "2"}});
    mover->ProcessEvent(Event("moveToPos"), zkVec3(0.0f, 0.0f, 64.0f));
    // The return value is preset to -1, so an event that returned nothing would show up as -1
    // instead of passing with a leftover 0 or 1.
    const auto answer = [&] {
        zkThread::ReturnFloat(-1.0f);
        mover->ProcessEvent(&EV_Thread_SetCallback);
        return *gameLocal.program.GetReturnDef()->value.floatPtr;
    };
    // The first wait after a move command is accepted with 1. Accepting it uses up the motion's
    // one registration, so a second wait gets 0 although the mover is still moving.
    EXPECT_EQ(answer(), 1.0f);
    EXPECT_EQ(answer(), 0.0f) << "one waiter per motion";
}

TEST_F(Movers, EveryBlockReportCrushesWithTheScaledDamage) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"damage", "3"}});
    RecordingTarget* crate = SpawnTarget("crate");
    for (int i = 0; i < 2; i++) {
        // The name is cleared before each report, so the second pass cannot succeed on what the
        // first one left behind.
        crate->lastDamageDef = "";
        mover->ProcessEvent(Event("<partblocked>"), static_cast<const zkEntity*>(crate));
        EXPECT_EQ(crate->lastDamageDef, "damage_moverCrush") << i;
        EXPECT_EQ(crate->lastDamageScale, 3.0f);
        EXPECT_EQ(crate->blockedBy, mover);
    }
}

TEST_F(Movers, ASnapshotCarriesTheStagesToTheClientsMover) {
    StartTinyMap();
    auto* server = SpawnClass<zkMover>({{"accel_time", "0.5"}});
    // This mover gets no command of its own, so any stage or extrapolation it shows below must
    // have come from the message.
    auto* client = SpawnClass<zkMover>({});
    server->ProcessEvent(Event("moveToPos"), zkVec3(0.0f, 0.0f, 64.0f));
    server->ProcessEvent(Event("rotateOnce"), zkVec3(0.0f, 90.0f, 0.0f));
    uint8_t storage[4096] = {};
    zkBitMsg msg;
    msg.Init(storage, sizeof(storage));
    msg.RestartWriting();
    zkBitMsgDelta writing;
    // Writer and reader are both set up without a base state, so the message must be readable by a
    // mover that has seen no earlier snapshot.
    writing.InitWriting(nullptr, nullptr, &msg);
    server->WriteToSnapshot(writing);
    // Reading starts only once the whole snapshot is written, and from the beginning of the
    // message. ReadFromSnapshot has to take the fields in the order WriteToSnapshot put them
    // there.
    msg.RestartReading();
    zkBitMsgDelta reading;
    reading.InitReading(nullptr, nullptr, &msg);
    client->ReadFromSnapshot(reading);
    EXPECT_EQ(client->GetMoveState().stage, server->GetMoveState().stage);
    EXPECT_EQ(client->GetRotationState().stage, server->GetRotationState().stage);
    EXPECT_EQ(client->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_ACCEL_LINEAR);
}

}  // namespace
