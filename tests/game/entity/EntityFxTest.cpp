// The effect player: the fixture effect's duration, one run from
// activation to removal or waiting, activation spacing, the teleporter, and
// how a network client treats a late effect snapshot.

#include <gtest/gtest.h>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/world/Teleporter.h"
#include "game/anim/AnimEntityCalls.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/entity/FxInfo.h"
#include "tests/game/entity/FxFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

using EntityFx = FxWorldTest;

// The fixture effect holds two actions, delayed 1.0 s and 0.5 s, and its length of 3700 ms is the
// largest sum of one action's delay and duration, not the total over both. The other tests here
// count on that 3700.
TEST_F(EntityFx, TheFixtureEffectLastsItsLongestDelayPlusDuration) {
    auto* fx = static_cast<zkEntityFx*>(Spawn("func_fx", {{"fx", "fx/test"}, {"triggered", "1"}}));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetFxDecl(), nullptr) << "a triggered effect is set up by its activation";
    // ProcessEvent runs the handler at once, so the checks below need no frame in between.
    fx->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(fx));
    ASSERT_NE(fx->GetFxDecl(), nullptr);
    EXPECT_EQ(fx->TotalDuration(), 3700);
    EXPECT_STREQ(fx->GetJointName(), "");
    ASSERT_EQ(fx->GetLocalActions().Num(), 2);
    EXPECT_EQ(fx->GetRunStart(), gameLocal.time);
    EXPECT_FLOAT_EQ(fx->GetLocalActions()[0].delay, 1.0f);
    EXPECT_FLOAT_EQ(fx->GetLocalActions()[1].delay, 0.5f);
    EXPECT_NE(fx->thinkFlags & THINK_GENERAL, 0);
}

// The two ranges overlap only from 2 to 3 s, so a draw made with the other action's bounds can
// show: 3.5 s fits the second action but fails the first. Four rounds make a lucky draw less
// likely.
TEST_F(EntityFx, InMultiplayerARandomActionDelayStillLiesBetweenItsBounds) {
    fxDecls.AddFx("fx/late", "fx fx/late {\n"
                             "  { random 1, 3 duration 1 light \"lights/round\", 1, 1, 1, 8 }\n"
                             "  { random 2, 4 duration 1 light \"lights/round\", 1, 1, 1, 8 }\n"
                             "}");
    // Stays in scope for the whole loop, because the delays are drawn at each activation and not
    // when the effect is declared.
    const ScopedMultiplayerSeed multiplayer;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        auto* fx = static_cast<zkEntityFx*>(Spawn("func_fx_plain", {{"fx", "fx/late"}, {"triggered", "1"}}));
        ASSERT_NE(fx, nullptr);
        fx->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(fx));
        ASSERT_EQ(fx->GetLocalActions().Num(), 2);
        EXPECT_GE(fx->GetLocalActions()[0].delay, 1.0f);
        EXPECT_LE(fx->GetLocalActions()[0].delay, 3.0f);
        EXPECT_GE(fx->GetLocalActions()[1].delay, 2.0f);
        EXPECT_LE(fx->GetLocalActions()[1].delay, 4.0f);
        delete fx;
    }
}

// One run takes 3700 ms, and the entity is looked at twice: at 3732 ms, when the run is over but
// removal is still pending, and at 3900 ms, when removal is due.
TEST_F(EntityFx, AfterItsRunATriggeredEffectWaitsAndAnUntriggeredOneRemovesItself) {
    struct Case {
        const char* triggered;
        bool stays;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.triggered);
        const int start = gameLocal.time;
        auto* fx =
            static_cast<zkEntityFx*>(Spawn("func_fx_plain", {{"fx", "fx/test"}, {"triggered", c.triggered}}));
        ASSERT_NE(fx, nullptr);
        // The untriggered effect is gone by the end of the pass, so its pointer must not be used
        // then; the handle can still be asked about.
        const int handle = gameLocal.HandleOf(fx);
        fx->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(fx));
        RunUntil(start + 3700 + 32);
        ASSERT_TRUE(Alive(handle)) << "removal waits 0.1 s after the run";
        // A finished run leaves -1, which differs from the 0 of an effect that has not started.
        EXPECT_EQ(fx->GetRunStart(), -1);
        EXPECT_EQ(fx->thinkFlags & THINK_GENERAL, 0);
        // Removal falls at about 3700 + 100 = 3800 ms, so 3900 ms is late enough to tell the two
        // cases apart.
        RunUntil(start + 3700 + 200);
        EXPECT_EQ(Alive(handle), c.stays);
        if (c.stays) {
            // Only the waiting effect still exists here; deleting the other would free it a second
            // time.
            delete fx;
        }
    }
}

