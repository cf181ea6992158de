// The game's effect entity: activation, toggling, restarting and removal,
// the axes its actions are placed by, and what it keeps in a save.

#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "game/player/Player.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/entity/EntityFx.h"
#include "tests/game/entity/FxFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

// One light that lasts 0.2 s.
const char* const GLOW_FX = "fx fx/glow { { name \"glow\" duration 0.2 light \"lights/round\", 1, 0.5, 0.25, 64 } }";
// Lights placed by each kind of axis, and a launch of a definition that does not exist.
const char* const AXES_FX =
    "fx fx/axes {\n"
    "  { duration 1 light \"lights/round\", 1, 1, 1, 8 }\n"
    "  { duration 1 useAxis normal offset 4, 0, 0 light \"lights/round\", 1, 1, 1, 8 }\n"
    "  { duration 1 axis 0, 1, 0 useAxis customlocal light \"lights/round\", 1, 1, 1, 8 }\n"
    "  { duration 1 axis 0, 1, 0 light \"lights/round\", 1, 1, 1, 8 }\n"
    "  { duration 1 launch \"nosuch_projectile\" }\n"
    "}";

// Holds what the tests share: two effect declarations registered before any spawn, and an outside
// activator kept as a handle, so Outsider() looks the entity up afresh on each use, also after a
// load.
class GameFxTest : public FxWorldTest {
protected:
    void SetUp() override {
        FxWorldTest::SetUp();
        fxDecls.AddFx("fx/glow", GLOW_FX);
        fxDecls.AddFx("fx/axes", AXES_FX);
        outsider = gameLocal.HandleOf(Spawn("info_plain", {{"name", "outsider"}}));
        Frame();  // the map's own lights take their handles first
    }
    // The keys become the entity's spawn arguments. The static cast is checked right after by
    // type, so a test that gets a pointer back without a failure has a real effect entity.
    wqEntityFx* SpawnFx(std::initializer_list<std::pair<const char*, const char*>> keys) {
        auto* fx = static_cast<wqEntityFx*>(Spawn("func_fx", keys));
        EXPECT_NE(fx, nullptr);
        EXPECT_TRUE(fx->IsType(wqEntityFx::Type));
        return fx;
    }
    // An activation from outside, one frame after the last so the activation spacing lets it in.
    void ActivateFromOutside(wqEntityFx* fx) {
        // Stepping the frame first also means that gameLocal.time read right after this call is
        // the time of the activation, which the tests use as the start of the run.
        Frame();
        fx->ProcessEvent(&EV_Activate, Outsider());
    }
    zkEntity* Outsider() const { return gameLocal.EntityForHandle(outsider); }
    // An effect restarts by posting an activation to itself, so this count tells whether a restart
    // is pending.
    static int QueuedActivations(const wqEntityFx* fx) { return zkEvent::NumQueuedEvents(fx, &EV_Activate); }
    std::vector<std::string> Warnings() const { return TestHost().common.warnings; }

    int outsider = 0;
};

TEST_F(GameFxTest, AShakeKicksTheViewOfAPlayerWithinItsDistanceOnly) {
    // A 500 ms shake of amplitude 2 that reaches 100 units, with no push.
    fxDecls.AddFx("fx/shake", "fx fx/shake { { duration 0.1 offset 1, 2, 3 shake 500, 2, 100, 0, 0 } }");
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    const ScopedCVarValue kickTime(g_kickTime, 1);
    const int quietKick = player->GetPlayerView().KickFinishTime();
    const zkVec3 at = player->GetPhysics()->GetOrigin();
    // At 150 and 50 units the two effects lie well to either side of the 100 unit reach, so the
    // small offset of the action cannot tip the result. The string is named because the spawn keys
    // hold a bare pointer into it.
    const std::string far = (at + zkVec3(150, 0, 0)).ToString();
    SpawnFx({{"fx", "fx/shake"}, {"start", "1"}, {"origin", far.c_str()}});
    Frame();
    EXPECT_EQ(player->GetPlayerView().KickFinishTime(), quietKick) << "out of reach";

    const std::string near = (at + zkVec3(50, 0, 0)).ToString();
    SpawnFx({{"fx", "fx/shake"}, {"start", "1"}, {"origin", near.c_str()}});
    Frame();
    EXPECT_EQ(player->GetPlayerView().KickFinishTime(), gameLocal.time + 500) << "the shake's 500 ms";
    const zkAngles kick = player->GetPlayerView().KickAngles();
    // With the offset 1, 2, 3 and amplitude 2: pitch is (1 + 3) x 2 = 8, yaw is 2 / 2 x 2 = 2 and
    // roll is 2 x 2 = 4.
    EXPECT_FLOAT_EQ(kick.pitch, 8.0f) << "(x + z, y / 2, y) of the offset, times the amplitude";
    EXPECT_FLOAT_EQ(kick.yaw, 2.0f);
    EXPECT_FLOAT_EQ(kick.roll, 4.0f);
}

