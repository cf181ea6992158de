// The session's frame: how many tics run, what the game's session commands
// do, input routing, sound-world choice, subtitles, and the GUIs the session
// holds across level loads.

#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "engine/session/SessionCVars.h"
#include "framework/standins/GameSoundWorldStandin.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

// Tests that drive the session one frame at a time and compare how many game frames the stub ran
// with how many tics the clock was given. Tests that need a running game load a map first; the
// others stop after Start.
class SessionFrame : public SessionTest {
protected:
    // The tic cvars are globals that outlive the fixture. They go back to no fixed count and a
    // minimum of one here, so a test that stops early at a failed ASSERT can't change the tic
    // counts of the next one.
    void TearDown() override {
        com_fixedTic.SetInteger(0);
        com_minTics.SetInteger(1);
        SessionTest::TearDown();
    }
    // Game frames one session frame ran after `tics` new tics arrived.
    int FrameAfter(int tics) {
        // The clock has to move before Frame runs, because the session works out the due tics from
        // it. Five tics, for instance, are 80 ms at 16 ms each.
        Advance(tics);
        // The stub's counter keeps running over the whole test, so the difference counts the
        // frames of this call alone.
        const int before = stubGame.frames;
        subject->Frame();
        return stubGame.frames - before;
    }
    // A press has value2 set to 1. A test that needs the release builds the same event and clears
    // value2; the braces zero the remaining fields.
    zkSysEvent KeyPress(int key) {
        zkSysEvent event{};
        event.type = SE_KEY;
        event.value = key;
        event.value2 = 1;
        return event;
    }
};

// Hitch time is taken off in whole 16 ms tics: 40 ms gives two, so 5 due become 3, while 15 ms
// gives none and all 5 run. A stall of 25 due tics is cut to 10 and the rest are lost. A fixed
// count overrides what is due, so 1 new tic still runs 3 game frames.
TEST_F(SessionFrame, TicsRunAreCappedSkippedForHitchesAndFixed) {
    struct Case {
        const char* name;
        int due;
        int hitchMs;
        int fixedTic;
        int expected;
    } cases[] = {
        {"one new tic", 1, 0, 0, 1},
        {"a stall drops all but ten", 25, 0, 0, 10},
        {"a 40 ms hitch skips two", 5, 40, 0, 3},
        {"a 15 ms hitch skips none", 5, 15, 0, 5},
        {"a fixed tic count re-runs tics", 1, 0, 3, 3},
    };
    StartOnMap("testmap");
    for (const Case& c : cases) {
        com_fixedTic.SetInteger(c.fixedTic);
        // The hitch must be announced before the frame it applies to. That frame uses it up, so
        // pendingHitchMs is back at zero afterwards even when less than a whole tic was reported.
        subject->AddTimeHitch(c.hitchMs);
        EXPECT_EQ(FrameAfter(c.due), c.expected) << c.name;
        EXPECT_EQ(subject->pendingHitchMs, 0) << c.name;
        // The rows share one session. Turning the fixed count off and running one ordinary tic
        // settles the tic bookkeeping, so the next row counts its own tics and not leftovers from
        // this one.
        com_fixedTic.SetInteger(0);
        FrameAfter(1);
    }
}

TEST_F(SessionFrame, MinTicsWaitsForThatManyTicsSinceTheLastRun) {
    StartOnMap("testmap");
    com_minTics.SetInteger(4);
    const int waitsBefore = clock.waits;
    // One tic has arrived and four are wanted, so the frame waits on the platform three times and
    // then runs all four together.
    EXPECT_EQ(FrameAfter(1), 4);
    EXPECT_EQ(clock.waits - waitsBefore, 3);
    // The cvar is bounded: a huge value cannot hold the frame for ever.
    com_minTics.SetInteger(1000000);
    EXPECT_EQ(com_minTics.GetInteger(), 10);
}

