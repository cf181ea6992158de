// The session's screen: which layers a frame draws in each state, the
// wipe, the re-entry guard and the loading bar.

#include "engine/session/SessionCVars.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

// Checks what the session puts on the screen by drawing frames against recording doubles and
// reading back pictures, draw counters and GUI state. Draw runs one frame and reduces it to three
// flags, which the layer tests compare; the wipe test looks for the fade picture instead. Time
// moves only when a test moves the fake clock, in tics for wipes and in milliseconds for the
// loading bar, so the expected values can be worked out by hand.
class SessionScreen : public SessionTest {
protected:
    void TearDown() override {
        // The variable outlives a single test, and TearDown also runs after a failed ASSERT, so a
        // skipped game view cannot leak into the next test.
        com_skipGameDraw.SetBool(false);
        SessionTest::TearDown();
    }
    // A picture over the whole virtual screen in opaque black.
    bool DrewBlack() const {
        for (const recordedPic_t& pic : render.pics) {
            if (pic.x == 0.0f && pic.y == 0.0f && pic.w == 640.0f && pic.h == 480.0f && pic.colour[0] == 0.0f &&
                pic.colour[3] == 1.0f) {
                return true;
            }
        }
        return false;
    }
    struct Drawn {
        bool black;
        bool game;
        bool console;
    };
    // The draw counters add up over the whole test, so a layer counts as drawn only if its counter
    // rose during this one frame. The flags are returned in the member order of Drawn: black,
    // game, console.
    Drawn Draw() {
        const int gameDraws = stubGame.draws;
        const int consoleDraws = fakeConsole.draws;
        subject->UpdateScreen(false);
        return {DrewBlack(), stubGame.draws > gameDraws, fakeConsole.draws > consoleDraws};
    }
    // The fade picture of the last frame, or null.
    const recordedPic_t* FadePicture() const {
        for (const recordedPic_t& pic : render.pics) {
            // A null fadeMaterial means there is no wipe; without the second condition, a picture
            // recorded without a material would match it.
            if (pic.material == subject->fadeMaterial && pic.material != nullptr) {
                return &pic;
            }
        }
        return nullptr;
    }
};

TEST_F(SessionScreen, EachStateDrawsItsLayers) {
    Start();
    struct Case {
        const char* name;
        std::function<void()> enter;
        Drawn expected;
    } cases[] = {
        {"nothing running: the splash screen without the console", [] {}, {true, false, false}},
        {"test GUI: black under it", [this] { subject->testGui = subject->introGui; }, {true, false, true}},
        {"main menu: black under it", [this] { subject->SetGUI(subject->mainMenuGui, nullptr); }, {true, false, true}},
        {"a plain menu over the frame", [this] { subject->SetGUI(subject->messageBoxGui, nullptr); },
         {false, false, true}},
        {"a menu the game draws under, with no map", [this] {
             subject->SetGUI(subject->messageBoxGui, nullptr);
             subject->messageBoxGui->SetStateInt("gameDraw", 1);
         },
         {true, false, true}},
        {"a map loading: only the loading screen", [this] {
             subject->mapLoading = true;
             subject->loadingGui = subject->messageBoxGui;
         },
         {false, false, true}},
    };
    for (const Case& c : cases) {
        // The cases share one session, and messageBoxGui keeps its gameDraw state between them, so
        // what an earlier case set is undone before the next one enters its state.
        subject->testGui = nullptr;
        subject->mapLoading = false;
        subject->SetGUI(nullptr, nullptr);
        subject->messageBoxGui->SetStateInt("gameDraw", 0);
        c.enter();
        const Drawn drawn = Draw();
        EXPECT_EQ(drawn.black, c.expected.black) << c.name;
        EXPECT_EQ(drawn.game, c.expected.game) << c.name;
        EXPECT_EQ(drawn.console, c.expected.console) << c.name;
    }
    subject->mapLoading = false;
}

