// Movers: how a move or rotation is split into acceleration, linear and
// deceleration stages, waiting threads, spinning, the stage sounds, the
// spline motion's refusals, speeding up and slowing down a running move,
// bobbing and swaying, the move state shown on GUIs and what a snapshot
// carries to a client.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/GameCVars.h"
#include "game/movers/Mover.h"
#include "game/movers/SplinePath.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "sound/SoundEmitter.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/GuiManagerDouble.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/support/NullSoundEmitter.h"

namespace {

using Movers = MapLogicTest;

// A name that isn't registered fails the test but doesn't end it: the function returns a value, so
// the check must be a non-fatal EXPECT, and the null pointer still goes on to the caller. The
// event name is streamed into the message so the failure says which lookup went wrong.
const zkEventDef* Event(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}


// Stage lengths are in milliseconds and come out as multiples of 16: a full second becomes 1008
// (63 x 16), while 2000 (125 x 16) is kept as it is. A non-zero move_speed sets the length from
// the distance, as 200 units at 100 give 2000 ms although move_time says 1 second; with speed 0
// the move_time rules.
TEST_F(Movers, AMoveIsSplitIntoSnappedStages) {
    StartTinyMap();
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
        {"10000", "1", "0", "0", 5.0f, 0, 16, 0},       // under a millisecond at the speed: a frame too
    };
    // In the scaled row the two ramps of 800 ms don't fit into one second, so both shrink to about
    // half of it. They must still add up to the snapped total: 512 + 496 = 1008, which is why the
    // two halves differ by one 16 ms step.
    for (const auto& c : cases) {
        // A fresh mover for each row stands at the map's origin, so the x of the destination is
        // also the distance travelled, and no time or stage is left over from the row before.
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

// The stored stage names what comes after the running one. Here the ramps cover the 50 units alone
// and the linear stage has no length, so it is skipped and deceleration is stored while the
// acceleration still runs.
TEST_F(Movers, TheFirstStageStartsAtOnceAndTheStoredStageIsTheNext) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"move_speed", "100"}, {"accel_time", "1"}, {"decel_time", "1"}});
    mover->ProcessEvent(Event("moveToPos"), zkVec3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover->GetMoveState().stage, zkMover::DECELERATION_STAGE) << "accelerating runs, decelerating is next";
    EXPECT_EQ(mover->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_ACCEL_LINEAR);
    const zkVec3 velocity = mover->GetMoveState().dir;
    // A linear ramp covers half of what full speed would in the same time, so two ramps of 1008 ms
    // count as 1008 ms at full speed. The peak is therefore 50 x 1000 / 1008, about 49.6 units per
    // second, and not the 100 of the key.
    EXPECT_NEAR(velocity.x, 50.0f * 1000.0f / 1008.0f, 1e-3f);
}

// At its speed the move would last no whole millisecond: planned as a move of no time, its
// velocity came out infinite. It takes a frame instead and arrives.
TEST_F(Movers, AMoveUnderAMillisecondAtItsSpeedTakesAFrameAndArrives) {
    StartTinyMap();
    // At 10000 units per second the 5 units would take half a millisecond. Tests that step frames
    // spawn their mover with neverDormant, as this one does.
    auto* mover = SpawnClass<zkMover>({{"move_speed", "10000"}, {"neverDormant", "1"}});
    mover->ProcessEvent(Event("moveToPos"), zkVec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover->GetMoveTime(), 16);
    // The speed is worked out again from the snapped time, 5 x 1000 / 16 = 312.5 units per second,
    // instead of being taken from move_speed.
    EXPECT_NEAR(mover->GetMoveState().dir.x, 5.0f * 1000.0f / 16.0f, 1e-3f);
    // One frame is enough to cover the distance, up to rounding. The exact comparison waits until
    // the move has been closed, when the origin equals the destination itself and the command is
    // cleared.
    Frame();
    EXPECT_NEAR(mover->GetPhysics()->GetOrigin().x, 5.0f, 1e-4f);
    RunUntil(gameLocal.time + 100);
    EXPECT_EQ(mover->GetPhysics()->GetOrigin(), zkVec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_NONE);
}

// The shortest time a mover holds is 1 ms, so a zero never reaches a division. Starting a move
// writes its planned length back to the mover, which is why the same getter answers 1 before the
// move and 16 after it.
TEST_F(Movers, TimeZeroGivesAOneMillisecondMove) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({});
    mover->ProcessEvent(Event("time"), 0.0f);
    EXPECT_EQ(mover->GetMoveTime(), 1);
    mover->ProcessEvent(Event("moveToPos"), zkVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover->GetMoveTime(), 16);
}

// With no distance to cover, the move ends inside the event itself: without running a frame, the
// command is back to none and no extrapolation has been set up.
TEST_F(Movers, AMoveToWhereItStandsEndsAtOnce) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({});
    mover->ProcessEvent(Event("moveToPos"), mover->GetPhysics()->GetOrigin());
    EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_NONE);
    EXPECT_EQ(mover->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_NONE);
}

TEST_F(Movers, AMoveReachesItsDestinationAndSaysSoWithTheDebugCvar) {
    StartTinyMap();
    const ScopedCVarValue debug(g_debugMover, 1);
    auto* mover = SpawnClass<zkMover>({{"name", "lift"}, {"move_time", "0.5"}, {"neverDormant", "1"}});
    mover->ProcessEvent(Event("moveToPos"), zkVec3(0.0f, 0.0f, 64.0f));
    // Half a second snaps up to 512 ms, so 600 ms leaves several frames for the end of the move to
    // be handled and its line to be printed.
    RunUntil(gameLocal.time + 600);
    EXPECT_EQ(mover->GetPhysics()->GetOrigin(), zkVec3(0.0f, 0.0f, 64.0f));
    EXPECT_NE(Output().find("'lift' move done"), std::string::npos) << Output();
}

