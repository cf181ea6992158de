// Static models, emitters, splats and smoke: spawn contents, inline
// statics, activation toggles, emitter stop and restart, splat decals,
// smoke emission and what saves and snapshots carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/math/Random.h"
#include "game/GameCVars.h"
#include "game/world/StaticEntities.h"
#include "game/commands/SpawnCommands.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/QuietGui.h"

namespace {

// Exercises static world entities: plain statics, particle emitters, smoke and splats. The tests
// start the tiny map before they spawn anything, build entities from spawn keys, drive them with
// activations, direct events or game frames, and read back contents, render parameters, think
// flags or calls recorded by the fixture. Game time, the random seed and the recorded lists are
// shared state, so a test sets or clears them just before the step it measures. Snapshot tests
// feed an entity from a second one or from hand-written bits, and save tests look the entity up
// again by name after loading.
class Statics : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        // Smoke tests name this particle in their smoke key, and the save test expects a non-null
        // particle after the load, so the declaration has to exist before a map starts.
        decls.AddDefinitions("particle smoke_puff { }");
    }
};


TEST_F(Statics, SpawnKeysChooseTheContents) {
    StartTinyMap();
    struct {
        std::vector<std::pair<const char*, const char*>> keys;
        int contents;
    } cases[] = {
        {{{"solid", "1"}}, 1},
        {{{"solid", "1"}, {"hide", "1"}}, 0},
        {{{"solid", "1"}, {"bulletsonly", "1"}}, 0x200000},
        {{}, 0},
    };
    // A box clip model, so the contents have a body to sit on.
    for (auto& c : cases) {
        // The loop takes each case by reference, so the added key stays in the table for the
        // spawning loop below.
        c.keys.emplace_back("size", "16 16 16");
    }
    for (const auto& c : cases) {
        auto* ent = SpawnClass<zkStaticEntity>(c.keys);
        EXPECT_EQ(ent->GetPhysics()->GetContents(), c.contents);
    }
    // Hiding holds the contents back without losing them: this static spawns with 0, as in the
    // second case, and Show brings back the 1 that its solid key asks for.
    auto* hidden = SpawnClass<zkStaticEntity>({{"solid", "1"}, {"hide", "1"}, {"size", "16 16 16"}});
    hidden->Show();
    EXPECT_EQ(hidden->GetPhysics()->GetContents(), 1) << "solid once shown";
}

TEST_F(Statics, InlineStaticsStopTheMapOrHide) {
    StartTinyMap();
    // The same inline key has two outcomes by classname: func_static aborts the spawn with an
    // exception, while another class spawns and merely hides itself.
    EXPECT_THROW(SpawnClass<zkStaticEntity>({{"classname", "func_static"}, {"name", "wall"}, {"inline", "1"}}),
                 zkException);
    EXPECT_NE(TestHost().common.errors.back().find("Attempted to spawn inline func_static 'wall'"),
              std::string::npos);
    auto* other = SpawnClass<zkStaticEntity>({{"classname", "func_other"}, {"inline", "1"}});
    EXPECT_TRUE(other->IsHidden());
}

TEST_F(Statics, ActivationTogglesVisibilityAndTheParameters) {
    StartTinyMap();
    auto* ent = SpawnClass<zkStaticEntity>({});
    // Moves the clock off zero, so the negated time in parameter 4 can be told from an untouched
    // 0; at 500 ms it would be -0.5.
    RunUntil(500);
    Activate(ent);
    EXPECT_TRUE(ent->IsHidden());
    // Parameters 5 and 7 flip together between 1 and 0 with each activation, in step with the
    // visibility.
    EXPECT_EQ(ent->renderEntity.materialParms[5], 1.0f);
    EXPECT_EQ(ent->renderEntity.materialParms[7], 1.0f);
    EXPECT_EQ(ent->renderEntity.materialParms[4], -static_cast<float>(gameLocal.time) / 1000.0f);
    Activate(ent);
    EXPECT_FALSE(ent->IsHidden());
    EXPECT_EQ(ent->renderEntity.materialParms[5], 0.0f);
    EXPECT_EQ(ent->renderEntity.materialParms[7], 0.0f);
}

TEST_F(Statics, ASnapshotHidesTheClientsStatic) {
    StartTinyMap();
    auto* server = SpawnClass<zkStaticEntity>({});
    auto* client = SpawnClass<zkStaticEntity>({});
    // Only the server's copy is hidden, so a hidden client can have got that state from the
    // snapshot alone.
    server->Hide();
    CarrySnapshot<zkStaticEntity>(*server, *client);
    EXPECT_TRUE(client->IsHidden());
}

