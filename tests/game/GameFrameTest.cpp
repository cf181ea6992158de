// The game frame: the clock and random draws, the thinking walk, stopped
// time, the session command, the cinematic skip loop, gravity changes, the
// log statistics, the player visibility handles and the timing cvars.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/TextAxisWorld.h"

namespace {

// An entity that counts its thinks and does one thing when it thinks.
// Static physics that notes the time base the frame moves it to.
class TimeProbePhysics : public zkPhysics_Static {
public:
    // Records the time and does nothing else, so a test can see that the frame moved an entity's
    // time base even when the entity did not think.
    void UpdateTime(int endTimeMSec) override { lastTimeUpdate = endTimeMSec; }
    int lastTimeUpdate = 0;
};

// A probe spawned through its type, whose Think is replaced as a whole: the count and the chosen
// action are all that happens, so a test can tell exactly which frames reached it.
class FrameProbe : public zkEntity {
    ZK_CLASS_PROTOTYPE(FrameProbe)

public:
    // Installed after the entity's own spawn, which starts every entity on its default physics.
    void Spawn() { SetPhysics(&timePhysics); }
    // timePhysics is a member and is destroyed before the base class destructor runs, so the
    // entity has to let go of it here or it would be left pointing at a dead object.
    ~FrameProbe() override { SetPhysics(nullptr); }
    TimeProbePhysics timePhysics;
    enum class Action { NONE, LEAVE_LIST, DEACTIVATE, RELEASE_CAMERA_AT, SET_SESSION_COMMAND };
    void Think() override {
        // Counted before the action, so a think that takes the probe off the list still counts.
        thinks++;
        switch (action) {
            case Action::LEAVE_LIST:
                // Unlinks the node directly, in the middle of the walk over that very list, and
                // leaves the think flags as they are.
                activeListNode.Remove();
                break;
            case Action::DEACTIVATE:
                // Clears the last think flag through the regular call. The probe then stays linked
                // until the walk is over, unlike the case above.
                BecomeInactive(THINK_GENERAL);
                break;
            case Action::RELEASE_CAMERA_AT:
                // The clock moves in steps of 16 ms, so the test is for at or after the time. The
                // camera check keeps later thinks from releasing it again.
                if (gameLocal.time >= actionTime && gameLocal.GetCamera() != nullptr) {
                    gameLocal.SetCamera(nullptr);
                }
                break;
            case Action::SET_SESSION_COMMAND:
                if (gameLocal.time >= actionTime) {
                    gameLocal.pendingSessionCommand = "endOfLevel";
                }
                break;
            case Action::NONE:
                break;
        }
    }
    int thinks = 0;
    Action action = Action::NONE;
    int actionTime = 0;
};

ZK_CLASS_DECLARATION(zkEntity, FrameProbe)
ZK_END_CLASS

class GameFrame : public GameWorldTest {
protected:
    FrameProbe* AddProbe(FrameProbe::Action action = FrameProbe::Action::NONE, int actionTime = 0) {
        // Probes think whether or not a player sees them, and never present.
        zkDict args;
        // Set as a spawn argument, so it is in force from the spawn on.
        args.Set("neverDormant", "1");
        auto* probe = static_cast<FrameProbe*>(gameLocal.SpawnEntityType(FrameProbe::Type, &args));
        probe->BecomeInactive(THINK_PRESENT);
        probe->action = action;
        probe->actionTime = actionTime;
        // Probes that act on the cinematic keep thinking while it runs.
        probe->cinematic = action == FrameProbe::Action::RELEASE_CAMERA_AT ||
                           action == FrameProbe::Action::SET_SESSION_COMMAND;
        // The general think flag is the one left on, and DEACTIVATE clears the same flag, so such
        // a probe ends up with none.
        probe->BecomeActive(THINK_GENERAL);
        return probe;
    }
    // A running game has its cvar values; the skip limit's default is 600 seconds.
    ScopedCVarValue skipLimit{g_cinematicMaxSkipTime, 600};
    // Both values are fixture members and hold for the whole test; a test that needs a shorter
    // skip limit nests its own over the first.
    ScopedCVarValue cinematicThinking{g_cinematic, 1};