TEST_F(Movers, RotatingDownToAnAngleAboveTheCurrentOneGoesTheLongWay) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"angle", "30"}});
    // The first argument picks the axis, and 1 turns the yaw. Since 90 lies above 30, a downward
    // turn has to aim at 90 - 360 = -270, which makes the way -300 degrees and the rate about
    // -297.6 degrees per second.
    mover->ProcessEvent(Event("rotateDownTo"), 1, 90.0f);
    EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_ROTATING);
    // From 30 down to -270 over the default second (1008 ms once snapped).
    EXPECT_NEAR(mover->GetRotationState().rot.yaw, -300.0f * 1000.0f / 1008.0f, 1e-2f);
}

TEST_F(Movers, ASpinWithoutDecelerationKeepsGoing) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"neverDormant", "1"}});
    mover->ProcessEvent(Event("rotate"), zkVec3(0.0f, 90.0f, 0.0f));
    // Two seconds is well past the default move time of one second, so a rotation that ended with
    // its move time would have stopped by now.
    RunUntil(gameLocal.time + 2000);
    EXPECT_EQ(mover->GetParametricPhysics().GetAngularExtrapolationType(), EXTRAP_LINEAR | EXTRAP_NO_STOP);
}

// The curve key holds the number of knots and then their coordinates. A single knot has no length
// to travel, so the event leaves the physics without a spline and warns.
TEST_F(Movers, ASplineUnderTwoKnotsIsNotFollowed) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", "1 ( 0 0 0 )"}});
    auto* mover = SpawnClass<zkMover>({});
    mover->ProcessEvent(Event("startSpline"), static_cast<const zkEntity*>(path));
    EXPECT_EQ(mover->GetParametricPhysics().GetSpline(), nullptr);
    EXPECT_NE(TestHost().common.warnings.back().find("fewer than two knots"), std::string::npos);
}

// The knots are retimed to the motion: the first key lands on the current game time and the last
// one a full move_time later, whatever times the curve had of its own. Key times are absolute, so
// they must be compared with gameLocal.time.
TEST_F(Movers, ASplineIsFollowedOverTheMoveTime) {
    StartTinyMap();
    auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", "3 ( 0 0 0 100 0 0 200 0 0 )"}});
    auto* mover = SpawnClass<zkMover>({{"move_time", "2"}});
    mover->ProcessEvent(Event("startSpline"), static_cast<const zkEntity*>(path));
    const zkPathCurve* spline = mover->GetParametricPhysics().GetSpline();
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->GetKeyTime(0), static_cast<float>(gameLocal.time));
    EXPECT_EQ(spline->GetKeyTime(2), static_cast<float>(gameLocal.time + 2000));
    EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_SPLINE);
}

// A saved spline motion is resumed from the spline entity's keys as they are after the load;
// keys cut below two knots since (a script's setKey) resume nothing, as a missing entity.
TEST_F(Movers, ARestoredSplineIsResumedOnlyFromACurveOfTwoKnotsOrMore) {
    StartTinyMap();
    const struct {
        const char* curve;
        bool resumed;
    } cases[] = {{"3 ( 0 0 0 100 0 0 200 0 0 )", true}, {"1 ( 0 0 0 )", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve);
        auto* path = SpawnClass<zkSplinePath>({{"curve_CatmullRomSpline", "2 ( 0 0 0 50 0 0 )"}});
        auto* mover = SpawnClass<zkMover>({{"move_time", "2"}});
        mover->ProcessEvent(Event("startSpline"), static_cast<const zkEntity*>(path));
        // The key is rewritten after the spline has been started, so the curve the mover already
        // follows and the one the restore event reads from the entity are not the same.
        path->spawnArgs.Set("curve_CatmullRomSpline", c.curve);
        // Warnings pile up over both rows because the map is started once, so what is compared is
        // the growth of the list and not its size.
        const size_t warningsBefore = TestHost().common.warnings.size();
        // The first value is the start time and the second the duration: the resumed keys run from
        // 5000 to 5000 + 3000 = 8000. They take no account of the present game time, as a restored
        // motion must keep its saved schedule.
        const zkEventArg times[] = {zkEventArg(5000), zkEventArg(3000), zkEventArg(0), zkEventArg(0), zkEventArg(1)};
        mover->ProcessEventArgs(Event("<postrestore>"), 5, times);
        const zkPathCurve* spline = mover->GetParametricPhysics().GetSpline();
        ASSERT_NE(spline, nullptr);
        // Stretching a curve whose first and last keys coincide would divide by zero and leave
        // infinite or NaN key times, so both ends are checked in the refused row as well.
        EXPECT_TRUE(std::isfinite(spline->GetKeyTime(0)));
        EXPECT_TRUE(std::isfinite(spline->GetKeyTime(spline->GetNumKeys() - 1)));
        if (c.resumed) {
            EXPECT_EQ(spline->GetNumKeys(), 3);
            EXPECT_EQ(spline->GetKeyTime(0), 5000.0f);
            EXPECT_EQ(spline->GetKeyTime(2), 8000.0f);
            EXPECT_EQ(TestHost().common.warnings.size(), warningsBefore);
        } else {
            EXPECT_EQ(spline->GetNumKeys(), 2) << "the curve followed before is kept";
            ASSERT_EQ(TestHost().common.warnings.size(), warningsBefore + 1);
            EXPECT_EQ(TestHost().common.warnings.back(), "Invalid spline entity during restore\n");
        }
    }
}

TEST_F(Movers, AWaitRegistersOnceAfterAMoveCommand) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"move_time", "2"}});
    mover->ProcessEvent(Event("moveToPos"), zkVec3(0.0f, 0.0f, 64.0f));
    const auto answer = [&] {
        // The return slot is primed with a value that the event doesn't answer with. If the event
        // returned nothing, the -1 would show instead of a stale 0 or 1 from an earlier call.
        zkThread::ReturnFloat(-1.0f);
        mover->ProcessEvent(&EV_Thread_SetCallback);
        return *gameLocal.program.GetReturnDef()->value.floatPtr;
    };
    // The first call registers the waiting thread and answers 1. The second finds the motion
    // already waited for and answers 0, so a script can tell that it won't be called back.
    EXPECT_EQ(answer(), 1.0f);
    EXPECT_EQ(answer(), 0.0f) << "one waiter per motion";
}