TEST_F(Statics, EmittersStopAndRestartByParameterEight) {
    StartTinyMap();
    RunUntil(1000);
    auto* emitter = SpawnClass<zkFuncEmitter>({});
    Activate(emitter);
    EXPECT_TRUE(emitter->IsStopped());
    // Parameter 8 doubles as state and time: 0 means running, anything else here is the stop time
    // in seconds, so a stop at 1000 ms stores 1.0.
    EXPECT_EQ(emitter->renderEntity.materialParms[8], static_cast<float>(gameLocal.time) / 1000.0f);
    Activate(emitter);
    EXPECT_FALSE(emitter->IsStopped());
    EXPECT_EQ(emitter->renderEntity.materialParms[8], 0.0f);
    auto* cycling = SpawnClass<zkFuncEmitter>({{"cycleTrigger", "1"}});
    Activate(cycling);
    Activate(cycling);
    EXPECT_FALSE(cycling->IsStopped()) << "a cycling emitter only restarts";
    auto* client = SpawnClass<zkFuncEmitter>({});
    auto* off = SpawnClass<zkFuncEmitter>({{"start_off", "1"}});
    // An emitter that starts off needs a stop time other than 0, since 0 would read as running; a
    // thousandth of a second serves even at the very start of a map.
    EXPECT_EQ(off->renderEntity.materialParms[8], 0.001f);
    CarrySnapshot<zkFuncEmitter>(*off, *client);
    EXPECT_TRUE(client->IsStopped());
    EXPECT_EQ(client->renderEntity.materialParms[8], 0.001f);
}

// The particle stop time and time offset a server sends are checked as every snapshot time is: one that is no
// number, infinite or absurd fails the read with the game error of a bad snapshot; sound ones, late in a long map
// among them, are taken and the emitter plays a frame on them.
TEST_F(Statics, AnEmittersSnapshotTimeThatIsNoUsableNumberFailsTheRead) {
    StartTinyMap();
    auto* emitter = SpawnClass<zkFuncEmitter>({});
    for (const particleTimes_t& c : PARTICLE_TIME_CASES) {
        SCOPED_TRACE(c.name);
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(*emitter, [&](zkBitMsgDelta& msg) {
                // The write order must match what the emitter reads: one bit, then the stop time,
                // then the offset. The floats go as raw 32-bit patterns, so values that are not
                // numbers or are infinite arrive unchanged.
                msg.WriteBits(1, 1);
                msg.WriteBits(FloatBits(c.stop), 32);
                msg.WriteBits(FloatBits(c.offset), 32);
            });
        });
        // A refused case is judged by its error text alone; the parameter checks below apply to
        // accepted values. The same emitter serves all cases, so it must still take a good
        // snapshot after a refused one.
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(emitter->renderEntity.materialParms[8], c.stop);
        EXPECT_EQ(emitter->renderEntity.materialParms[MATERIALPARM_TIMEOFFSET], c.offset);
        // One frame of thinking shows that the emitter does not overwrite the received stop time
        // with one of its own.
        RunUntil(gameLocal.time + 16);
        EXPECT_EQ(emitter->renderEntity.materialParms[8], c.stop) << "kept through the frame";
    }
}

TEST_F(Statics, ASmokeEmitterStartsOffUntilActivatedAndDropsItsFlagWhenThePoolIsDone) {
    StartTinyMap();
    auto* smoke = SpawnClass<zkFuncSmoke>({{"smoke", "smoke_puff"}, {"start_off", "1"}, {"neverDormant", "1"}});
    EXPECT_TRUE(smoke->IsHidden());
    // A smoke time of -1 marks smoke that is off; activation replaces it with the current game
    // time.
    EXPECT_EQ(smoke->GetSmokeTime(), -1);
    Activate(smoke);
    EXPECT_FALSE(smoke->IsHidden());
    EXPECT_EQ(smoke->GetSmokeTime(), gameLocal.time);
    EXPECT_NE(smoke->thinkFlags & THINK_PARTICLES, 0);
    Frame();
    // Losing the think flag is not the same as being stopped: the smoke time stays set, so the
    // next activation still takes the emitter as on and turns it off.
    EXPECT_EQ(smoke->thinkFlags & THINK_PARTICLES, 0) << "the pool reported the smoke finished";
    Activate(smoke);
    EXPECT_TRUE(smoke->IsHidden()) << "without cycletrigger the next activation stops it";
    EXPECT_EQ(smoke->GetSmokeTime(), -1);
}