    zkPlayer* StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        return gameLocal.GetLocalPlayer();
    }

    // A player at the origin that stays where it is put. The fake collision
    // manager sweeps nothing against entity boxes, so the player flies without
    // clipping; this world has no collision model to trace against, so with
    // its weapon disabled the player makes no click trace of its own.
    zkPlayer* StartWithStillPlayer() {
        zkPlayer* player = StartWithPlayer();
        // A null player is passed on, so that the caller's assertion reports it instead of a crash
        // here.
        if (player != nullptr) {
            player->GetPhysics()->SetOrigin(zkVec3(0.0f, 0.0f, 0.0f));
            player->noclip = true;
            player->weaponEnabled = false;
        }
        return player;
    }
};

TEST_F(GameFrame, AFrameAdvancesTheClockBy16MsDrawsOnceAndThinksEveryActiveEntity) {
    StartTinyMap();
    FrameProbe* probe = AddProbe();
    for (int frame = 1; frame <= 3; frame++) {
        const unsigned int seedBefore = gameLocal.random;
        const gameFrameResult_t result = Frame();
        EXPECT_EQ(gameLocal.time, frame * USERCMD_MSEC);
        // The previous time trails by one step: after frame 3 the clock is at 48 and the previous
        // time at 32.
        EXPECT_EQ(gameLocal.previousTime, (frame - 1) * USERCMD_MSEC);
        EXPECT_EQ(gameLocal.frameNumber, frame);
        EXPECT_EQ(gameLocal.multiplayerRandomSeed, gameLocal.time);
        // One step of the generator from the seed before the frame. A second draw anywhere in the
        // frame would break the equality, as would none.
        EXPECT_EQ(gameLocal.random, seedBefore * 69069u + 1u);
        EXPECT_EQ(probe->thinks, frame);
        EXPECT_STREQ(result.sessionCommand, "");
        EXPECT_FALSE(result.syncNextFrame);
        // A visibility handle taken for the frame must be given back before it ends, or the
        // handles would run out over many frames.
        EXPECT_EQ(gameLocal.pvs.HandlesInUse(), 0);
    }
    // Three frames of 16 ms bring the clock to 48, and clearing the debug polygons for that time
    // is the last render call of the frame.
    EXPECT_EQ(renderWorld.calls.back(), "DebugClearPolygons 48");
}

TEST_F(GameFrame, StoppedTimeHoldsTheClockInSinglePlayerOnlyAndLetsOnlyThePlayerThink) {
    struct Case {
        bool multiplayer;
        int expectedTime;
        int expectedProbeThinks;
    };
    // In single player two frames leave the clock at 0 and the probe without a think. In
    // multiplayer the cvar has no effect: 2 * 16 = 32 ms and two thinks.
    for (const Case& c : {Case{false, 0, 0}, Case{true, 2 * USERCMD_MSEC, 2}}) {
        StartGame();
        StartMap("maps/tiny", c.multiplayer);
        FrameProbe* probe = AddProbe();
        ScopedCVarValue stopTime(g_stopTime, 1);
        Frame();
        Frame();
        EXPECT_EQ(gameLocal.time, c.expectedTime) << (c.multiplayer ? "multiplayer" : "single player");
        EXPECT_EQ(gameLocal.frameNumber, c.expectedTime / USERCMD_MSEC);
        EXPECT_EQ(probe->thinks, c.expectedProbeThinks);
        // The world is shut down inside the loop and zkLib brought up again, so the next pass can
        // start a fresh game. Clearing started tells the fixture that none is running.
        gameLocal.Shutdown();
        zkLib::Init();
        started = false;
    }
}