TEST_F(SessionScreen, ARunningGameDrawsItsViewUnderGameDrawMenus) {
    StartOnMap("testmap");
    Drawn drawn = Draw();
    EXPECT_TRUE(drawn.game);
    EXPECT_FALSE(drawn.black);

    subject->SetGUI(subject->messageBoxGui, nullptr);
    subject->messageBoxGui->SetStateInt("gameDraw", 1);
    drawn = Draw();
    EXPECT_TRUE(drawn.game);
    EXPECT_FALSE(drawn.black);

    stubGame.drawsView = false;
    // The black picture depends on the result of the game's draw, not merely on a game running;
    // the next check shows the same with the menu closed.
    EXPECT_TRUE(Draw().black) << "a game that did not draw leaves black under the menu";
    subject->SetGUI(nullptr, nullptr);
    EXPECT_TRUE(Draw().black);

    // The game would draw again from here, so the black expected below can only come from the skip
    // variable.
    stubGame.drawsView = true;
    com_skipGameDraw.SetBool(true);
    drawn = Draw();
    EXPECT_FALSE(drawn.game);
    EXPECT_TRUE(drawn.black);
}

TEST_F(SessionScreen, AHeldWipeStaysAndGrowsPastItsEnd) {
    Start();
    clock.tic = 10;
    subject->StartWipe(sessionGui::WIPE_FADE, true);
    ASSERT_NE(subject->fadeMaterial, nullptr);
    EXPECT_EQ(subject->fadeStartTic, 10);
    // The wipe runs for 62 tics, from 10 to 72. Tic 41 is 31 tics in, giving alpha 31 / 62 = 0.5,
    // and tic 134 is 124 tics in, giving 2.0: a held wipe is not clamped at 1.
    EXPECT_EQ(subject->fadeEndTic, 72);
    clock.tic = 41;
    Draw();
    ASSERT_NE(FadePicture(), nullptr);
    EXPECT_FLOAT_EQ(FadePicture()->colour[3], 0.5f);
    clock.tic = 134;
    Draw();
    ASSERT_NE(FadePicture(), nullptr);
    EXPECT_FLOAT_EQ(FadePicture()->colour[3], 2.0f);

    subject->StartWipe(sessionGui::WIPE_FADE_BLEND, false);
    clock.tic += 100;
    Draw();
    EXPECT_EQ(FadePicture(), nullptr) << "an unheld wipe ends at its end tic";
}

TEST_F(SessionScreen, AMissingWipeMaterialWarnsAndFadesNothing) {
    Start();
    subject->StartWipe("gfx/wipes/none", true);
    EXPECT_EQ(subject->fadeMaterial, nullptr);
    // A start after the end leaves an empty range, the mark that no fade is running.
    EXPECT_GT(subject->fadeStartTic, subject->fadeEndTic);
    // This has to be an ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(testCommon.warnings.empty());
    EXPECT_NE(testCommon.warnings.back().find("could not find wipe material 'gfx/wipes/none'"), std::string::npos);
}

TEST_F(SessionScreen, ADrawThatAsksForAnotherDrawsOnce) {
    StartOnMap("testmap");
    const int before = render.frames;
    // The game prints while it draws, and a print redraws the screen.
    struct RedrawingGame : StubGame {
        bool Draw(int) override {
            // Goes through the global session pointer, which is why the test points it at its
            // subject; the nested call must return without beginning a second frame.
            session->UpdateScreen(true);
            return true;
        }
    };
    zkSession* savedSession = session;
    session = subject.get();
    RedrawingGame redrawing;
    redrawing.log = &log;
    game = &redrawing;
    subject->UpdateScreen(false);
    // The double lives on this stack frame, so the global must stop pointing at it before the test
    // returns.
    game = &stubGame;
    session = savedSession;
    EXPECT_EQ(render.frames - before, 1);
    EXPECT_FALSE(subject->drawingScreen);
}