TEST_F(Statics, ACyclingSmokeEmitterRestartsAtEveryActivationAndSmokeWithoutParticleStaysIdle) {
    StartTinyMap();
    auto* smoke = SpawnClass<zkFuncSmoke>({{"smoke", "smoke_puff"}, {"cycletrigger", "1"}, {"neverDormant", "1"}});
    EXPECT_EQ(smoke->GetSmokeTime(), gameLocal.time);
    EXPECT_NE(smoke->thinkFlags & THINK_PARTICLES, 0);
    EXPECT_EQ(smoke->GetPhysics()->GetContents(), 0);
    for (int i = 0; i < 2; i++) {
        // The clock has to advance between activations; otherwise the old smoke time would equal
        // the current one and a missing restart would go unnoticed.
        RunUntil(gameLocal.time + 200);
        Activate(smoke);
        EXPECT_FALSE(smoke->IsHidden());
        EXPECT_EQ(smoke->GetSmokeTime(), gameLocal.time) << "restarted, never stopped";
        EXPECT_NE(smoke->thinkFlags & THINK_PARTICLES, 0);
    }
    auto* bare = SpawnClass<zkFuncSmoke>({{"neverDormant", "1"}});
    EXPECT_EQ(bare->GetSmokeParticle(), nullptr);
    EXPECT_EQ(bare->thinkFlags & THINK_PARTICLES, 0) << "nothing to emit";
    // Without a particle the time stays 0, neither the -1 of stopped smoke nor the current time,
    // which is past 400 ms by now.
    EXPECT_EQ(bare->GetSmokeTime(), 0);
}

TEST_F(Statics, StateComesBackFromASave) {
    StartTinyMap();
    auto* emitter = SpawnClass<zkFuncEmitter>({{"name", "jet"}});
    auto* smoke = SpawnClass<zkFuncSmoke>({{"name", "chimney"}, {"smoke", "smoke_puff"}});
    // Three activations stop, restart and stop the emitter again, so the save holds a stopped one
    // that has also been through a restart.
    Activate(emitter);
    Activate(emitter);
    Activate(emitter);
    Frame();
    // Kept in a local because after the load the entities are found by name, and the pointers from
    // before it are no longer used.
    const int smokeTime = smoke->GetSmokeTime();
    ASSERT_EQ(LoadError(Save()), "");
    auto* jet = static_cast<zkFuncEmitter*>(gameLocal.FindEntity("jet"));
    auto* chimney = static_cast<zkFuncSmoke*>(gameLocal.FindEntity("chimney"));
    ASSERT_NE(jet, nullptr);
    ASSERT_NE(chimney, nullptr);
    EXPECT_TRUE(jet->IsStopped());
    EXPECT_EQ(chimney->GetSmokeTime(), smokeTime);
    ASSERT_NE(chimney->GetSmokeParticle(), nullptr);
    Frame();
}

// The decal materials the game looked up, in order.
std::vector<std::string> DecalMaterialsAsked(const FakeDeclManager& decls) {
    std::vector<std::string> names;
    for (const auto& lookup : decls.materialsAsked) {
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test: "decals/a" is kept, "x/decals/a" is not. Repeated names stay in the list, which
        // lets callers count decals.
        if (lookup.name.rfind("decals/", 0) == 0) {
            names.push_back(lookup.name);
        }
    }
    return names;
}

TEST_F(Statics, ASplatProjectsItsCountOfDecalsAfterTheDelayPickedFromTheSeed) {
    ScopedCVarValue decals(g_decals, 1);
    StartTinyMap();
    auto* splat = SpawnClass<zkFuncSplat>({{"splatCount", "5"},
                                           {"splatDelay", "0.5"},
                                           {"mtr_splat1", "decals/a"},
                                           {"mtr_splat2", "decals/b"},
                                           {"mtr_splat3", "decals/c"}});
    Frame();
    // Drops the lookups made by spawning and the first frame, so the list counts only what the
    // activation causes.
    this->decls.materialsAsked.clear();
    gameLocal.random = 1234;
    const int activated = gameLocal.time;
    Activate(splat);
    // The checks at 450 and 550 ms straddle the 500 ms delay, with room for game time advancing in
    // whole frames.
    RunUntil(activated + 450);
    EXPECT_TRUE(DecalMaterialsAsked(this->decls).empty()) << "not before the delay";
    RunUntil(activated + 550);
    const std::vector<std::string> first = DecalMaterialsAsked(this->decls);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 5) << "more than one of the three is picked";

    const zkEventDef* splatNow = zkEventDef::FindEvent("<Splat>");
    ASSERT_NE(splatNow, nullptr);
    std::vector<std::string> picked[2];
    for (auto& names : picked) {
        this->decls.materialsAsked.clear();
        gameLocal.random = 4321;
        // Sending the event directly skips the delay, so no frames run between seeding and picking
        // and nothing else can draw from the shared random in between.
        splat->ProcessEvent(splatNow);
        names = DecalMaterialsAsked(this->decls);
    }
    EXPECT_EQ(picked[0].size(), 5u);
    EXPECT_EQ(picked[0], picked[1]) << "the same seed picks the same materials";
}