TEST_F(GameFrame, AnEntityLeavingTheActiveListWhileThinkingDoesNotStopTheWalk) {
    StartTinyMap();
    FrameProbe* first = AddProbe();
    FrameProbe* leaving = AddProbe(FrameProbe::Action::LEAVE_LIST);
    FrameProbe* deactivating = AddProbe(FrameProbe::Action::DEACTIVATE);
    // Placed behind the two that leave, so it would be missed if the walk lost its way at a
    // removed node.
    FrameProbe* last = AddProbe();
    Frame();
    EXPECT_EQ(first->thinks, 1);
    EXPECT_EQ(leaving->thinks, 1);
    EXPECT_EQ(deactivating->thinks, 1);
    EXPECT_EQ(last->thinks, 1);
    EXPECT_FALSE(leaving->IsActive());
    EXPECT_FALSE(deactivating->IsActive()) << "an entity without think flags leaves after the walk";
    // The count of entities waiting to be taken off the list must be back at zero after the walk,
    // or later frames would go on looking for them.
    EXPECT_EQ(gameLocal.pendingDeactivations, 0);
    Frame();
    EXPECT_EQ(leaving->thinks, 1);
    EXPECT_EQ(deactivating->thinks, 1);
    EXPECT_EQ(last->thinks, 2);
}

TEST_F(GameFrame, ThePendingSessionCommandEndsTheFrameCutToTheResultsBuffer) {
    StartTinyMap();
    // 2000 characters are more than the result holds, so the copy has to be cut.
    gameLocal.pendingSessionCommand = std::string(2000, 'x').c_str();
    const gameFrameResult_t result = Frame();
    // One place of the buffer is kept for the terminating zero, hence the size less one.
    EXPECT_EQ(std::string(result.sessionCommand), std::string(gameFrameResult_t::SESSION_COMMAND_SIZE - 1, 'x'));
}

TEST_F(GameFrame, ASkippedCinematicRunsFramesBackToBackUntilTheCameraIsReleased) {
    zkPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    AddProbe(FrameProbe::Action::RELEASE_CAMERA_AT, 800);
    // Any entity can serve as the camera here. This one is spawned directly, without AddProbe's
    // setup.
    zkEntity* camera = gameLocal.SpawnEntityType(FrameProbe::Type);
    gameLocal.SetCamera(camera);
    EXPECT_TRUE(gameLocal.cinematicActive);
    EXPECT_TRUE(player->IsHidden()) << "a cinematic hides the player";
    zkUserInterface* gui = nullptr;
    // The return value tells the session what to do: 0 means the game dealt with the key, 1 asks
    // for the menu, as the last check of this test shows.
    EXPECT_EQ(gameLocal.HandleEscape(&gui), 0) << "escape skips the cinematic";
    EXPECT_TRUE(gameLocal.cinematicSkipRequested);

    // It has no action, so AddProbe leaves its cinematic flag off and it does not think while the
    // cinematic runs.
    FrameProbe* bystander = AddProbe();
    // This single call covers 51 game frames, since 816 / 16 = 51.
    const gameFrameResult_t result = Frame();
    EXPECT_TRUE(result.syncNextFrame);
    // The frame at 800, in which the camera was released, still passed it over; the think counted
    // is the one at 816.
    EXPECT_EQ(bystander->thinks, 1) << "only the frame after the cinematic ended";
    EXPECT_EQ(bystander->timePhysics.lastTimeUpdate, 800) << "its physics kept up with the cinematic's time";
    EXPECT_FALSE(gameLocal.cinematicActive);
    EXPECT_FALSE(gameLocal.cinematicSkipRequested);
    EXPECT_EQ(gameLocal.time, 816) << "until the camera was released at 800 and the end time (816) was reached";
    EXPECT_FALSE(player->IsHidden());
    EXPECT_EQ(gameLocal.HandleEscape(&gui), 1) << "without a cinematic the session opens its menu";
}