TEST_F(Movers, EveryBlockReportCrushesWithTheScaledDamage) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"damage", "3"}});
    RecordingTarget* crate = SpawnTarget("crate");
    for (int i = 0; i < 2; i++) {
        // Clearing the name before each report makes the second round prove something: otherwise
        // the value left by the first would pass even if a repeated block were ignored.
        crate->lastDamageDef = "";
        mover->ProcessEvent(Event("<partblocked>"), static_cast<const zkEntity*>(crate));
        EXPECT_EQ(crate->lastDamageDef, "damage_moverCrush") << i;
        // The damage key is passed on as the scale of the crush damage, so the 3 of the spawn
        // argument arrives unchanged.
        EXPECT_EQ(crate->lastDamageScale, 3.0f);
        EXPECT_EQ(crate->blockedBy, mover);
    }
}

// Server and client are two movers in the same game. The client is spawned without an acceleration
// time and is given no command, so its accelerating state can have come only through the snapshot.
TEST_F(Movers, ASnapshotCarriesTheStagesToTheClientsMover) {
    StartTinyMap();
    auto* server = SpawnClass<zkMover>({{"accel_time", "0.5"}});
    auto* client = SpawnClass<zkMover>({});
    server->ProcessEvent(Event("moveToPos"), zkVec3(0.0f, 0.0f, 64.0f));
    // A rotation runs next to the move because the two keep separate stages, and both have to
    // travel.
    server->ProcessEvent(Event("rotateOnce"), zkVec3(0.0f, 90.0f, 0.0f));
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetMoveState().stage, server->GetMoveState().stage);
    EXPECT_EQ(client->GetRotationState().stage, server->GetRotationState().stage);
    EXPECT_EQ(client->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_ACCEL_LINEAR);
}

// --- the move state on GUIs and in snapshots ---

// A GUI whose state carries a network state and that notes what the game sets and runs.
class NetworkGui : public RecordingGui {
public:
    zkDict shownState;
    std::map<std::string, int> ints;
    std::vector<std::string> namedEvents;

    // A reference to the test's own dictionary is returned, so a value set in shownState after the
    // GUI has been attached is seen at the next read.
    const zkDict& State() const override { return shownState; }
    // Integers go into a map of their own, apart from the strings the base class records, so a
    // test can tell which setter was used for a key.
    void SetStateInt(const char* key, int value) override { ints[key] = value; }
    void HandleNamedEvent(const char* name) override { namedEvents.emplace_back(name); }
};

class MoverGuis : public Movers {
protected:
    // Outlive the entities, which the game frees at shutdown after the test body.
    RecordingGui panelFirst, panelThird, boardGui, moverGui;
    NetworkGui serverGui, clientGui;
};

TEST_F(MoverGuis, TheMoveStateReachesEveryGuiOfTheTargetsAndOfTheMover) {
    StartTinyMap();
    RecordingTarget* panel = SpawnTarget("panel");
    RecordingTarget* board = SpawnTarget("board");
    // The slots are chosen unevenly: the panel has a gap between 0 and 2, and the board uses only
    // slot 1. A walk over the GUIs that stopped at the first empty slot, or looked at slot 0
    // alone, would miss one of them.
    panel->renderEntity.gui[0] = &panelFirst;
    panel->renderEntity.gui[2] = &panelThird;
    board->renderEntity.gui[1] = &boardGui;
    // Both keys share the prefix guiTarget, which is how a mover can name more than one target.
    auto* mover = SpawnClass<zkMover>({{"guiTarget", "panel"}, {"guiTarget_2", "board"}});
    mover->renderEntity.gui[0] = &moverGui;

    // The event resolves the target names and then sends the starting state 1, so the targets and
    // their GUIs have to be in place before it runs.
    mover->ProcessEvent(Event("<initguitargets>"));
    for (const RecordingGui* gui : {&panelFirst, &panelThird, &boardGui, &moverGui}) {
        EXPECT_EQ(gui->strings.at("movestate"), "1");
        // A vector with exactly one time proves two things: the GUI was told of the change once,
        // and with the current game time.
        EXPECT_EQ(gui->stateChanges, std::vector<int>{gameLocal.time});
    }
    EXPECT_NE(Output().find("Setting movestate to 1\n"), std::string::npos) << Output();

    // A target that is gone is passed over; the others still hear of the change.
    board->renderEntity.gui[1] = nullptr;
    // The mover goes on holding its reference to the deleted entity, so the next state change must
    // notice that the reference no longer resolves. The board's GUI object outlives the entity and
    // keeps its old 1.
    delete board;
    mover->SetGuiStates("3");
    EXPECT_EQ(panelFirst.strings.at("movestate"), "3");
    EXPECT_EQ(moverGui.strings.at("movestate"), "3");
    EXPECT_EQ(boardGui.strings.at("movestate"), "1");
}

TEST_F(MoverGuis, WithoutGuiTargetsOnlyTheMoversOwnGuisHearAndNothingIsPrinted) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({});
    mover->renderEntity.gui[1] = &moverGui;
    // The search starts behind the text already printed, so that nothing written while the map
    // started or the mover spawned can affect the result.
    const size_t printed = Output().size();
    mover->ProcessEvent(Event("<initguitargets>"));
    EXPECT_EQ(moverGui.strings.at("movestate"), "1");
    EXPECT_EQ(Output().find("Setting movestate", printed), std::string::npos) << Output();
}