TEST_F(SessionFrame, ASyncRequestEndsTheFrameAndTheNextRunsOneTic) {
    StartOnMap("testmap");
    // The second game frame from now asks for the sync, so two of the five due tics run. The next
    // frame runs a single tic although more are due, and the backlog is then dropped: the last
    // frame runs just its own three.
    stubGame.syncFrames = {stubGame.frames + 2};
    EXPECT_EQ(FrameAfter(5), 2);
    EXPECT_EQ(FrameAfter(5), 1);
    EXPECT_EQ(FrameAfter(3), 3);
}

TEST_F(SessionFrame, AMenuHoldsTheGameAndNothingIsCaughtUpAfterIt) {
    StartOnMap("testmap");
    subject->StartMenu(false);
    // 625 tics are ten seconds of clock time spent in the menu. If they stayed due, the frame
    // after ExitMenu would run up to the cap of ten instead of the one new tic.
    EXPECT_EQ(FrameAfter(625), 0);
    subject->ExitMenu();
    EXPECT_EQ(FrameAfter(1), 1);
}

TEST_F(SessionFrame, TheTicLogKeepsCommandsAndHashesUntilFull) {
    StartOnMap("testmap");
    FrameAfter(2);
    ASSERT_EQ(subject->logIndex, 2);
    // The stub's hash matches its frame number, so the last entry written must equal the current
    // frame count.
    EXPECT_EQ(subject->ticLog[1].consistencyHash, stubGame.frames);
    EXPECT_EQ(subject->ticLog[1].command.forwardmove, stubGame.lastCommand.forwardmove);

    // One slot is left for three tics. All three still run, but only the first is logged and the
    // index stops at the size. If the stub's frames were 7, 8 and 9, the slot would hold 7, which
    // is 9 - 2.
    subject->logIndex = zkSessionLocal::TIC_LOG_SIZE - 1;
    EXPECT_EQ(FrameAfter(3), 3);
    EXPECT_EQ(subject->logIndex, zkSessionLocal::TIC_LOG_SIZE);
    EXPECT_EQ(subject->ticLog[zkSessionLocal::TIC_LOG_SIZE - 1].consistencyHash, stubGame.frames - 2);
}

TEST_F(SessionFrame, TheGameAskingForTheNextMapChangesAndAutosaves) {
    StartOnMap("testmap");
    // The persistent data is set before the request because the session collects it from the old
    // map on the way out and hands it to the new one as clientPersistentInfo.
    stubGame.persistent[0].Set("health", "100");
    stubGame.commands = {"map next"};
    FrameAfter(1);
    EXPECT_TRUE(Logged("game InitFromMap maps/next"));
    EXPECT_STREQ(subject->GetCurrentMapName(), "maps/next");
    EXPECT_EQ(subject->spawnInfo.serverInfo.FindKey("devmap"), nullptr);
    EXPECT_STREQ(subject->spawnInfo.clientPersistentInfo[0].GetString("health"), "100");
    // The file name is the save's title with the caret, colon and space each turned into an
    // underscore: "^3AutoSave:^0 next" becomes "_3AutoSave__0_next". The description file keeps
    // the title unchanged on its first line, followed by the map and its picture.
    const std::string description = TestHost().fileSystem.Contents("savegames/_3AutoSave__0_next.txt");
    EXPECT_EQ(description, "\"^3AutoSave:^0 next\"\r\n\"next\"\r\n\"guis/assets/autosave/next\"\r\n");
    EXPECT_TRUE(TestHost().fileSystem.HasFile("savegames/_3AutoSave__0_next.save"));
    EXPECT_TRUE(render.captures.empty()) << "an autosave takes no picture";
    EXPECT_EQ(subject->saveNoticeUntil, 0) << "nor shows the save notice";
    EXPECT_TRUE(subject->gameRunning);
}