TEST_F(GameFrame, ACinematicThatNeverEndsStopsSkippingAtTheLimitWithAWarning) {
    StartWithPlayer();
    ScopedCVarValue maxSkip(g_cinematicMaxSkipTime, 2);
    gameLocal.SetCamera(gameLocal.SpawnEntityType(FrameProbe::Type));
    // Without an accepted skip the call below would run one plain frame and the time checks would
    // fail for the wrong reason.
    ASSERT_TRUE(gameLocal.SkipCinematic());
    // The limit is given in seconds and starts from the current time: 0 + 2 * 1000.
    EXPECT_EQ(gameLocal.cinematicSkipLimitTime, 2000);
    const gameFrameResult_t result = Frame();
    EXPECT_FALSE(result.syncNextFrame);
    // 2000 is itself a frame time (125 * 16), and the skip goes on at exactly the limit. The next
    // frame, at 2016, is the first past it.
    EXPECT_EQ(gameLocal.time, 2000 + USERCMD_MSEC);
    // Reaching the limit ends the skipping but not the cinematic: the camera stays and the result
    // does not ask for a sync.
    EXPECT_TRUE(gameLocal.cinematicActive);
    EXPECT_EQ(TestHost().common.warnings.back(),
              "Exceeded maximum cinematic skip length.  Cinematic may be looping infinitely.");
}

TEST_F(GameFrame, ASessionCommandSetDuringASkipEndsTheSkipAndIsReturned) {
    StartWithPlayer();
    AddProbe(FrameProbe::Action::SET_SESSION_COMMAND, 320);
    gameLocal.SetCamera(gameLocal.SpawnEntityType(FrameProbe::Type));
    gameLocal.SkipCinematic();
    const gameFrameResult_t result = Frame();
    EXPECT_STREQ(result.sessionCommand, "endOfLevel");
    // 320 is the 20th frame. The skip ends in the frame that set the command, although the camera
    // was not released, and the result still asks for a sync.
    EXPECT_EQ(gameLocal.time, 320);
    EXPECT_TRUE(result.syncNextFrame);
}

TEST_F(GameFrame, GravityZeroBecomesOneDownwards) {
    StartTinyMap();
    ScopedCVarValue noGravity(g_gravity, 0);
    // The cvar is flagged as modified so that the frame takes up the new value; the last check
    // shows that the frame clears the flag.
    g_gravity.SetModified();
    Frame();
    EXPECT_EQ(gameLocal.gravity, zkVec3(0.0f, 0.0f, -1.0f));
    EXPECT_FALSE(g_gravity.IsModified());
}

TEST_F(GameFrame, LogStatisticsComeFromTheLocalPlayerInSinglePlayerOnly) {
    zkPlayer* player = StartWithPlayer();
    // The frame's think regains a still player's stamina up to the cvar's limit: room above 42.
    const ScopedCVarValue staminaLimit(pm_stamina, 100);
    // The fraction is there to show that the statistic is cut and not rounded: 42.9 is reported as
    // 42.
    player->stamina = 42.9f;
    player->health = 77;
    gameLocal.time = 10000;
    struct Case {
        // For stamps 5016 and 8016 the ages at 10016 are 5000 and 2000 ms, giving 25 + 10 = 35. An
        // age of exactly 10000 still counts in full, 50, while 10001 (stamp 15) counts nothing.
        int damageStamp;
        int hitStamp;
        int ramp;
    };
    // Each ramp runs from 0 to 50 over the 10 s after its stamp (the frame's time is 10016).
    for (const Case& c : {Case{5016, 8016, 25 + 10}, Case{0, 10016, 0}, Case{15, 15, 0}, Case{10016, 16, 50}}) {
        player->lastDmgTime = c.damageStamp;
        player->lastHitTime = c.hitStamp;
        // The frame moves the clock on by 16 ms, so it is set back for each case to keep the
        // stamps' ages as computed.
        gameLocal.time = 10000;
        const gameFrameResult_t result = Frame();
        EXPECT_EQ(result.logStats[0], 77);
        EXPECT_EQ(result.logStats[1], 0);
        EXPECT_EQ(result.logStats[2], 42);
        EXPECT_EQ(result.logStats[3], c.ramp) << c.damageStamp << " " << c.hitStamp;
    }
    gameFrameResult_t result;

    // Set directly on the running game: the player and its health are still there, so the zeros
    // come from the mode alone.
    gameLocal.isMultiplayer = true;
    result = Frame();
    for (int stat : result.logStats) {
        EXPECT_EQ(stat, 0);
    }
}