TEST_F(MoverGuis, ASnapshotCarriesTheBindAndTheFirstGuisNetworkState) {
    StartTinyMap();
    RecordingTarget* base = SpawnTarget("base");
    auto* server = SpawnClass<zkMover>({});
    auto* client = SpawnClass<zkMover>({});
    server->Bind(base, true);
    server->renderEntity.gui[0] = &serverGui;
    client->renderEntity.gui[0] = &clientGui;
    // The value is set on the server's GUI alone, as a string. The client's GUI receives it as the
    // integer 5, so it has been through the snapshot and not through a shared dictionary.
    serverGui.shownState.Set("networkState", "5");

    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetBindMaster(), base);
    EXPECT_EQ(clientGui.ints["networkState"], 5);
    EXPECT_EQ(clientGui.namedEvents, std::vector<std::string>{"networkState"});

    // The same state again runs nothing on the client's GUI.
    CarrySnapshot(*server, *client);
    // The client runs the named event when the state differs from the one it held, not for each
    // snapshot. Otherwise the GUI's script would start again with every update from the server.
    EXPECT_EQ(clientGui.namedEvents.size(), 1u);
}

// --- speeding up and slowing down a running move ---

class MoverSpeeds : public Movers {
protected:
    // A mover running along +x at 100 units per second for four seconds.
    zkMover* RunningMover() {
        StartTinyMap();
        auto* mover = SpawnClass<zkMover>({{"move_speed", "100"}, {"neverDormant", "1"}});
        mover->ProcessEvent(Event("moveToPos"), zkVec3(400.0f, 0.0f, 0.0f));
        // Ten frames of 16 ms put the mover well under way but far from its end at 4000 ms. There
        // are no ramps, so it is in the plain linear stage, which the tests below start from.
        RunUntil(gameLocal.time + 160);
        return mover;
    }
    // This hands out a reference into the mover's physics state, so calling it again after an
    // event, or reading through a kept reference, shows the new motion and not a copy of the old
    // one.
    static const zkExtrapolate<zkVec3>& Linear(const zkMover* mover) {
        return mover->GetParametricPhysics().GetState().linearExtrapolation;
    }
};