TEST_F(SessionFrame, ADevmapRequestKeepsDeveloperModeAndWritesNoAutosave) {
    StartOnMap("testmap");
    // Same setup as for a plain map request, so the command word is what makes the difference.
    // Neither the description nor the save itself may appear under savegames/.
    stubGame.persistent[0].Set("health", "100");
    stubGame.commands = {"devmap other"};
    FrameAfter(1);
    EXPECT_TRUE(Logged("game InitFromMap maps/other"));
    EXPECT_FALSE(SavedAnything());
}

TEST_F(SessionFrame, DeathEndsTheMapAndOpensTheRestartMenu) {
    StartOnMap("testmap");
    // The request comes out of the first game frame although three tics are due. Afterwards the
    // game has let go of its world and the restart menu is up, so later tics run nothing.
    stubGame.commands = {"died"};
    FrameAfter(3);
    EXPECT_FALSE(subject->gameRunning);
    EXPECT_EQ(subject->activeMenu, subject->restartGui);
    EXPECT_EQ(stubGame.world, nullptr);
    EXPECT_EQ(FrameAfter(3), 0);
}

TEST_F(SessionFrame, ACommandDemoEndingDuringCaptureStopsWithoutFreeingTheWorlds) {
    StartOnMap("testmap");
    // An empty demo file hits its end at the first command read, which makes the demo finish while
    // the capturing frame is still under way.
    AddFile("demos/short.cdemo", "");
    subject->commandDemoFile = TestHost().fileSystem.OpenFileRead("demos/short.cdemo", true, nullptr);
    ASSERT_NE(subject->commandDemoFile, nullptr);
    subject->capturingFrames = true;
    cvarSystem->SetInteger("com_aviDemoTics", 2);
    FrameAfter(3);
    EXPECT_TRUE(PrintedText("Command demo completed at logIndex"));
    EXPECT_FALSE(subject->capturingFrames);
    EXPECT_FALSE(subject->gameRunning);
    // The renderer still lists one world and the session still points at it. The map command below
    // relies on that, since it loads into the same world.
    ASSERT_EQ(render.worlds.size(), 1u);
    EXPECT_EQ(subject->gameRenderWorld, render.worlds.front());
    // The session still works: the next map loads into the same world and runs.
    Run("map testmap");
    EXPECT_TRUE(subject->gameRunning);
    EXPECT_EQ(FrameAfter(2), 2);
}

TEST_F(SessionFrame, EscapeGoesToTheGameOrOpensTheMainMenu) {
    Start();
    zkUserInterface* gameMenu = subject->takeNotesGui;
    struct Case {
        const char* name;
        bool withGame;
        // What the stub answers to Escape: 0 means the game dealt with it and no menu opens, 1
        // leaves it to the session's main menu, and 2 opens the GUI the game supplied. Without a
        // game module the answer isn't used.
        int answer;
        zkUserInterface* expected;
    } cases[] = {
        {"no game module", false, 0, subject->mainMenuGui},
        {"the game handled it", true, 0, nullptr},
        {"the game names its menu", true, 2, gameMenu},
        {"the game leaves it", true, 1, subject->mainMenuGui},
    };
    for (const Case& c : cases) {
        // Closing the menu first keeps the menu of the previous row from satisfying this one.
        subject->SetGUI(nullptr, nullptr);
        game = c.withGame ? &stubGame : nullptr;
        stubGame.escapeAnswer = c.answer;
        stubGame.escapeGui = gameMenu;
        const zkSysEvent escape = KeyPress(K_ESCAPE);
        EXPECT_TRUE(subject->ProcessEvent(&escape)) << c.name;
        EXPECT_EQ(subject->activeMenu, c.expected) << c.name;
    }
}

TEST_F(SessionFrame, InPlayKeyPressesRunBindingsAndOtherEventsPass) {
    StartOnMap("testmap");
    // A release isn't taken by the session, so ProcessEvent returns false. The press is taken as a
    // binding and returns true, and neither is forced on the console.
    zkSysEvent release = KeyPress('w');
    release.value2 = 0;
    EXPECT_FALSE(subject->ProcessEvent(&release));
    const zkSysEvent press = KeyPress('w');
    EXPECT_TRUE(subject->ProcessEvent(&press));
    EXPECT_EQ(fakeConsole.forcedEvents, 0);
}