TEST_F(GameFrame, TheDeveloperSeesTheCountOfUsedEntitySlotsOrAWarningAboveTheLimit) {
    StartTinyMap();
    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue showCount(g_showEntityCount, 1);
    Frame();
    EXPECT_EQ(Output().find("entity slots used"), std::string::npos) << "nothing without a local player";
    gameLocal.SpawnPlayer(0);
    Frame();
    EXPECT_NE(Output().find("7 entity slots used\n"), std::string::npos) << "five map entities, the world, the player";
    // The count of 7 is above the limit of 6, so a warning takes the place of the plain line.
    ScopedCVarValue limit(g_maxEntitiesWarning, 6);
    Frame();
    EXPECT_EQ(TestHost().common.warnings.back(), "7 entity slots used!  g_maxEntitiesWarning=6\n");
}

// An entity's box takes the colour of what it holds: a body cyan, a trigger orange, a solid green, and
// anything else (a monster clip) grey; a body that is also a trigger stays cyan.
TEST_F(GameFrame, TheDevelopersEntityBoxesAreColouredByTheirContents) {
    ASSERT_NE(StartWithStillPlayer(), nullptr);
    // The cases with two bits fix the order of the tests: body comes before trigger, and trigger
    // before solid.
    struct contentsCase_t {
        int contents;
        const char* colour;
    };
    const contentsCase_t cases[] = {
        {CONTENTS_BODY, "0 1 1 1"},
        {CONTENTS_TRIGGER, "1 0.5 0 1"},
        {CONTENTS_SOLID, "0 1 0 1"},
        {CONTENTS_MONSTERCLIP, "0.5 0.5 0.5 1"},
        {CONTENTS_BODY | CONTENTS_TRIGGER, "0 1 1 1"},
        {CONTENTS_TRIGGER | CONTENTS_SOLID, "1 0.5 0 1"},
    };
    std::vector<std::string> expected;
    float x = 100.0f;
    for (const contentsCase_t& c : cases) {
        zkDict args;
        args.Set("classname", "light");
        // The contents differ from case to case, so they also make the names unique.
        args.Set("name", FormatTemp("box%d", c.contents));
        args.Set("origin", FormatTemp("%g 0 0", x));
        zkEntity* ent = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        // The box is given with no contents; the case's own are set on the physics afterwards.
        GiveBox(ent, zkBounds(zkVec3(-8.0f, -8.0f, -8.0f), zkVec3(8.0f, 8.0f, 8.0f)), 0);
        ent->GetPhysics()->SetContents(c.contents);
        // The linked bounds reach one unit beyond the box of 8, so the first box, at x = 100, is
        // drawn from 91 to 109.
        expected.push_back(std::string("bounds ") + c.colour + FormatTemp(" %g -9 -9 %g 9 9", x - 9.0f, x + 9.0f));
        // Steps of 40 keep the drawn boxes, 18 wide, apart from one another.
        x += 40.0f;
    }

    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue entityInfo(g_showEntityInfo, 1);
    Frame();
    const std::vector<std::string>& drawn = renderWorld.drawn;
    for (const std::string& box : expected) {
        // Looks for the box among all that was drawn, because labels and other boxes share the
        // list.
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), box), drawn.end()) << box;
    }
}

// A light with a box of +-8 and no contents, aiming at the named target when one is given; null when it
// does not spawn. Outside a map's spawning an entity finds its targets as it spawns, so targets go first.
zkEntity* SpawnBoxedLight(const char* name, const char* origin, const char* target = nullptr) {
    zkDict args;
    args.Set("classname", "light");
    args.Set("name", name);
    args.Set("origin", origin);
    if (target != nullptr) {
        args.Set("target", target);
    }
    zkEntity* ent = nullptr;
    // Both a refused spawn and a spawn that yields no entity end as null, so callers need one
    // check.
    if (!gameLocal.SpawnEntityDef(args, &ent) || ent == nullptr) {
        return nullptr;
    }
    GiveBox(ent, zkBounds(zkVec3(-8.0f, -8.0f, -8.0f), zkVec3(8.0f, 8.0f, 8.0f)), 0);
    return ent;
}