TEST_F(MoverSpeeds, AccelToRampsFromTheCurrentSpeedToTheNewOne) {
    zkMover* mover = RunningMover();
    ASSERT_EQ(mover->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_LINEAR);
    const int now = gameLocal.time;
    // The arguments are the new speed and the time to reach it in seconds. The direction isn't
    // given: it is that of the motion already running.
    mover->ProcessEvent(Event("accelTo"), 200.0f, 0.5f);

    // Half a second snaps to 512 ms; the ramp adds the missing 100 on top of the 100 it has.
    EXPECT_EQ(Linear(mover).GetExtrapolationType(), EXTRAP_ACCEL_LINEAR);
    EXPECT_EQ(Linear(mover).GetStartTime(), static_cast<float>(now));
    EXPECT_EQ(Linear(mover).GetDuration(), 512.0f);
    EXPECT_EQ(Linear(mover).GetSpeed(), zkVec3(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(Linear(mover).GetBaseSpeed(), zkVec3(100.0f, 0.0f, 0.0f));
    const zkMover::moveState_t& move = mover->GetMoveState();
    EXPECT_EQ(move.stage, zkMover::ACCELERATION_STAGE);
    EXPECT_EQ(move.acceleration, 512);
    EXPECT_EQ(move.movetime, 0);
    EXPECT_EQ(move.deceleration, 0);
    EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_MOVING);
    EXPECT_EQ(move.dir, zkVec3(100.0f, 0.0f, 0.0f)) << "the velocity of the last move is kept";

    // At the ramp's end it runs at the new speed.
    gameLocal.time = now + 512;
    EXPECT_NEAR(mover->GetPhysics()->GetLinearVelocity().x, 200.0f, 1e-3f);
}

TEST_F(MoverSpeeds, DecelToSlowsFromTheCurrentSpeedToTheNewOne) {
    zkMover* mover = RunningMover();
    const int now = gameLocal.time;
    // Slowing down splits the speed the other way round from accelTo: the base is the 50 that
    // remains, and the extrapolated part is the 50 that fades away, so the motion starts at 50 +
    // 50 = 100 without a jump.
    mover->ProcessEvent(Event("decelTo"), 50.0f, 1.0f);

    EXPECT_EQ(Linear(mover).GetExtrapolationType(), EXTRAP_DECEL_LINEAR);
    EXPECT_EQ(Linear(mover).GetStartTime(), static_cast<float>(now));
    EXPECT_EQ(Linear(mover).GetDuration(), 1008.0f);
    EXPECT_EQ(Linear(mover).GetSpeed(), zkVec3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(Linear(mover).GetBaseSpeed(), zkVec3(50.0f, 0.0f, 0.0f));
    const zkMover::moveState_t& move = mover->GetMoveState();
    EXPECT_EQ(move.stage, zkMover::DECELERATION_STAGE);
    EXPECT_EQ(move.acceleration, 0);
    EXPECT_EQ(move.movetime, 0);
    EXPECT_EQ(move.deceleration, 1008);

    gameLocal.time = now + 1008;
    EXPECT_NEAR(mover->GetPhysics()->GetLinearVelocity().x, 50.0f, 1e-3f);
}

TEST_F(MoverSpeeds, ASpeedAlreadyReachedChangesNothing) {
    zkMover* mover = RunningMover();
    // The new speed must be strictly higher for accelTo and strictly lower for decelTo; equal
    // counts as reached. One mover serves all four rows, which works because a refused change
    // leaves the motion as it was.
    const struct {
        const char* event;
        float speed;
    } cases[] = {{"accelTo", 100.0f}, {"accelTo", 50.0f}, {"decelTo", 100.0f}, {"decelTo", 150.0f}};
    for (const auto& c : cases) {
        mover->ProcessEvent(Event(c.event), c.speed, 1.0f);
        EXPECT_EQ(Linear(mover).GetExtrapolationType(), EXTRAP_LINEAR) << c.event << " " << c.speed;
        // The 4000 ms of the original plan are still stored. An accepted change would have set the
        // linear time to 0.
        EXPECT_EQ(mover->GetMoveState().movetime, 4000) << c.event << " " << c.speed;
    }
}

TEST_F(MoverSpeeds, ANegativeTimeOrAMoverAtRestIsAGameError) {
    StartTinyMap();
    auto* resting = SpawnClass<zkMover>({});
    // The mover is at rest in all four rows, yet the negative times are reported as such: the time
    // is checked before the motion is.
    const struct {
        const char* event;
        float time;
        const char* error;
    } cases[] = {
        {"accelTo", -1.0f, "zkMover::Event_MoveAccelerateTo: cannot set acceleration time less than 0."},
        {"decelTo", -1.0f, "zkMover::Event_MoveDecelerateTo: cannot set deceleration time less than 0."},
        {"accelTo", 1.0f, "zkMover::Event_MoveAccelerateTo: not moving."},
        {"decelTo", 1.0f, "zkMover::Event_MoveDecelerateTo: not moving."},
    };
    for (const auto& c : cases) {
        try {
            resting->ProcessEvent(Event(c.event), 10.0f, c.time);
            // This line is reached only if the event returned normally, so a missing error fails
            // the test instead of passing unnoticed.
            ADD_FAILURE() << "no error for " << c.event << " " << c.time;
        } catch (const zkException& e) {
            // These messages are looked for as a part of the error text, while the setters'
            // messages further down must match in full.
            EXPECT_NE(std::string(e.error).find(c.error), std::string::npos) << e.error;
        }
    }
    // A refused event must leave no half-planned stage behind.
    EXPECT_EQ(resting->GetMoveState().stage, zkMover::FINISHED_STAGE);
    // The speed event refuses 0, although a move_speed key of 0 is accepted and means that the
    // move time decides. A script therefore can't switch a mover back to timed moves with this
    // event.
    const struct {
        const char* event;
        float value;
        const char* error;
    } setters[] = {
        {"speed", 0.0f, "Cannot set speed less than or equal to 0."},
        {"speed", -5.0f, "Cannot set speed less than or equal to 0."},
        {"accelTime", -0.5f, "Cannot set acceleration time less than 0."},
        {"decelTime", -0.5f, "Cannot set deceleration time less than 0."},
    };
    for (const auto& c : setters) {
        try {
            resting->ProcessEvent(Event(c.event), c.value);
            ADD_FAILURE() << "no error for " << c.event << " " << c.value;
        } catch (const zkException& e) {
            EXPECT_EQ(std::string(e.error), c.error) << c.event << " " << c.value;
        }
    }
}

// --- periodic motions ---

TEST_F(Movers, BobSwingsTheOriginAboutWhereItStoodAndNeverStops) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"origin", "0 0 32"}, {"neverDormant", "1"}});
    const zkVec3 depth(0.0f, 0.0f, 8.0f);
    // The arguments are speed, phase and depth. Three arguments don't fit the short ProcessEvent
    // form used elsewhere here, so they are passed as an array with its count.
    const zkEventArg args[] = {zkEventArg(2.0f), zkEventArg(0.25f), zkEventArg(depth)};
    mover->ProcessEventArgs(Event("bob"), 3, args);

    // Speed 2 and phase 0.25: the sine starts at 500 ms and takes 1000 ms to its top.
    const zkExtrapolate<zkVec3>& bob = mover->GetParametricPhysics().GetState().linearExtrapolation;
    // The flag that keeps it from stopping turns the quarter wave of the sine into an endless
    // swing: past its duration the same formula simply goes on through the top and down the other
    // side.
    EXPECT_EQ(bob.GetExtrapolationType(), EXTRAP_DECEL_SINE | EXTRAP_NO_STOP);
    EXPECT_EQ(bob.GetStartTime(), 500.0f);
    EXPECT_EQ(bob.GetDuration(), 1000.0f);
    EXPECT_EQ(bob.GetStartValue(), zkVec3(0.0f, 0.0f, 32.0f));
    EXPECT_EQ(bob.GetSpeed(), zkVec3(0.0f, 0.0f, 16.0f));
    EXPECT_EQ(bob.GetBaseSpeed(), vec3Zero);

    // The top is depth x 2 x sin x duration x sqrt(1/2) above the start: about 11.3 units.
    const float top = 16.0f * 0.70710677f;
    float highest = -1e9f;
    float lowest = 1e9f;
    // A quarter of the swing takes one second and a whole cycle four. Six seconds from a start at
    // 500 ms therefore pass the top at 1500 and the bottom at 3500, so both extremes are seen.
    for (const int end = gameLocal.time + 6000; gameLocal.time < end;) {
        Frame();
        // Before its start time the sine holds its base.
        const float t = std::max(0.0f, static_cast<float>(gameLocal.time - 500) / 1000.0f);
        const float z = mover->GetPhysics()->GetOrigin().z;
        // A quarter swing is a quarter of a circle, hence the factor of pi / 2 on the time in
        // seconds. At t = 1 the sine is 1 and the mover is at the top.
        EXPECT_NEAR(z, 32.0f + top * std::sin(t * 1.5707964f), 1e-2f) << gameLocal.time;
        highest = std::max(highest, z);
        lowest = std::min(lowest, z);
    }
    EXPECT_GT(highest, 32.0f + top - 0.5f);
    EXPECT_LT(lowest, 32.0f - top + 0.5f);
    EXPECT_EQ(bob.GetExtrapolationType(), EXTRAP_DECEL_SINE | EXTRAP_NO_STOP) << "a bob never ends";
}