// A test effect of no duration ends and restarts at once; with an action delay below a millisecond (or below zero)
// the restart could pass the spacing in the same millisecond, and the map was abandoned with an event overflow.
TEST_F(EntityFx, ARepeatingEffectOfNoDurationWithNoActionDelayKeepsTheMapRunning) {
    fxDecls.AddFx("fx/instant", "fx fx/instant { { delay 0 duration 0 sound \"snd_test_hum\" } }");
    // The delay is in seconds while the game clock counts whole milliseconds: 0.0001 s is 0.1 ms,
    // which becomes 0 as an integer.
    for (const char* delay : {"-1", "0.0001"}) {
        SCOPED_TRACE(delay);
        auto* fx = static_cast<zkEntityFx*>(
            Spawn("func_fx_plain", {{"fx", "fx/instant"}, {"test", "1"}, {"fxActionDelay", delay}}));
        ASSERT_NE(fx, nullptr);
        ASSERT_EQ(fx->TotalDuration(), 0);
        const int handle = gameLocal.HandleOf(fx);
        // Time has to advance over several frames, since a single pass would not show whether the
        // restarts stay spaced out.
        EXPECT_NO_THROW(RunUntil(gameLocal.time + 64)) << Output();
        EXPECT_TRUE(Alive(handle));
        delete fx;
    }
}

TEST_F(EntityFx, AnEffectWithStartSetRunsFromItsSpawn) {
    auto* fx = static_cast<zkEntityFx*>(Spawn("func_fx", {{"fx", "fx/test"}, {"start", "1"}}));
    ASSERT_NE(fx, nullptr);
    // Neither an activation nor a frame lies between the spawn and this check, so the spawn itself
    // must have started the run.
    EXPECT_EQ(fx->GetRunStart(), gameLocal.time);
    // Holds to the end of the test. With effects skipped, a map entity still spawns as an effect
    // entity, while StartFx gives back null, so its callers have to expect that.
    const ScopedCVarValue skip(g_skipFX, 1);
    EXPECT_EQ(Spawn("func_fx", {{"fx", "fx/test"}, {"start", "1"}})->IsType(zkEntityFx::Type), true);
    EXPECT_EQ(zkEntityFx::StartFx("fx/test", &vec3Zero, &mat3Identity, nullptr, false), nullptr);
}

// An effect that restarts runs from its spawn unless its restart is deferred, a restart of part of a second too.
TEST_F(EntityFx, ARestartingEffectRunsFromItsSpawnUnlessDeferred) {
    struct Case {
        const char* restart;
        const char* deferred;
        bool runs;
    };
    // A restart of 0.5 cut to an integer would be 0 and look like the last case, which has no
    // restart at all; the first case catches that.
    for (const Case& c : {Case{"0.5", "0", true}, Case{"2", "0", true}, Case{"0.5", "1", false},
                          Case{"0", "0", false}}) {
        SCOPED_TRACE(std::string(c.restart) + " deferred " + c.deferred);
        auto* fx = static_cast<zkEntityFx*>(
            Spawn("func_fx_plain", {{"fx", "fx/test"}, {"restart", c.restart}, {"deferredRestart", c.deferred}}));
        ASSERT_NE(fx, nullptr);
        // An effect that did not start keeps 0 here, not the -1 of a finished run.
        EXPECT_EQ(fx->GetRunStart(), c.runs ? gameLocal.time : 0);
        EXPECT_EQ((fx->thinkFlags & THINK_GENERAL) != 0, c.runs);
        delete fx;
    }
}

TEST_F(EntityFx, AnAnimationsEffectStartsBoundToTheAnimatedEntity) {
    zkEntity* holder = Spawn("light", {{"name", "holder"}, {"origin", "10 20 0"}});
    ASSERT_NE(holder, nullptr);
    AnimStartFx(holder, "fx/test");
    zkEntityFx* started = nullptr;
    // AnimStartFx is called without a result to use, so the new effect is looked up in the list of
    // spawned entities. The loop keeps the last effect it meets, which is enough with one effect
    // in the world.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(zkEntityFx::Type)) {
            started = static_cast<zkEntityFx*>(ent);
        }
    }
    ASSERT_NE(started, nullptr) << "the effect entity is spawned";
    EXPECT_EQ(started->GetBindMaster(), holder);
    EXPECT_EQ(started->GetRunStart(), gameLocal.time);
    // The holder stands at 10 20 0, so an effect left at the world's origin would fail here.
    EXPECT_EQ(started->GetPhysics()->GetOrigin(), holder->GetPhysics()->GetOrigin());
}