TEST_F(GameFrame, TheDeveloperSeesEntitiesNearThePlayerAndTheirTargets) {
    ASSERT_NE(StartWithStillPlayer(), nullptr);
    zkEntity* const bulb = SpawnBoxedLight("bulb", "200 0 0");
    ASSERT_NE(bulb, nullptr);
    zkEntity* const source = SpawnBoxedLight("switch", "100 0 0", "bulb");
    ASSERT_NE(source, nullptr);
    // The bulb keeps contents of 0, so the two boxes must come out in different colours.
    source->GetPhysics()->SetContents(1);

    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue entityInfo(g_showEntityInfo, 1);
    Frame();
    const std::vector<std::string>& drawn = renderWorld.drawn;
    // Matches whole lines. The list is held by reference, so the same helper also sees what is
    // drawn after the list is cleared.
    auto has = [&drawn](const std::string& line) { return std::find(drawn.begin(), drawn.end(), line) != drawn.end(); };
    EXPECT_TRUE(has("bounds 0 1 0 1 91 -9 -9 109 9 9")) << "solid: green (linked bounds, one unit wider)";
    EXPECT_TRUE(has("bounds 0.5 0.5 0.5 1 191 -9 -9 209 9 9")) << "no contents: grey";
    EXPECT_TRUE(has("text switch at 100 0 0"));
    EXPECT_TRUE(has("text #" + std::to_string(source->entityNumber) + " at 100 0 5")) << "5 units up the view";
    // The bulb's box was drawn at the same distance of 200, so boxes reach farther than labels do.
    EXPECT_FALSE(has("text bulb at 200 0 0")) << "labels only within 128 units";

    renderWorld.drawn.clear();
    // The first value is still in scope, so the entity boxes are switched off by nesting a 0 over
    // it. What follows then comes from the targets cvar.
    ScopedCVarValue noEntityInfo(g_showEntityInfo, 0);
    ScopedCVarValue targets(g_showTargets, 1);
    Frame();
    // The switch and its target span x = 91 .. 209; seen from the player that box begins 91 units away.
    const double f = (512.0 - 91.0) / 512.0;
    char arrow[128];
    // The colour fades linearly to nothing at 512 units, alpha included: f = 421 / 512, about
    // 0.822, makes a dimmed yellow arrow from the switch to the bulb.
    std::snprintf(arrow, sizeof(arrow), "arrow %g %g 0 %g 100 0 0 to 200 0 0", f, f, f);
    EXPECT_TRUE(has(arrow)) << arrow;
    char mark[128];
    std::snprintf(mark, sizeof(mark), "bounds 0 %g 0 %g 196 -4 -4 204 4 4", f, f);
    EXPECT_TRUE(has(mark)) << "a green mark at the target";
    char orange[128];
    // The box around the entity that has the target is orange, with green at half of red, and is
    // faded by the same factor.
    std::snprintf(orange, sizeof(orange), "bounds %g %g 0 %g 91 -9 -9 109 9 9", f, 0.5 * f, f);
    EXPECT_TRUE(has(orange)) << orange;
}

// The targets drawn are those the entity holds: one removed and spawned again under its name is not its target.
TEST_F(GameFrame, TheDeveloperSeesTheTargetsAnEntityHoldsNotThoseItsKeysNameNow) {
    ASSERT_NE(StartWithStillPlayer(), nullptr);
    zkEntity* const bulb = SpawnBoxedLight("bulb", "200 0 0");
    ASSERT_NE(bulb, nullptr);
    ASSERT_NE(SpawnBoxedLight("switch", "100 0 0", "bulb"), nullptr);
    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue targets(g_showTargets, 1);
    Frame();
    const std::vector<std::string>& drawn = renderWorld.drawn;
    // Counts the arrows by where they end and ignores their colour, which changes with the
    // distance.
    const auto arrowTo = [&drawn](const char* end) {
        return std::count_if(drawn.begin(), drawn.end(), [end](const std::string& line) {
            return line.rfind("arrow ", 0) == 0 && line.find(end) != std::string::npos;
        });
    };
    ASSERT_EQ(arrowTo("to 200 0 0"), 1) << "the target the switch found when it spawned";

    // The new bulb stands at 250 instead of 200, so the arrow's end tells which of the two
    // entities was followed.
    delete bulb;
    ASSERT_NE(SpawnBoxedLight("bulb", "250 0 0"), nullptr);
    // Without this the arrow of the first frame would still be in the list and the last check
    // would fail.
    renderWorld.drawn.clear();
    Frame();
    EXPECT_EQ(arrowTo("to 250 0 0"), 0) << "a later entity of the same name is not the switch's target";
    EXPECT_EQ(arrowTo("to 200 0 0"), 0) << "nor is the one that went";
}