TEST_F(Movers, SwayTurnsByTheDepthAnglesAtTheSpeedOfItsLength) {
    StartTinyMap();
    auto* mover = SpawnClass<zkMover>({{"neverDormant", "1"}});
    // The components are read as pitch, yaw and roll, in this order. The values 30 and 40 are
    // chosen because their length is a round 50.
    const zkVec3 depth(0.0f, 30.0f, 40.0f);
    const zkEventArg args[] = {zkEventArg(25.0f), zkEventArg(0.5f), zkEventArg(depth)};
    mover->ProcessEventArgs(Event("sway"), 3, args);

    // |depth| 50 at speed 25 gives a quarter swing of 2 s, started at 1000 ms by the half phase.
    const zkExtrapolate<zkAngles>& sway = mover->GetParametricPhysics().GetState().angularExtrapolation;
    EXPECT_EQ(sway.GetExtrapolationType(), EXTRAP_DECEL_SINE | EXTRAP_NO_STOP);
    EXPECT_EQ(sway.GetStartTime(), 1000.0f);
    EXPECT_EQ(sway.GetDuration(), 2000.0f);
    // The sine's amplitude is speed x duration x sqrt(1/2). Dividing the depth by the same factors
    // cancels them: about 21.2 x 2 x 0.7071 gives back the 30 degrees.
    EXPECT_NEAR(sway.GetSpeed().yaw, 30.0f / (2.0f * 0.70710677f), 1e-4f);
    EXPECT_NEAR(sway.GetSpeed().roll, 40.0f / (2.0f * 0.70710677f), 1e-4f);
    EXPECT_EQ(sway.GetSpeed().pitch, 0.0f);
    EXPECT_EQ(sway.GetBaseSpeed(), zkAngles(0.0f, 0.0f, 0.0f));

    // The swing reaches exactly the depth angles at its top.
    RunUntil(3000);
    zkAngles angles;
    mover->GetParametricPhysics().GetLocalAngles(angles);
    // The expected value is computed from the time actually reached, since the last frame needn't
    // land exactly on 3000, where the quarter swing begun at 1000 is at its top.
    const float s = std::sin(static_cast<float>(gameLocal.time - 1000) / 2000.0f * 1.5707964f);
    EXPECT_NEAR(angles.yaw, 30.0f * s, 1e-2f) << gameLocal.time;
    EXPECT_NEAR(angles.roll, 40.0f * s, 1e-2f) << gameLocal.time;
}

// A negative time or speed planned the move backwards (a division by zero for a negative speed or
// time); each becomes its least sound value with one warning, and the mover arrives.
TEST_F(Movers, NegativeTimeAndSpeedKeysAreRaisedWithAWarningAndTheMoveArrives) {
    StartTinyMap();
    const struct {
        const char* key;
        const char* value;
        const char* used;
    } cases[] = {
        {"move_speed", "-100", "0"},
        {"move_time", "-1", "0.001"},
        {"move_time", "0", "0.001"},
        {"accel_time", "-1", "0"},
        {"decel_time", "-1", "0"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // A number in the name keeps the warnings of the rows apart. Without it, counting to
        // exactly 1 over the whole list would also count the warnings of earlier movers.
        const std::string name = "lift_" + std::to_string(number++);
        auto* mover = SpawnClass<zkMover>({{"name", name.c_str()}, {c.key, c.value}, {"neverDormant", "1"}});
        const std::string warning = "Entity '" + name + "': key '" + c.key + "' is " + c.value + ", below " +
                                    c.used + "; " + c.used + " is used";
        const auto& warnings = TestHost().common.warnings;
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1);
        mover->ProcessEvent(Event("moveToPos"), zkVec3(0.0f, 0.0f, 100.0f));
        // The longest move here is the default one of a second, snapped to 1008 ms, so 1100 ms
        // covers all rows; the ones with a raised move_time are over after a frame.
        RunUntil(gameLocal.time + 1100);
        EXPECT_EQ(mover->GetPhysics()->GetOrigin(), zkVec3(0.0f, 0.0f, 100.0f));
        EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_NONE);
    }
}

// The "move" event's angle is a direction code only when it is exactly one: -1.5 is a yaw of
// -1.5 degrees, not "up" cut down from it.
TEST_F(Movers, OnlyExactDirectionCodesAreCodesAnyOtherAngleIsAYaw) {
    StartTinyMap();
    // The expected point is built from the same angle conversion, so it stays right for angles
    // where the sine and cosine can't sensibly be written down by hand.
    const auto alongYaw = [](float yaw) { return zkAngles(0.0f, yaw, 0.0f).ToForward() * 100.0f; };
    const struct {
        float angle;
        zkVec3 destination;
    } cases[] = {
        {-1.0f, zkVec3(0.0f, 0.0f, 100.0f)},
        {-12.0f, zkVec3(-100.0f, 0.0f, 0.0f)},
        {-1.5f, zkVec3(99.9657f, -2.6177f, 0.0f)},  // 100 x (cos, sin) of -1.5 degrees
        {-12.25f, alongYaw(-12.25f)},
        {90.0f, zkVec3(0.0f, 100.0f, 0.0f)},
        {1.0e20f, alongYaw(1.0e20f)},  // far outside the int range: a yaw as well
    };
    // Converting a float outside the int range to an int is undefined in C++, so the angle has to
    // be told from a code without a blind cast; the row with 1e20 covers that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        auto* mover = SpawnClass<zkMover>({{"move_time", "0.1"}, {"neverDormant", "1"}});
        mover->ProcessEvent(Event("move"), c.angle, 100.0f);
        RunUntil(gameLocal.time + 200);
        EXPECT_LT((mover->GetPhysics()->GetOrigin() - c.destination).Length(), 0.05f)
            << mover->GetPhysics()->GetOrigin().ToString();
    }
}