TEST_F(GameFxTest, ARestartReadAsAWholeNumberDecidesWhetherTheEffectComesBack) {
    const struct {
        const char* restart;
        // 0.5 separates the two readings: as a float it is not zero, so the effect is armed, but
        // as a whole number it is 0, so no restart is posted. 1 passes both readings and 0 passes
        // neither.
        bool comesBack;
    } cases[] = {{"0.5", false}, {"1", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restart);
        wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"triggered", "1"}, {"restart", c.restart}});
        // The effect spawns with triggered at 1, so it waits for the activation below. Cleared
        // here, the key reads 0 for whatever looks at it from now on, the end of the run included.
        fx->spawnArgs.Set("triggered", "0");
        // The handle outlives the entity. Alive(handle) is asked before the pointer is used again,
        // since an effect removed at the end of its run would leave fx dangling.
        const int handle = gameLocal.HandleOf(fx);
        ActivateFromOutside(fx);
        EXPECT_EQ(fx->IsRestartArmed(), std::string(c.restart) != "0") << "armed by the restart read as a float";
        EXPECT_TRUE(fx->IsRunning());
        const int start = gameLocal.time;
        // The glow lasts 200 ms; the extra 16 ms give the frame that handles its end time to run.
        RunUntil(start + 200 + 16);
        ASSERT_TRUE(Alive(handle));
        EXPECT_FALSE(fx->IsRunning()) << "the run ended after its duration";
        EXPECT_EQ(QueuedActivations(fx), c.comesBack ? 1 : 0);
        bool ranAgain = false;
        // Checked frame by frame because a second run lasts only 200 ms: one that starts 300 ms in
        // is over by 500 ms, long before the loop ends, so a single look at the end would miss it.
        while (gameLocal.time < start + 200 + 1100) {
            Frame();
            ranAgain = ranAgain || fx->IsRunning();
        }
        EXPECT_EQ(ranAgain, c.comesBack) << "within restartDelay + restart x [0, 1) seconds";
        EXPECT_TRUE(Alive(handle)) << "an effect that does not remove itself when done stays";
        delete fx;
    }
}

TEST_F(GameFxTest, InMultiplayerARestartStillWaitsAtLeastItsRestartDelay) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"triggered", "1"}, {"restart", "2"}, {"restartDelay", "1"}});
    fx->spawnArgs.Set("triggered", "0");
    gameLocal.multiplayerRandomSeed = 1;
    ActivateFromOutside(fx);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(fx->IsRunning());
        {
            // The multiplayer setting covers just the end of the run, where the wait for the
            // restart is drawn. The frames that sit out that wait run after the scope has closed.
            const ScopedMultiplayerSeed multiplayer(gameLocal.multiplayerRandomSeed);
            fx->ProcessEvent(&EV_FxKill);
        }
        // The kill above was delivered by hand, outside the queue. An end posted for the same run
        // would otherwise come due during the wait and end the effect a second time.
        fx->CancelEvents(&EV_FxKill);
        ASSERT_FALSE(fx->IsRunning());
        EXPECT_EQ(QueuedActivations(fx), 1);
        const int killed = gameLocal.time;
        // The wait is 1 s plus 2 s times a factor below 1, so under 3000 ms; 100 ms are added as
        // slack. Each pass leaves the effect running, which the next pass needs.
        while (!fx->IsRunning() && gameLocal.time < killed + 3100) {
            Frame();
        }
        EXPECT_TRUE(fx->IsRunning());
        EXPECT_GE(gameLocal.time - killed, 1000) << "came back before its restart delay";
    }
    delete fx;
}