// Travellers start at 10 0 0 and the teleporter stands at 300 40 8, so comparing an origin with
// these two points tells whether a move took place.
class TeleporterTest : public FxWorldTest {
protected:
    zkEntity* Traveller(const char* name) {
        zkEntity* ent = Spawn("light", {{"name", name}, {"origin", "10 0 0"}});
        return ent;
    }
    // The delay is the text of a spawn key and counts in seconds, so "2" holds the move back for
    // 2000 ms.
    zkEntity* Teleporter(const char* delay) {
        return Spawn("func_teleporter",
                     {{"triggered", "1"}, {"origin", "300 40 8"}, {"angle", "90"}, {"fxActionDelay", delay}});
    }
};

// Both activates arrive before any frame runs. The second is refused rather than queued, even with
// a delay of 0.
TEST_F(TeleporterTest, TwoActivatesInOneFrameMoveOnlyTheFirstActivator) {
    zkEntity* teleporter = Teleporter("0");
    zkEntity* first = Traveller("first");
    zkEntity* second = Traveller("second");
    teleporter->ProcessEvent(&EV_Activate, first);
    teleporter->ProcessEvent(&EV_Activate, second);
    Frame();
    EXPECT_EQ(first->GetPhysics()->GetOrigin(), zkVec3(300.0f, 40.0f, 8.0f));
    EXPECT_EQ(second->GetPhysics()->GetOrigin(), zkVec3(10.0f, 0.0f, 0.0f));
    // A yaw of 90 degrees turns the forward row of the axis to (cos 90, sin 90, 0), or (0, 1, 0);
    // the tolerance allows for float rounding.
    EXPECT_NEAR(first->GetPhysics()->GetAxis()[0].y, 1.0f, 1e-5f) << "faces the yaw of \"angle\"";
}

TEST_F(TeleporterTest, TheMoveWaitsForTheActionDelayWhichAlsoRefusesActivates) {
    zkEntity* teleporter = Teleporter("2");
    zkEntity* first = Traveller("first");
    zkEntity* second = Traveller("second");
    const int start = gameLocal.time;
    teleporter->ProcessEvent(&EV_Activate, first);
    RunUntil(start + 1000);
    EXPECT_EQ(first->GetPhysics()->GetOrigin(), zkVec3(10.0f, 0.0f, 0.0f));
    teleporter->ProcessEvent(&EV_Activate, second);
    // The move is due at 2000 ms; the extra 16 ms let the frame that carries it out finish.
    RunUntil(start + 2016);
    EXPECT_EQ(first->GetPhysics()->GetOrigin(), zkVec3(300.0f, 40.0f, 8.0f));
    // Had the second activate been kept, it would have moved its traveller at about 1000 + 2000 =
    // 3000 ms, or at 4000 ms if counted from the first move. 4100 ms is past both.
    RunUntil(start + 4100);
    EXPECT_EQ(second->GetPhysics()->GetOrigin(), zkVec3(10.0f, 0.0f, 0.0f));
}