TEST_F(SessionFrame, SubtitlesShowTheNewestLinesLast) {
    Start();
    // There are three slots and slot 3 holds the newest line, so two lines fill slots 2 and 3 and
    // leave slot 1 empty with alpha 0. A new call replaces the whole set: after "only", the old
    // text in slot 2 is gone too.
    subject->ShowSubtitles({zkStr("first"), zkStr("second")});
    zkUserInterface* gui = subject->subtitleGui;
    ASSERT_NE(gui, nullptr);
    EXPECT_STREQ(gui->GetStateString("subtitleText3"), "second");
    EXPECT_STREQ(gui->GetStateString("subtitleText2"), "first");
    EXPECT_STREQ(gui->GetStateString("subtitleText1"), "");
    EXPECT_FLOAT_EQ(gui->GetStateFloat("subtitleAlpha3"), 1.0f);
    EXPECT_FLOAT_EQ(gui->GetStateFloat("subtitleAlpha1"), 0.0f);
    subject->ShowSubtitles({zkStr("only")});
    EXPECT_STREQ(gui->GetStateString("subtitleText3"), "only");
    EXPECT_STREQ(gui->GetStateString("subtitleText2"), "");
    EXPECT_FLOAT_EQ(gui->GetStateFloat("subtitleAlpha2"), 0.0f);
    subject->ClearSubtitles();
    EXPECT_FLOAT_EQ(gui->GetStateFloat("subtitleAlpha3"), 0.0f);
}

TEST_F(SessionFrame, SoundFollowsTheMenuAndFallsSilentOutOfFocus) {
    StartOnMap("testmap");
    subject->Frame();
    EXPECT_EQ(sound.playing, subject->gameSoundWorld);
    EXPECT_FALSE(sound.secondaryMuted);
    // Losing focus mutes the output but doesn't affect which world plays: the menu opened below
    // still switches to the UI world while the window is inactive.
    clock.windowActive = false;
    FrameAfter(1);
    EXPECT_TRUE(sound.secondaryMuted);
    subject->StartMenu(false);
    FrameAfter(1);
    EXPECT_EQ(sound.playing, subject->uiSoundWorld);
    clock.windowActive = true;
    FrameAfter(1);
    EXPECT_FALSE(sound.secondaryMuted);
}

TEST_F(SessionFrame, GuiSoundsPlayInTheSessionsGameWorldUntilItShutsDown) {
    AddFile("guis/sounding.gui",
            "windowDef Desktop { rect 0,0,640,480 onNamedEvent click { localSound \"guisounds/click\" ; } }\n");
    Start();
    ASSERT_NE(subject->gameSoundWorld, nullptr);
    // GUIs play their sounds through this global, which Init points at the session's own world.
    // Shutdown has to clear it, or a later GUI sound would use a world that is gone.
    EXPECT_EQ(gameSoundWorld, subject->gameSoundWorld);
    zkUserInterface* gui = userInterfaceManager->FindGui("guis/sounding.gui", true, false, true);
    ASSERT_NE(gui, nullptr);
    gui->HandleNamedEvent("click");
    // The cast is unchecked and relies on the fake sound system handing out RecordingSoundWorld
    // objects.
    const auto* world = static_cast<RecordingSoundWorld*>(subject->gameSoundWorld);
    EXPECT_EQ(world->played, std::vector<std::string>{"guisounds/click"});
    EXPECT_TRUE(static_cast<RecordingSoundWorld*>(subject->uiSoundWorld)->played.empty());

    // TearDown calls Shutdown again on this same session, so a second call has to be harmless.
    subject->Shutdown();
    EXPECT_EQ(gameSoundWorld, nullptr);
}