TEST_F(SessionScreen, TheLoadingBarEasesTowardsTheBytesRead) {
    Start();
    subject->mapLoading = true;
    subject->loadingGui = subject->messageBoxGui;
    subject->loadingGui->SetStateFloat("map_loading", 0.0f);
    subject->expectedLoadBytes = 1000;
    // 500 of 1000 expected bytes puts the target at 0.5. The first refresh covers 0.32 of that
    // distance: 0.5 * 0.32 = 0.16.
    TestHost().fileSystem.AddToReadCount(500);

    subject->UpdateLoadingProgress();
    EXPECT_NEAR(subject->loadingGui->GetStateFloat("map_loading"), 0.16f, 1e-4f) << "first refresh: 0.32 of the way";
    clock.eventMs += 10;
    subject->UpdateLoadingProgress();
    EXPECT_NEAR(subject->loadingGui->GetStateFloat("map_loading"), 0.16f, 1e-4f) << "at most one refresh per 16 ms";
    // With the 10 ms above, 50 ms have passed since the last refresh, enough to cover the whole
    // remaining distance.
    clock.eventMs += 40;
    subject->UpdateLoadingProgress();
    EXPECT_NEAR(subject->loadingGui->GetStateFloat("map_loading"), 0.5f, 1e-4f) << "50 ms: all the way";

    TestHost().fileSystem.AddToReadCount(1);
    clock.eventMs += 16;
    subject->UpdateLoadingProgress();
    // The target is now 501 / 1000. Easing by 0.32 would stop at 0.50032, so reaching 0.501 shows
    // the snap.
    EXPECT_FLOAT_EQ(subject->loadingGui->GetStateFloat("map_loading"), 0.501f) << "a small rest snaps to the target";
    subject->mapLoading = false;
}

// A loader that prints every millisecond of a second's work, on a screen
// whose every redraw takes 60 ms: each print asks for a refresh, and the
// screen must not take over the load.
TEST_F(SessionScreen, ASlowLoadingScreenRedrawsAtMostAsOftenAsItsOwnCostAllows) {
    Start();
    subject->mapLoading = true;
    subject->loadingGui = subject->messageBoxGui;
    constexpr int REDRAW_MS = 60;
    constexpr int WORK_MS = 1000;
    // Beginning a frame costs 60 ms of fake time, so the time spent is the loader's 1000 ms plus
    // the cost of the redraws.
    render.onBeginFrame = [this] { clock.eventMs += REDRAW_MS; };
    const int framesBefore = render.frames;
    const int started = clock.eventMs;
    for (int worked = 0; worked < WORK_MS; worked++) {
        clock.eventMs += 1;
        subject->UpdateLoadingProgress();
    }
    // The hook captures this test and would keep moving its clock on later frames.
    render.onBeginFrame = nullptr;
    const int redraws = render.frames - framesBefore;
    const int spent = clock.eventMs - started;
    // Integer division makes the lower bound 1000 / 120 = 8 redraws.
    EXPECT_GE(redraws, WORK_MS / (2 * REDRAW_MS)) << "the screen still moves during the load";
    // The upper bound is 1060 ms of drawing: 17 redraws take 1020 ms and pass, 18 take 1080 ms and
    // fail.
    EXPECT_LE(redraws * REDRAW_MS, WORK_MS + REDRAW_MS) << redraws << " redraws in " << spent << " ms";
    EXPECT_LE(spent, 2 * WORK_MS + REDRAW_MS) << "the redraws at most double the load";
    subject->mapLoading = false;
}

TEST_F(SessionScreen, CountedProgressStepsWithoutPassingTheBytes) {
    Start();
    subject->mapLoading = true;
    subject->loadingGui = subject->messageBoxGui;
    subject->loadingGui->SetStateFloat("map_loading", 0.2f);
    subject->BeginLoadingProgress(4);
    ASSERT_TRUE(subject->progressActive);
    // Counting starts from what the bar already shows, and the steps share the rest up to 1.
    EXPECT_FLOAT_EQ(subject->progressBase, 0.2f);
    for (int step = 1; step <= 2; step++) {
        // 100 ms is well beyond the 16 ms refresh limit, so neither step is held back from the
        // bar.
        clock.eventMs += 100;
        subject->AddLoadingProgress(1);
    }
    // Two of four steps fill half of the remaining 0.8: 0.2 + 0.8 * 2 / 4 = 0.6.
    EXPECT_FLOAT_EQ(subject->loadingGui->GetStateFloat("map_loading"), 0.6f);
    clock.eventMs += 100;
    // Finishing fills the bar even though only two of the four announced steps were counted.
    subject->FinishLoadingProgress();
    EXPECT_FLOAT_EQ(subject->loadingGui->GetStateFloat("map_loading"), 1.0f);
    EXPECT_FALSE(subject->progressActive);
    subject->mapLoading = false;
    subject->BeginLoadingProgress(4);
    EXPECT_FALSE(subject->progressActive) << "progress counts only while a map loads";
}

}  // namespace