// A GUI that counts its refreshes and whether each asked for a redraw.
class CountingGui : public QuietGui {
public:
    // The counter adds up over all calls, while the time and the redraw flag keep just the latest
    // call's values.
    void StateChanged(int time, bool redraw) override {
        refreshes++;
        lastTime = time;
        redrawn = redraw;
    }
    int refreshes = 0;
    int lastTime = 0;
    bool redrawn = false;
};

TEST_F(Statics, AGuiRunningStaticRefreshesEveryGuiItHoldsEachFrameOnceAPlayerIsThere) {
    StartTinyMap();
    auto* screen = SpawnClass<zkStaticEntity>({{"runGui", "1"}});
    auto* idle = SpawnClass<zkStaticEntity>({});
    EXPECT_TRUE(screen->RunsGui());
    EXPECT_NE(screen->thinkFlags & THINK_GENERAL, 0);
    EXPECT_FALSE(idle->RunsGui());
    CountingGui first;
    CountingGui third;
    CountingGui idleGui;
    screen->renderEntity.gui[0] = &first;
    // Slot 1 stays empty on purpose: the refresh has to step over a gap and still reach slot 2.
    screen->renderEntity.gui[2] = &third;
    idle->renderEntity.gui[0] = &idleGui;
    Frame();
    EXPECT_EQ(first.refreshes, 0) << "no local player yet";
    gameLocal.SpawnPlayer(0);
    ASSERT_NE(gameLocal.GetLocalPlayer(), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(first.refreshes, 2);
    EXPECT_EQ(third.refreshes, 2) << "every slot that holds a GUI";
    EXPECT_EQ(first.lastTime, gameLocal.time);
    EXPECT_TRUE(first.redrawn);
    EXPECT_EQ(idleGui.refreshes, 0) << "without runGui the GUIs are left alone";
    // The first slot acts as a gate: with it empty, the GUI in slot 2 stays at 2 refreshes
    // although it is still attached.
    screen->renderEntity.gui[0] = nullptr;
    Frame();
    EXPECT_EQ(third.refreshes, 2) << "nothing is refreshed without a first GUI";
    // The GUIs are locals of this test while the entities live on into TearDown, so the remaining
    // pointers are cleared before the objects go away.
    screen->renderEntity.gui[2] = nullptr;
    idle->renderEntity.gui[0] = nullptr;
}

TEST_F(Statics, TheEditorHookGetsTheStaticToolAndItsSpawnKeys) {
    StartTinyMap();
    auto* emitter = SpawnClass<zkFuncEmitter>({});
    TestHost().common.toolHooks.clear();
    emitter->OpenEditor();
    ASSERT_EQ(TestHost().common.toolHooks.size(), 1u);
    EXPECT_EQ(TestHost().common.toolHooks[0].first, 512);
    // Compares addresses: the hook must receive the emitter's own spawn keys, not a copy.
    EXPECT_EQ(TestHost().common.toolHooks[0].second, &emitter->spawnArgs);
}

TEST_F(Statics, ParticleModelsStartOutOfStepByOneDrawOfTheGameRandom) {
    StartTinyMap();
    gameLocal.random = 77;
    zkRandom expected(77);
    // A separate generator with the same seed predicts the draw. The remainder keeps the offset
    // below 32767, and one call here stands for exactly one draw by the spawn.
    const float offset = static_cast<float>(expected.RandomInt() % 32767);
    auto* sparks = SpawnClass<zkStaticEntity>({{"model", "sparks.prt"}});
    EXPECT_EQ(sparks->renderEntity.materialParms[4], offset);
    // Taken after the first spawn, so the comparison at the end proves that the upper-case model
    // draws nothing at all, not just that its offset is 0.
    const unsigned int after = gameLocal.random;
    auto* upper = SpawnClass<zkStaticEntity>({{"model", "SPARKS.PRT"}});
    EXPECT_EQ(upper->renderEntity.materialParms[4], 0.0f) << "the extension is matched with its case";
    EXPECT_EQ(gameLocal.random, after);
}

TEST_F(Statics, AStaticsActivationStateComesBackFromASave) {
    StartTinyMap();
    auto* screen = SpawnClass<zkStaticEntity>({{"name", "screen"}, {"runGui", "1"}});
    RunUntil(700);
    Activate(screen);
    // Read after the activation at about 700 ms, so the value compared after the load is well away
    // from the zero of a fresh field.
    const int activated = screen->GetSpawnTime();
    ASSERT_EQ(LoadError(Save()), "");
    auto* back = static_cast<zkStaticEntity*>(gameLocal.FindEntity("screen"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSpawnTime(), activated);
    EXPECT_TRUE(back->IsActiveToggle());
    EXPECT_TRUE(back->RunsGui());
}

}  // namespace