TEST_F(SessionFrame, TheSessionsGuisSurviveLevelLoads) {
    Start();
    zkUserInterface* box = subject->messageBoxGui;
    zkUserInterface* notice = subject->saveNoticeGui;
    AddFile("maps/first.map", "Version 2\n");
    AddFile("maps/second.map", "Version 2\n");
    Run("map first");
    Run("map second");
    // Pointers are compared because a GUI that was freed and read again would still be found by
    // name, while the session went on holding the old address.
    EXPECT_EQ(userInterfaceManager->FindGui(sessionGui::MESSAGE_BOX, false, false, true), box);
    EXPECT_EQ(userInterfaceManager->FindGui(sessionGui::SAVE_NOTICE, false, false, true), notice);
    // Writing state and redrawing goes through the held pointers themselves, beyond what the
    // lookup by name shows.
    box->SetStateString("title", "still here");
    box->Redraw(subject->FrameMsec());
    notice->Redraw(subject->FrameMsec());
    EXPECT_STREQ(box->GetStateString("title"), "still here");
}


TEST_F(SessionFrame, StartUpLeavesFullscreenAndFallsBackForOptionalGuis) {
    cvarSystem->SetInteger("r_fullscreen", 1);
    cvarSystem->SetInteger("r_fullscreenDesktop", 1);
    cvarSystem->SetInteger("r_borderless", 1);
    // The removal has to fall between SetUp, which adds these files, and Start, which reads them.
    TestHost().fileSystem.RemoveFile(sessionGui::GAME_OVER);
    TestHost().fileSystem.RemoveFile(sessionGui::SUBTITLES);
    Start();
    EXPECT_TRUE(PrintedText("-------- Initializing Session --------\n"));
    EXPECT_TRUE(PrintedText("session initialized\n--------------------------------------\n"));
    EXPECT_TRUE(PrintedText("Session: guis/gameover.gui not found, using main menu fallback.\n"));
    // The fallback is the same object as the main menu, not a copy, so state set through one
    // pointer shows in the other. The missing subtitle GUI gets no substitute and stays null.
    EXPECT_EQ(subject->gameOverGui, subject->mainMenuGui);
    EXPECT_EQ(subject->subtitleGui, nullptr);
    ASSERT_NE(subject->saveNoticeGui, nullptr);
    for (const char* name : {"r_fullscreen", "r_fullscreenDesktop", "r_borderless"}) {
        EXPECT_EQ(cvarSystem->GetInteger(name), 0) << name;
    }
    // Subtitles without their GUI are dropped.
    subject->ShowSubtitles({zkStr("line")});
    subject->ClearSubtitles();
}

TEST_F(SessionFrame, AStaleMuteIsLiftedWhilePlaying) {
    StartOnMap("testmap");
    // The mute is set behind the session's back, and a single frame of play is enough to lift it.
    sound.muted = true;
    FrameAfter(1);
    EXPECT_FALSE(sound.muted);
    EXPECT_TRUE(PrintedText("Session: restored gameplay audio from stale mute state.\n"));
}

TEST_F(SessionFrame, AMenuStillDrainsOneCommandAFrameFromTheGenerator) {
    StartOnMap("testmap");
    subject->StartMenu(false);
    const int before = commands.built;
    EXPECT_EQ(FrameAfter(3), 0);
    // Three tics were due, yet one command was built: with a menu up the drain goes by session
    // frames, not by tics.
    EXPECT_EQ(commands.built - before, 1);
}

TEST_F(SessionFrame, TheGameAskingToDisconnectDoesSoThroughTheCommandBuffer) {
    StartOnMap("testmap");
    stubGame.commands = {"disconnect"};
    FrameAfter(1);
    EXPECT_TRUE(subject->gameRunning) << "the request waits for the buffer";
    // The frame only queued the disconnect, so the map stays up until the buffer is run here. That
    // keeps the game from being torn down inside the frame that is running it.
    cmdSystem->ExecuteBufferedCommands();
    EXPECT_FALSE(subject->gameRunning);
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
}