TEST_F(GameFrame, TheDevelopersLabelsFaceThePlayersViewAndStackAlongItsUpAxis) {
    zkPlayer* player = StartWithStillPlayer();
    ASSERT_NE(player, nullptr);
    zkDict args;
    args.Set("classname", "light");
    args.Set("name", "switch");
    args.Set("origin", "100 0 0");
    zkEntity* source = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &source));
    GiveBox(source, zkBounds(zkVec3(-8.0f, -8.0f, -8.0f), zkVec3(8.0f, 8.0f, 8.0f)), 0);
    // Looking left and rolled onto its side: the view's up axis is no longer the world's.
    player->viewAngles = zkAngles(0.0f, 90.0f, 90.0f);
    const zkMat3 view = player->viewAngles.ToMat3();
    const zkVec3 label = zkVec3(100.0f, 0.0f, 0.0f) + view[2] * 5.0f;
    // The view's up axis is at right angles to the world's, so the two label positions are about 7
    // units apart. This makes sure that the comparison below can tell them apart.
    ASSERT_GT((label - zkVec3(100.0f, 0.0f, 5.0f)).Length(), 1.0f);

    ScopedCVarValue developing(developer, 1);
    zkRenderWorld* const world = gameRenderWorld;
    for (zkCVar* shown : {&g_showEntityInfo, &g_showTargets}) {
        ScopedCVarValue on(*shown, 1);
        TextAxisWorld<FakeRenderWorld> texts;
        // The recording world lives for one pass of the loop. The global is put back right after
        // the drawing, before any assertion can leave the test and destroy the recorder.
        gameRenderWorld = &texts;
        // Called directly, so that no player think comes between setting the view angles and
        // drawing the labels.
        gameLocal.RunDebugInfo();
        gameRenderWorld = world;
        // With no label drawn the loop over the axes would pass without checking anything.
        ASSERT_FALSE(texts.axes.empty()) << shown->GetName();
        for (const zkMat3& axis : texts.axes) {
            EXPECT_TRUE(axis == view) << shown->GetName();
        }
        // The trailing word keeps the number whole: a label for 5 does not match one for 50.
        const std::string number = "text #" + std::to_string(source->entityNumber) + " at";
        const auto labelLine = std::find_if(texts.drawn.begin(), texts.drawn.end(),
                                            [&](const std::string& line) { return line.rfind(number, 0) == 0; });
        ASSERT_NE(labelLine, texts.drawn.end()) << shown->GetName();
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        // Reading starts behind the prefix, and all three coordinates must be found before they
        // are compared.
        ASSERT_EQ(std::sscanf(labelLine->c_str() + number.size(), "%f %f %f", &x, &y, &z), 3);
        EXPECT_TRUE(zkVec3(x, y, z).Compare(label, 1e-3f)) << *labelLine << " for " << shown->GetName();
    }
}

TEST_F(GameFrame, TheThinkingWalkReadsNoClockUnlessATimingCvarAsks) {
    StartTinyMap();
    AddProbe();
    // Every clock read advances the test counter by this step, so a counter still at 0 means that
    // the frame read no clock.
    TestHost().sys.counterStep = 1.0;
    Frame();
    EXPECT_EQ(TestHost().sys.counter, 0.0) << "no clock read";
    ScopedCVarValue timeEntities(g_timeEntities, 1000);
    Frame();
    EXPECT_GT(TestHost().sys.counter, 0.0);
}

}  // namespace