TEST_F(GameFxTest, AnEffectOfNoDurationThatActivatesItselfWaitsAMillisecondWhateverItsActionDelay) {
    fxDecls.AddFx("fx/blink", "fx fx/blink { { name \"blink\" duration 0 light \"lights/round\", 1, 1, 1, 8 } }");
    // Zero, a tiny fraction and a negative number are the delays that could leave no wait at all.
    // With a duration of 0 the effect would then end and start again endlessly inside one frame.
    for (const char* delay : {"0", "0.0001", "-1"}) {
        SCOPED_TRACE(delay);
        wqEntityFx* fx = SpawnFx({{"fx", "fx/blink"}, {"triggered", "1"}, {"test", "1"}, {"fxActionDelay", delay}});
        fx->spawnArgs.Set("triggered", "0");
        const int handle = gameLocal.HandleOf(fx);
        ActivateFromOutside(fx);
        EXPECT_TRUE(fx->IsRunning());
        EXPECT_EQ(GameError([this] { Frame(); }), "") << "no run after run within the frame";
        ASSERT_TRUE(Alive(handle));
        EXPECT_FALSE(fx->IsRunning());
        delete fx;
    }
}

TEST_F(GameFxTest, ADefaultDescriptionRemovesTheEffectWhenItsRunEnds) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"triggered", "1"}, {"restart", "1"}});
    fx->spawnArgs.Set("triggered", "0");
    // Left at its defaults, the description asks for removal when done, and that wins over the
    // restart key of 1 set above.
    const wqFxInfo description;
    fx->SetFxInfo(&description);
    EXPECT_TRUE(fx->HasFxInfo());
    EXPECT_TRUE(fx->GetRemoveWhenDone());
    const int handle = gameLocal.HandleOf(fx);
    ActivateFromOutside(fx);
    const int start = gameLocal.time;
    // Looking 16 ms before and 16 ms after the 200 ms mark pins the removal to the end of the run.
    // From there on only the handle may be used.
    RunUntil(start + 200 - 16);
    EXPECT_TRUE(Alive(handle));
    RunUntil(start + 200 + 16);
    EXPECT_FALSE(Alive(handle)) << "removed as soon as its duration ended, never restarted";
}

TEST_F(GameFxTest, ASecondOutsideActivationStopsAnArmedEffectForGood) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"triggered", "1"}, {"restart", "1"}});
    // The counter read before the start is the handle the next light will get, so the effect's own
    // light can be followed by number.
    const int light = renderWorld.renderLights;
    ActivateFromOutside(fx);
    Frame();
    ASSERT_EQ(renderWorld.lightDefs.count(light), 1u);
    ASSERT_TRUE(fx->IsRunning());
    ASSERT_TRUE(fx->IsRestartArmed());
    // The restart is an EV_Activate too, but one the effect sends to itself. This one comes from
    // another entity, and on an armed effect it means stop and disarm.
    ActivateFromOutside(fx);
    EXPECT_FALSE(fx->IsRunning());
    EXPECT_FALSE(fx->IsRestartArmed());
    // Both queues must be empty: a leftover activation would bring the effect back, and a leftover
    // kill would end a later run early.
    EXPECT_EQ(QueuedActivations(fx), 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(fx, &EV_FxKill), 0);
    RunUntil(gameLocal.time + 2000);
    EXPECT_FALSE(fx->IsRunning()) << "nothing brings it back";
    EXPECT_EQ(renderWorld.lightDefs.count(light), 0u) << "its light is gone";
}

TEST_F(GameFxTest, AToggleEffectStopsWhenActivatedWhileRunning) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"triggered", "1"}, {"toggle", "1"}});
    ActivateFromOutside(fx);
    EXPECT_TRUE(fx->IsRunning());
    ActivateFromOutside(fx);
    EXPECT_FALSE(fx->IsRunning());
    ActivateFromOutside(fx);
    EXPECT_TRUE(fx->IsRunning());
}

TEST_F(GameFxTest, SwitchingOffStopsAndSwitchingOnStartsAgain) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"start", "1"}});
    ASSERT_TRUE(fx->IsRunning());
    fx->ToggleEffect();
    EXPECT_FALSE(fx->IsRunning());
    Frame();
    fx->ToggleEffect();
    EXPECT_TRUE(fx->IsRunning());
    fx->SetEffectOn(false);
    EXPECT_FALSE(fx->IsRunning());
    const ScopedCVarValue skip(g_skipFX, 1);
    // The frame gets the activation past the spacing, so the refusal below is due to g_skipFX
    // alone.
    Frame();
    fx->ProcessEvent(&EV_Activate, Outsider());
    EXPECT_FALSE(fx->IsRunning()) << "skipped effects do not start";
}