// A move time past the int range of milliseconds (from the key or the "time" event) would
// plan the move with a negative time, or divide by zero; it is held at about a week instead,
// and the mover sets off towards its destination, slowly.
TEST_F(Movers, AMoveTimePastTheIntRangeIsHeldAtTheLongestMotion) {
    StartTinyMap();
    // The key 2147484 is just past the limit: in milliseconds it is 2147484000, while an int ends
    // at 2147483647. An eventTime of 0 marks the row that takes its time from the key and sends no
    // event.
    const struct {
        const char* name;
        const char* key;
        float eventTime;
    } cases[] = {{"by_key", "2147484", 0.0f}, {"by_event", "1", 3.0e9f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* mover = SpawnClass<zkMover>({{"name", c.name}, {"move_time", c.key}, {"accel_time", "1e12"},
                                           {"neverDormant", "1"}});
        if (c.eventTime != 0.0f) {
            mover->ProcessEvent(Event("time"), c.eventTime);
        }
        // The limit is 536870912 ms, about 6.2 days. It leaves headroom for sums: even three
        // stages of this length add up to 1610612736, which still fits an int.
        EXPECT_EQ(mover->GetMoveTime(), 1 << 29);
        mover->ProcessEvent(Event("moveToPos"), zkVec3(0.0f, 0.0f, 100.0f));
        const zkMover::moveState_t& move = mover->GetMoveState();
        // The acceleration time of 1e12 seconds is out of range too. A wrapped conversion would
        // show up here as a negative or zero stage.
        EXPECT_GT(move.acceleration, 0);
        EXPECT_GE(move.movetime + move.acceleration + move.deceleration, 1 << 29);
        RunUntil(gameLocal.time + 5000);
        const float z = mover->GetPhysics()->GetOrigin().z;
        EXPECT_GE(z, 0.0f);
        // Even at an even pace, five seconds of such a move cover about 100 x 5000 / 536870912, or
        // 0.001 units, and while accelerating it is less. The check is therefore that it moves
        // neither backwards nor at once to the end.
        EXPECT_LT(z, 1.0f) << "under way, a week from arriving";
        EXPECT_EQ(mover->GetLastCommand(), zkMover::MOVER_MOVING);
    }
}

// A sway lasts its depth over its speed: without a speed it has no length and is refused with a
// warning; without a depth it lasts a frame and stands still rather than dividing by nothing.
TEST_F(Movers, ASwayWithoutSpeedIsRefusedAndOneWithoutDepthStandsStill) {
    StartTinyMap();
    // The speed of 1e-9 isn't zero, but 30 degrees at that rate would last 3e10 seconds, so it is
    // refused like no speed at all. The last row is the opposite case, a valid speed with nothing
    // to swing.
    const struct {
        float speed;
        zkVec3 depth;
        bool sways;
        const char* warning;
    } cases[] = {
        {0.0f, zkVec3(0.0f, 30.0f, 0.0f), false,
         "Entity 'swing': sway speed 0 gives no swing; the mover keeps its angles"},
        {-5.0f, zkVec3(0.0f, 30.0f, 0.0f), false,
         "Entity 'swing': sway speed -5 gives no swing; the mover keeps its angles"},
        {1e-9f, zkVec3(0.0f, 30.0f, 0.0f), false,
         "Entity 'swing': sway speed 1e-09 gives no swing; the mover keeps its angles"},
        {25.0f, zkVec3(0.0f, 0.0f, 0.0f), true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        auto* mover = SpawnClass<zkMover>({{"name", "swing"}, {"neverDormant", "1"}});
        const size_t warningsBefore = TestHost().common.warnings.size();
        const zkEventArg args[] = {zkEventArg(c.speed), zkEventArg(0.0f), zkEventArg(c.depth)};
        mover->ProcessEventArgs(Event("sway"), 3, args);
        // With no depth the sway is still set up as an endless sine, so its type alone doesn't
        // show that the mover stands still; the angles checked after some frames do.
        EXPECT_EQ(mover->GetParametricPhysics().GetAngularExtrapolationType(),
                  c.sways ? (EXTRAP_DECEL_SINE | EXTRAP_NO_STOP) : EXTRAP_NONE);
        if (c.warning != nullptr) {
            ASSERT_EQ(TestHost().common.warnings.size(), warningsBefore + 1);
            EXPECT_EQ(TestHost().common.warnings.back(), c.warning);
        } else {
            EXPECT_EQ(TestHost().common.warnings.size(), warningsBefore);
        }
        RunUntil(gameLocal.time + 100);
        zkAngles angles;
        mover->GetParametricPhysics().GetLocalAngles(angles);
        EXPECT_EQ(angles, zkAngles(0.0f, 0.0f, 0.0f));
        // The removal is queued, and the frame after it carries it out. It has to be done before
        // the next row, which spawns another mover under the same name.
        mover->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

// --- stage sounds ---

// An emitter that notes starts ("start <shader> <channel>") and stops ("stop <channel>").
class SoundLog : public zkNullSoundEmitter {
public:
    // Starts and stops share one list, so the order between them is recorded too; the stage tests
    // compare it.
    std::vector<std::string> calls;

    int StartSound(const zkSoundShader* shader, int channel, float, int, bool) override {
        // The cast back to zkDecl works because MoverSoundDecls hands out plain declarations under
        // the shader type. A real sound shader must not be passed in here.
        calls.push_back("start " + std::string(reinterpret_cast<const zkDecl*>(shader)->GetName()) + " " +
                        std::to_string(channel));
        return 0;
    }
    void StopSound(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
};

class LoggingSoundWorld : public FakeSoundWorld {
public:
    // The world owns the emitters and the game gets bare pointers. Holding each in a unique_ptr
    // keeps those addresses valid when the vector grows.
    std::vector<std::unique_ptr<SoundLog>> emitters;
    zkSoundEmitter* AllocSoundEmitter() override {
        emitters.push_back(std::make_unique<SoundLog>());
        return emitters.back().get();
    }
};

// Sound shaders exist for the listed names only.
class MoverSoundDecls : public FakeDeclManager {
public:
    std::vector<std::string> existing = {"mover_accel", "mover_decel", "mover_move", "mover_stop"};
    std::map<std::string, std::unique_ptr<NamedDecl>> made;

    const zkSoundShader* FindSoundShader(const char* name, bool) override {
        if (std::find(existing.begin(), existing.end(), name) == existing.end()) {
            return nullptr;
        }
        // Indexing inserts an empty entry if the name is new, so the same name yields the same
        // declaration each time. It also means that the size taken below already counts the new
        // entry: the first declaration gets index 1.
        auto& decl = made[name];
        if (!decl) {
            decl = std::make_unique<NamedDecl>(name, DECL_SOUND, static_cast<int>(made.size()), false);
        }
        return reinterpret_cast<const zkSoundShader*>(&decl->decl);
    }
};

class MoverSounds : public Movers {
protected:
    // The declaration manager is swapped before the game starts, so that everything spawned
    // afterwards finds its sounds through it. The map is then started by hand instead of with
    // StartTinyMap, because the logging sound world has to be passed in.
    void SetUp() override {
        Movers::SetUp();
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
    }
    void TearDown() override {
        // The base fixture's manager is put back before its own teardown runs, and before the
        // replacement is destroyed with this fixture, so the global pointer isn't left dangling.
        declManager = &decls;
        Movers::TearDown();
    }
    // What the mover's emitter was asked since the last call.
    std::vector<std::string> Heard(zkMover* mover) {
        // The downcast holds because the sound world of this fixture creates no other kind of
        // emitter. A mover without an emitter has played nothing, which gives an empty list.
        auto* log = static_cast<SoundLog*>(mover->GetSoundEmitter());
        if (log == nullptr) {
            return {};
        }
        std::vector<std::string> calls = std::move(log->calls);
        // A moved-from vector is valid but its contents are unspecified, so it is cleared to make
        // sure the next call starts from nothing.
        log->calls.clear();
        return calls;
    }
    // With edges the mover has separate sounds for speeding up, slowing down and stopping. Without
    // them it has the move sound alone, which shows what stands in for the missing ones.
    zkMover* SoundingMover(bool edges) {
        if (edges) {
            return SpawnClass<zkMover>({{"move_speed", "100"}, {"snd_accel", "mover_accel"},
                                        {"snd_decel", "mover_decel"}, {"snd_move", "mover_move"},
                                        {"snd_stop", "mover_stop"}, {"neverDormant", "1"}});
        }
        return SpawnClass<zkMover>({{"move_speed", "100"}, {"snd_move", "mover_move"}, {"neverDormant", "1"}});
    }

    MoverSoundDecls shaders;
    LoggingSoundWorld sounds;
};

TEST_F(MoverSounds, AccelToAndDecelToStartTheirEdgeSoundAndTheMoveLoop) {
    zkMover* mover = SoundingMover(true);
    mover->ProcessEvent(Event("moveToPos"), zkVec3(400.0f, 0.0f, 0.0f));
    RunUntil(gameLocal.time + 160);
    // This call drops what the start of the move has played, so the comparison below sees the
    // sounds of accelTo alone.
    Heard(mover);
    mover->ProcessEvent(Event("accelTo"), 200.0f, 0.5f);
    // Edge sounds play on channel 4 and the move loop on channel 3, so the ramp and the loop can
    // be heard together. In a planned move the loop is stopped during a ramp; here it is started
    // along with it.
    EXPECT_EQ(Heard(mover), (std::vector<std::string>{"start mover_accel 4", "start mover_move 3"}));
    // No time has passed since accelTo, so the mover still runs at 100 and slowing to 50 is a real
    // change. Otherwise the event would be ignored and nothing played.
    mover->ProcessEvent(Event("decelTo"), 50.0f, 0.5f);
    EXPECT_EQ(Heard(mover), (std::vector<std::string>{"start mover_decel 4", "start mover_move 3"}));
}

TEST_F(MoverSounds, EachStageStartsItsSoundAndTheMoveSoundStandsInForMissingEdges) {
    // The order differs on purpose: accelerating starts the edge sound and then stops the loop,
    // while decelerating stops the loop first.
    const struct {
        bool edges;
        std::vector<std::string> accelerating;
        std::vector<std::string> decelerating;
    } cases[] = {
        {true, {"start mover_accel 4", "stop 3"}, {"stop 3", "start mover_decel 4"}},
        {false, {"start mover_move 4", "stop 3"}, {"stop 3", "start mover_move 4"}},
    };
    for (const auto& c : cases) {
        zkMover* mover = SoundingMover(c.edges);
        mover->ProcessEvent(Event("accelTime"), 0.5f);
        mover->ProcessEvent(Event("decelTime"), 0.5f);
        mover->ProcessEvent(Event("moveToPos"), mover->GetPhysics()->GetOrigin() + zkVec3(200.0f, 0.0f, 0.0f));
        EXPECT_EQ(Heard(mover), c.accelerating) << c.edges;
        // The extra 16 ms give the game a frame to notice that the acceleration is over and to
        // begin the linear stage.
        RunUntil(gameLocal.time + mover->GetMoveState().acceleration + 16);
        EXPECT_EQ(Heard(mover), std::vector<std::string>{"start mover_move 3"}) << c.edges;
        // The clock is already a frame into the linear stage, so adding exactly its length ends a
        // frame into the deceleration.
        RunUntil(gameLocal.time + mover->GetMoveState().movetime);
        EXPECT_EQ(Heard(mover), c.decelerating) << c.edges;
    }
}

TEST_F(MoverSounds, AClientPlaysTheSoundOfTheStageTheServerHasJustBegun) {
    zkMover* server = SoundingMover(true);
    zkMover* client = SoundingMover(true);
    server->ProcessEvent(Event("accelTime"), 0.5f);
    server->ProcessEvent(Event("decelTime"), 0.5f);
    server->ProcessEvent(Event("moveToPos"), zkVec3(200.0f, 0.0f, 0.0f));
    ASSERT_EQ(server->GetMoveState().stage, zkMover::LINEAR_STAGE) << "accelerating runs, linear is next";
    // The first snapshot brings the client from rest to the server's present stage. What that
    // plays is thrown away by the next line, so only the change of stage is judged below.
    CarrySnapshot(*server, *client);
    Heard(client);
    // The server's acceleration ends and its linear stage begins: the client,
    // which held "linear next", moves on to "decelerating next" and plays the linear stage's sound.
    // (The client does not run frames here: its own physics would end the stage itself.)
    server->ProcessEvent(Event("<reachedpos>"));
    ASSERT_EQ(server->GetMoveState().stage, zkMover::DECELERATION_STAGE);
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetMoveState().stage, zkMover::DECELERATION_STAGE);
    EXPECT_EQ(Heard(client), std::vector<std::string>{"start mover_move 3"});
}

}  // namespace