TEST_F(TeleporterTest, AnActionWithoutActivatorMovesNothing) {
    zkEntity* teleporter = Teleporter("0");
    // Sends the action directly, without the activation that would supply an activator.
    teleporter->ProcessEvent(&EV_FxAction, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(Output().find("error"), std::string::npos);
}

// A server effect written to a snapshot, read by a client effect when the game time is 'late' ms after its start.
class FxSnapshot : public FxWorldTest {
protected:
    // The client is spawned without an "fx" key, so whatever effect it ends up with came from the
    // snapshot. The game clock is left at the start time plus 'late', and callers compare against
    // it.
    zkEntityFx* ReadLate(int late, bool playWhenLate, zkEntity* master = nullptr) {
        auto* server = static_cast<zkEntityFx*>(Spawn("func_fx", {{"fx", "fx/test"}, {"triggered", "1"}}));
        if (master != nullptr) {
            server->Bind(master, true);
        }
        // Moves the clock off 0, so that a real start time cannot be mistaken for the 0 of an
        // effect that has not started.
        RunUntil(gameLocal.time + 100);
        server->SetPlayWhenLate(playWhenLate);
        server->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(server));
        const int startTime = gameLocal.time;
        uint8_t buffer[256];
        zkBitMsg delta;
        delta.Init(buffer, sizeof(buffer));
        zkBitMsgDelta writer;
        writer.InitWriting(nullptr, nullptr, &delta);
        server->WriteToSnapshot(writer);
        // A marker behind the effect's own data: if the client reads one bit too many or too few,
        // also when it skips the effect, the 12 bits read back differ.
        writer.WriteBits(0x2A5, 12);
        auto* client = static_cast<zkEntityFx*>(Spawn("func_fx", {{"triggered", "1"}}));
        // The clock is set by hand instead of running frames, so neither effect thinks or handles
        // events in between.
        gameLocal.time = startTime + late;
        delta.RestartReading();
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, &delta);
        client->ReadFromSnapshot(reader);
        EXPECT_EQ(reader.ReadBits(12), 0x2A5) << "the stream stays aligned";
        return client;
    }
};

// The age limit lies between the two ages tried: 500 ms still plays, 1500 ms does not unless the
// flag is set.
TEST_F(FxSnapshot, AClientSkipsAnEffectThatStartedTooLongAgoUnlessItPlaysWhenLate) {
    zkEntityFx* skipped = ReadLate(1500, false);
    EXPECT_EQ(skipped->GetFxDecl(), nullptr);
    EXPECT_EQ(skipped->GetRunStart(), 0) << "skipped for good";
    zkEntityFx* played = ReadLate(1500, true);
    ASSERT_NE(played->GetFxDecl(), nullptr);
    EXPECT_STREQ(played->spawnArgs.GetString("fx"), "fx/test");
    EXPECT_EQ(played->GetRunStart(), gameLocal.time - 1500) << "with the server's start time";
    zkEntityFx* recent = ReadLate(500, false);
    EXPECT_NE(recent->GetFxDecl(), nullptr);
}

TEST_F(FxSnapshot, AnEffectBoundOnTheServerArrivesBoundToTheSameMaster) {
    zkEntity* master = Spawn("func_fx_plain", {{"triggered", "1"}});
    ASSERT_NE(master, nullptr);
    // An age of 100 ms is well within what a client still plays, so a null declaration would point
    // to misread fields, not to lateness.
    zkEntityFx* bound = ReadLate(100, false, master);
    EXPECT_EQ(bound->GetBindMaster(), master);
    EXPECT_NE(bound->GetFxDecl(), nullptr) << "the effect's fields follow the bind";
    zkEntityFx* loose = ReadLate(100, false);
    EXPECT_EQ(loose->GetBindMaster(), nullptr);
}

// The snapshot is written by hand, so the order and widths below must match what ReadFromSnapshot
// expects: physics, bind, a 32-bit index, a 32-bit start time, one bit for playing when late, then
// the effect record.
TEST_F(FxSnapshot, AnEffectIndexTheClientDoesNotKnowIsDroppedWithAWarning) {
    gameLocal.time = 2000;
    // Negative numbers count too: -7 sent in 32 bits comes back as -7.
    for (int index : {999, 2, -7}) {
        auto* client = static_cast<zkEntityFx*>(Spawn("func_fx", {{"triggered", "1"}}));
        uint8_t buffer[256];
        zkBitMsg delta;
        delta.Init(buffer, sizeof(buffer));
        zkBitMsgDelta writer;
        writer.InitWriting(nullptr, nullptr, &delta);
        client->GetPhysics()->WriteToSnapshot(writer);
        client->WriteBindToSnapshot(writer);
        writer.WriteBits(index, 32);
        // The effect starts now and may play when late, so its age cannot be the reason it is
        // dropped.
        writer.WriteBits(gameLocal.time, 32);
        writer.WriteBits(1, 1);
        // The game's effect sends its effect record after the effect's own fields.
        wqFxInfo().WriteToSnapshot(writer);
        delta.RestartReading();
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, &delta);
        client->ReadFromSnapshot(reader);
        EXPECT_EQ(client->GetFxDecl(), nullptr) << index;
        EXPECT_EQ(client->GetRunStart(), 0) << "dropped for good";
    }
    EXPECT_NE(Output().find("FX at index 999 not found"), std::string::npos) << Output();
    EXPECT_NE(Output().find("FX at index 2 not found"), std::string::npos);
}

}  // namespace