TEST_F(GameFxTest, DormancyCleansUpAndWakingStartsTheEffectAgain) {
    const int light = renderWorld.renderLights;
    wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"start", "1"}});
    Frame();
    ASSERT_EQ(renderWorld.lightDefs.count(light), 1u);
    fx->EnterDormancy();
    EXPECT_EQ(renderWorld.lightDefs.count(light), 0u);
    // A trigger time of -1 lies before any game time, so the spacing left from the first run
    // cannot hold back the start on waking.
    EXPECT_EQ(fx->GetEarliestTriggerTime(), -1);
    Frame();
    fx->LeaveDormancy();
    EXPECT_TRUE(fx->IsRunning());
    EXPECT_EQ(fx->GetRunStart(), gameLocal.time);
    Frame();
    // Handles are not reused: the first run's light stays gone under its old number and the new
    // run's light takes the next one.
    ASSERT_EQ(renderWorld.lightDefs.count(light + 1), 1u) << "a new light for the new run";
    fx->Hide();
    EXPECT_EQ(renderWorld.lightDefs.count(light + 1), 0u) << "hiding cleans up";
}

// A glow the player walked away from sleeps and wakes again when he comes back, as often as he comes and goes.
TEST_F(GameFxTest, AWokenEffectRunsToItsOwnEndAndKeepsOneRoundOfRestarts) {
    wqEntityFx* once = SpawnFx({{"fx", "fx/glow"}, {"start", "1"}});
    // The first run is put to sleep about 96 ms in, so its posted end would fall roughly 90 ms
    // after waking. The check at 184 ms would catch it.
    RunUntil(gameLocal.time + 96);
    once->EnterDormancy();
    Frame();
    once->LeaveDormancy();
    const int woken = gameLocal.time;
    ASSERT_TRUE(once->IsRunning());
    RunUntil(woken + 200 - 16);
    EXPECT_TRUE(once->IsRunning()) << "the end the sleeping run had posted does not cut the woken one short";
    RunUntil(woken + 200 + 16);
    EXPECT_FALSE(once->IsRunning());

    wqEntityFx* glow = SpawnFx({{"fx", "fx/glow"}, {"start", "1"}, {"restart", "1"}});
    // A running effect has one kill queued and a waiting one has one activation, so the sum stays
    // at 1 for a single round. Each round left over from a sleep would add another.
    const auto pending = [glow] { return zkEvent::NumQueuedEvents(glow, &EV_FxKill) + QueuedActivations(glow); };
    for (int trip = 0; trip < 3; trip++) {
        SCOPED_TRACE(trip);
        while (!glow->IsRunning()) {
            Frame();
        }
        glow->EnterDormancy();
        Frame();
        glow->LeaveDormancy();
        EXPECT_EQ(pending(), 1) << "one end posted for the one run";
    }
    const int back = gameLocal.time;
    int runs = 0;
    // One round is 200 ms of glow and about a second of waiting at most, so 3000 ms leave room for
    // two new starts.
    while (gameLocal.time < back + 3000) {
        const bool wasRunning = glow->IsRunning();
        Frame();
        ASSERT_LE(pending(), 1) << "a second round of restarts beside the first";
        // Counts changes from stopped to running, so the run already going when the loop begins is
        // not included.
        runs += !wasRunning && glow->IsRunning() ? 1 : 0;
    }
    EXPECT_GE(runs, 2) << "and that round goes on";
}