TEST_F(SessionFrame, TheTestGuiTakesEventsUntilEscapeThenTheConsoleDoes) {
    Start();
    subject->SetTestGui(subject->takeNotesGui);
    subject->StartMenu(false);
    const zkSysEvent other = KeyPress('a');
    EXPECT_TRUE(subject->ProcessEvent(&other));
    EXPECT_EQ(subject->testGui, subject->takeNotesGui);
    const zkSysEvent escape = KeyPress(K_ESCAPE);
    EXPECT_TRUE(subject->ProcessEvent(&escape));
    EXPECT_EQ(subject->testGui, nullptr);
    // No map is loaded, so once the test GUI and the menu are both gone nothing else is left to
    // claim the key.
    subject->SetGUI(nullptr, nullptr);
    EXPECT_EQ(fakeConsole.forcedEvents, 0);
    EXPECT_TRUE(subject->ProcessEvent(&other));
    EXPECT_EQ(fakeConsole.forcedEvents, 1) << "with nothing else up the console takes it";
}

// GUI sounds play in the game's world: with no menu up, that world is heard
// even before any loading screen was chosen.
TEST_F(SessionFrame, WithNoMenuUpTheGameWorldIsHeardBeforeTheFirstLoad) {
    Start();
    // A precondition: the case is about the time before a first map load has picked a loading
    // screen.
    ASSERT_EQ(subject->loadingGui, nullptr);
    // A test GUI doesn't count as a menu for the choice of sound world, whereas the message box
    // set further down does.
    subject->SetTestGui(subject->takeNotesGui);
    subject->Frame();
    EXPECT_EQ(sound.playing, subject->gameSoundWorld);
    subject->StartMenu(false);
    subject->Frame();
    EXPECT_EQ(sound.playing, subject->uiSoundWorld);
    subject->SetGUI(subject->messageBoxGui, nullptr);
    subject->Frame();
    EXPECT_EQ(sound.playing, subject->uiSoundWorld);
    subject->SetGUI(nullptr, nullptr);
    subject->Frame();
    EXPECT_EQ(sound.playing, subject->gameSoundWorld);
}

// The two editor rows stop the frame and leave their tics due, so they have to come last. Placed
// before a row that runs, they would add to its count, giving 4 instead of 2 for one editor row.
TEST_F(SessionFrame, ToolsStopTheFrameOrTakeThePointer) {
    StartOnMap("testmap");
    struct Case {
        const char* name;
        bool toolActive;
        int toolFlags;
        bool consoleOpen;
        int expectedTics;
        bool expectedGrab;
    } cases[] = {
        {"no tool", false, 0, false, 2, true},
        {"the console is open", false, 0, true, 2, false},
        {"a tool without flags", true, 0, false, 2, false},
        {"the level editor", true, 2, false, 0, false},
        {"the GUI editor", true, 4, false, 0, false},
    };
    for (const Case& c : cases) {
        clock.toolActive = c.toolActive;
        clock.toolFlags = c.toolFlags;
        fakeConsole.active = c.consoleOpen;
        // The grab starts out opposite to what is expected, so the frame itself has to change it.
        // A frame stopped by an editor isn't checked for this.
        clock.mouseGrab = !c.expectedGrab;
        EXPECT_EQ(FrameAfter(2), c.expectedTics) << c.name;
        if (c.expectedTics != 0) {
            EXPECT_EQ(clock.mouseGrab, c.expectedGrab) << c.name;
        }
    }
    // The game catches up once the editor closes, as after any stall.
    clock.toolActive = false;
    // Two tics are left from each editor row and one is new: 2 + 2 + 1 = 5, still under the cap of
    // ten. A menu differs here, as it drops the tics that pass while it is up.
    EXPECT_EQ(FrameAfter(1), 5);
}

}  // namespace