TEST_F(GameFxTest, ActionsArePlacedByTheirAxisKindAndLightsTurnItForRendering) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/axes"}, {"triggered", "1"}, {"origin", "100 0 0"}, {"angle", "90"}});
    const zkMat3 own = fx->GetPhysics()->GetAxis();
    wqFxInfo description;
    description.SetNormal(zkVec3(0, 0, 1));
    fx->SetFxInfo(&description);
    const int firstLight = renderWorld.renderLights;
    ActivateFromOutside(fx);
    Frame();
    const zkDeclFX* decl = fx->GetFxDecl();
    ASSERT_NE(decl, nullptr);
    // In the order of the actions: the entity's own axis, the normal, the custom vector taken as
    // it stands, and the same vector turned by the entity, which for 0, 1, 0 comes to own[1].
    const zkMat3 expected[] = {own, zkVec3(0, 0, 1).ToMat3(), zkVec3(0, 1, 0).ToMat3(),
                               (own[0] * 0.0f + own[1] * 1.0f + own[2] * 0.0f).ToMat3()};
    // Five actions make four lights, as the fifth only tries to launch a projectile that does not
    // exist and ends in a warning.
    ASSERT_EQ(renderWorld.renderLights, firstLight + 4);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(renderWorld.lightDefs.count(firstLight + i), 1u);
        EXPECT_TRUE(fx->GetActionAxis(decl->events[i])[0].Compare(expected[i][0], 1e-5f));
        const renderLightParms_t& light = renderWorld.lightDefs[firstLight + i];
        // A light is rendered with its rows turned: the action's forward, left and up become minus
        // up, left and forward.
        EXPECT_TRUE(light.axis[0].Compare(-expected[i][2], 1e-5f));
        EXPECT_TRUE(light.axis[1].Compare(expected[i][1], 1e-5f));
        EXPECT_TRUE(light.axis[2].Compare(expected[i][0], 1e-5f));
        EXPECT_TRUE(light.pointShape);
        EXPECT_FLOAT_EQ(light.radiusExtents.x, 8.0f);
    }
    EXPECT_TRUE(renderWorld.lightDefs[firstLight + 1].origin.Compare(zkVec3(100, 0, 4), 1e-4f)) << "the offset along the normal";
    bool warned = false;
    for (const std::string& warning : Warnings()) {
        warned = warned || warning.find("projectile 'nosuch_projectile' not found") != std::string::npos;
    }
    EXPECT_TRUE(warned);
}

TEST_F(GameFxTest, WithoutANormalAnActionFallsBackToTheEntitysAxis) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/axes"}, {"triggered", "1"}, {"angle", "90"}});
    ActivateFromOutside(fx);
    const zkDeclFX* decl = fx->GetFxDecl();
    ASSERT_NE(decl, nullptr);
    // Action 1 asks for the normal, but no description was set here, so it gets the entity's axis,
    // turned by 90 degrees so that it differs from an unturned one.
    EXPECT_TRUE(fx->GetActionAxis(decl->events[1])[0].Compare(fx->GetPhysics()->GetAxis()[0], 1e-5f));
}

TEST_F(GameFxTest, ShaderParameterIndexesOutsideTheTableAreRefusedNegativesIncluded) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"start", "1"}});
    // The valid indexes are 0 to 12: 13 is the first past the end, and 12 is accepted below
    // without a warning.
    for (const int index : {13, -1, -100}) {
        const size_t before = Warnings().size();
        fx->SetShaderParm(index, 1.0f);
        ASSERT_EQ(Warnings().size(), before + 1) << index;
        EXPECT_NE(Warnings().back().find("shader parm index (" + std::to_string(index) + ") out of range"),
                  std::string::npos);
    }
    const size_t before = Warnings().size();
    fx->SetShaderParm(12, 1.0f);
    EXPECT_EQ(Warnings().size(), before);
}

TEST_F(GameFxTest, TheDescriptionAndTheFlagsSurviveASaveAndTheEffectPlaysOn) {
    wqEntityFx* fx = SpawnFx({{"fx", "fx/glow"}, {"triggered", "1"}, {"restart", "1"}, {"name", "kept"}});
    wqFxInfo description;
    description.SetNormal(zkVec3(0, 1, 0));
    // Set against the default of true, so that reading false after the load shows the flag came
    // from the save.
    description.SetRemoveWhenDone(false);
    fx->SetFxInfo(&description);
    ActivateFromOutside(fx);
    const std::string bytes = Save();
    ASSERT_TRUE(Load(bytes)) << Output();
    // Looked up by name after the load, since the old pointer belongs to the world before it.
    auto* restored = static_cast<wqEntityFx*>(gameLocal.FindEntity("kept"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->HasFxInfo());
    EXPECT_FALSE(restored->GetRemoveWhenDone());
    EXPECT_TRUE(restored->IsRestartArmed());
    zkVec3 normal;
    ASSERT_TRUE(restored->GetFxInfo().GetVector(wqFxInfo::VECTOR_NORMAL, normal));
    EXPECT_EQ(normal, zkVec3(0, 1, 0));
    Frame();
    ActivateFromOutside(restored);
    EXPECT_FALSE(restored->IsRunning()) << "still armed after the load: the outside activation stops it";
}

}  // namespace
