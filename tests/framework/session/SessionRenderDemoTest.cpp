// Render demos and frame capture: what a recording starts with, playback of
// multi-frame and single-frame demos, timing, recompression, the numbered
// images of a capture with their parameter file, and free file names.

#include <vector>

#include "baselib/core/Exception.h"
#include "framework/files/DemoFile.h"
#include "engine/session/SessionCVars.h"
#include "engine/session/SessionDemoCommands.h"
#include "engine/session/SessionText.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderDemoReader.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

// Fixture for demo tests. Recording and playback both run through main-loop frames, so its helpers
// drive the session in the order of the real loop and watch demoWriter and demoReader to tell
// whether a demo is open. Commands go in as console text through Run, and results are read back
// from the printed output, the stub file system and the session's own fields.
class SessionRenderDemo : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Like the render system, each recorded frame ends with its 2D batch
        // (here an empty one).
        render.onWriteDemoPics = [this] {
            // The writer is looked up when the hook runs, not when it is installed: each recording
            // has its own file, and none is open during SetUp. The hook writes without a null
            // check, so it may run only while a recording is open.
            zkDemoFile* demo = subject->demoWriter;
            demo->WriteInt(DEMO_RENDER_TOKEN);
            demo->WriteInt(DC_GUI_BATCH);
            // The first two words after the batch command are its vertex and index counts, as the
            // hostile-record cases further down show. With zeros no vertex or index data has to
            // follow, and the next record can start right after the third word.
            for (int i = 0; i < 3; i++) {
                demo->WriteInt(0);
            }
        };
    }
    void TearDown() override {
        // The demo cvars outlive a single test, so the values that tests change are put back here.
        // TearDown also runs after a failed ASSERT has left the test body early, which a reset at
        // the end of the body would not survive.
        com_aviDemoTics.SetInteger(2);
        com_compressDemos.SetInteger(1);
        com_preloadDemos.SetBool(false);
        SessionTest::TearDown();
    }
    // One main-loop frame: the session frame, then the screen.
    void MainLoopFrame(int tics = 2) {
        // The clock moves first, so that Frame finds tics to run, and the screen is drawn from the
        // state that frame left. The default of 2 tics matches the two game frames a recording
        // runs per session frame, so no time piles up while recording.
        Advance(tics);
        subject->Frame();
        subject->UpdateScreen(false);
    }
    // Records "demos/<name>.demo" of `frames` frames on the running map.
    void RecordFrames(const char* name, int frames) {
        Run((std::string("recordDemo ") + name).c_str());
        // In a helper, a failed ASSERT returns from the helper only. The calling test goes on,
        // without the demo it asked for.
        ASSERT_NE(subject->demoWriter, nullptr);
        for (int i = 0; i < frames; i++) {
            MainLoopFrame();
        }
        Run("stopRecording");
    }
    // Main-loop frames until the demo closes (at most `limit`); the frames run.
    int PlayToEnd(int limit = 100) {
        int frames = 0;
        // A closed demo is seen by demoReader becoming null. A demo that holds its last frame
        // never gets there, so the limit ends the loop; a result equal to the limit therefore
        // usually means the demo is still open, and callers check demoReader as well.
        while (subject->demoReader != nullptr && frames < limit) {
            MainLoopFrame();
            frames++;
        }
        return frames;
    }
    std::vector<std::string> ScreenshotNames() const {
        // Names stay in the order taken and duplicates are kept, because the capture tests expect
        // the same image number to be written more than once.
        std::vector<std::string> names;
        for (const auto& shot : clock.screenshots) {
            names.push_back(shot.name);
        }
        return names;
    }
    // A demo file of int32 words, written with no compression.
    void WriteDemoWords(const char* path, std::initializer_list<int> words) {
        zkDemoFile demo;
        ASSERT_TRUE(demo.OpenForWriting(path));
        for (int word : words) {
            demo.WriteInt(word);
        }
    }
};

TEST_F(SessionRenderDemo, ARecordingStartsWithTheVersionThenTheWorldAndRecordDemoToggles) {
    StartOnMap("testmap");
    Run("recordDemo rec");
    EXPECT_TRUE(PrintedText("recording to "));
    // The same command with the same name stops the running recording instead of starting the file
    // over. The stopRecording after it then finds nothing to stop and only prints a message.
    Run("recordDemo rec");
    EXPECT_TRUE(PrintedText("stopped recording "));
    EXPECT_EQ(subject->demoWriter, nullptr);
    Run("stopRecording");
    EXPECT_TRUE(PrintedText("zkSessionLocal::StopRecordingRenderDemo: not recording\n"));

    zkDemoFile demo;
    ASSERT_TRUE(demo.OpenForReading("demos/rec.demo"));
    int word = 0;
    demo.ReadInt(word);
    EXPECT_EQ(word, 3);
    demo.ReadInt(word);
    EXPECT_EQ(word, 1);
    demo.ReadInt(word);
    // The token has to be consumed here, since R_ReadRenderDemoRecord starts at the command word
    // behind it. The 3 and 1 read before it also open the hand-written demos of the later tests.
    EXPECT_EQ(word, DEMO_RENDER_TOKEN);
    renderDemoRecord_t record;
    ASSERT_TRUE(R_ReadRenderDemoRecord(&demo, record));
    EXPECT_EQ(record.command, DC_WORLD_LOAD);
}

TEST_F(SessionRenderDemo, AStoppedRecordingLeavesTheRenderWorldWithoutTheFile) {
    StartOnMap("testmap");
    RecordFrames("gone", 1);
    // Under the address sanitizer a write into the deleted file would stop the test.
    renderViewParms_t view{};
    // Nothing is expected of the results: the test passes when both writes return although the
    // recording has ended.
    static_cast<zkRenderWorldLocal*>(subject->gameRenderWorld)->WriteDemoRenderView(&view);
    static_cast<zkRenderWorldLocal*>(subject->gameRenderWorld)->WriteDemoWorldLoad();
}

TEST_F(SessionRenderDemo, RecordingRunsTwoTicsPerFrame) {
    StartOnMap("testmap");
    Run("recordDemo slow");
    const int before = stubGame.frames;
    // Seven tics are waiting, yet one session frame may run only two game frames while recording.
    // The count is taken after recordDemo, so frames run before that do not matter.
    Advance(7);
    subject->Frame();
    EXPECT_EQ(stubGame.frames - before, 2);
    Run("stopRecording");
}

TEST_F(SessionRenderDemo, AMultiFrameDemoPlaysItsViewsAndReturnsToTheMenuAtItsEnd) {
    StartOnMap("testmap");
    Run("recordDemo three");
    renderViewParms_t view{};
    view.fov_horizontal = 77.0f;
    view.viewOrigin.Set(1.0f, 2.0f, 3.0f);
    // Written before the first main-loop frame, so the view belongs to the first frame of the
    // demo. That lets the test find it in demoView straight after playDemo, before playback has
    // run a main-loop frame.
    static_cast<zkRenderWorldLocal*>(subject->gameRenderWorld)->WriteDemoRenderView(&view);
    for (int i = 0; i < 3; i++) {
        MainLoopFrame();
    }
    Run("stopRecording");
    // Taken after recording, so that loads made by starting the map are left out and the one
    // further load must come from the demo's world-load record.
    const size_t loadsBefore = render.World()->loads.size();

    Run("playDemo three");
    ASSERT_NE(subject->demoReader, nullptr);
    EXPECT_TRUE(PrintedText("reading a v1 render demo\n"));
    // Playing a v1 demo sets the version to 114, one below the 115 that new saves carry. Code that
    // asks for the save version during playback gets this value.
    EXPECT_EQ(subject->saveVersion, 114);
    EXPECT_FALSE(subject->gameRunning);
    EXPECT_FLOAT_EQ(subject->demoView.fov_horizontal, 77.0f);
    EXPECT_FLOAT_EQ(subject->demoView.viewOrigin.z, 3.0f);
    // The world-load record loaded the recorded map again.
    EXPECT_EQ(render.World()->loads.size(), loadsBefore + 1);

    PlayToEnd();
    EXPECT_EQ(subject->demoReader, nullptr);
    EXPECT_EQ(subject->demoFramesShown, 3);
    EXPECT_TRUE(PrintedText("stopped playing "));
    EXPECT_EQ(subject->GetActiveMenu(), subject->mainMenuGui);
}

TEST_F(SessionRenderDemo, ADemoShotStaysOnScreenAfterItsEnd) {
    StartOnMap("testmap");
    // A demo shot opens and closes its recording within one command, so no writer is left. A given
    // name gets the prefix "shot_", and without a name the next free number is used, here shot000.
    Run("demoShot one");
    EXPECT_EQ(subject->demoWriter, nullptr);
    ASSERT_TRUE(TestHost().fileSystem.HasFile("demos/shot_one.demo"));
    Run("demoShot");
    EXPECT_TRUE(TestHost().fileSystem.HasFile("demos/shot000.demo"));

    Run("playDemo shot_one");
    // Switched on for one frame to see the line it prints, then off again at once, as TearDown
    // does not reset this cvar.
    com_showDemo.SetBool(true);
    MainLoopFrame();
    com_showDemo.SetBool(false);
    EXPECT_TRUE(PrintedText("frame:1 DemoTic:"));
    // All 20 frames run without the demo closing. In contrast to the three-frame demo, which
    // returns to the menu, the single frame stays: the shown count remains 1 and no menu opens.
    EXPECT_EQ(PlayToEnd(20), 20);
    EXPECT_NE(subject->demoReader, nullptr);
    EXPECT_EQ(subject->demoFramesShown, 1);
    EXPECT_EQ(subject->GetActiveMenu(), nullptr);
}

TEST_F(SessionRenderDemo, MissingAndBrokenDemos) {
    Start();
    Run("playDemo nothere");
    EXPECT_TRUE(PrintedText("couldn't open demos/nothere.demo\n"));
    EXPECT_EQ(subject->demoReader, nullptr);
    EXPECT_EQ(subject->GetActiveMenu(), subject->mainMenuGui);
    EXPECT_FALSE(sound.muted);

    // The 3 and 1 are accepted, which is why the version line is still printed. The 9 then stands
    // where DEMO_RENDER_TOKEN would be, and playback throws. The path is passed without its
    // extension, which the session adds.
    WriteDemoWords("demos/bad.demo", {3, 1, 9});
    EXPECT_THROW(subject->StartPlayingRenderDemo("demos/bad"), zkException);
    EXPECT_TRUE(PrintedText("reading a v1 render demo\n"));

    subject->StartPlayingRenderDemo("");
    EXPECT_TRUE(PrintedText("zkSessionLocal::StartPlayingRenderDemo: no name specified\n"));
}

// Render records from a damaged or hostile file fail the playback with the
// demo-token error; the session is left idle and later frames run.
TEST_F(SessionRenderDemo, HostileRenderRecordsFailThePlaybackAndLaterFramesRun) {
    // The words of an entity record before its joint count: handle, model
    // presence and the fields up to the remote-camera presence, all zero.
    constexpr int ENTITY_WORDS_BEFORE_JOINTS = 49;
    std::vector<int> hugeJoints = {3, 1, DEMO_RENDER_TOKEN, DC_UPDATE_ENTITYDEF};
    hugeJoints.insert(hugeJoints.end(), ENTITY_WORDS_BEFORE_JOINTS, 0);
    // The joint count sits behind 4 leading words and 49 zeros, at index 53. If the record's
    // layout before the joints changes, ENTITY_WORDS_BEFORE_JOINTS must change too, or the huge
    // value lands in another field and the case tests something else.
    hugeJoints.insert(hugeJoints.end(), {0x7fffffff, 0, 0, 0, 0});
    const struct {
        const char* name;
        std::vector<int> words;
        const char* message;
    } cases[] = {
        {"unknown render command", {3, 1, DEMO_RENDER_TOKEN, 99}, "Bad render demo token"},
        {"negative batch vertex count", {3, 1, DEMO_RENDER_TOKEN, DC_GUI_BATCH, -5, 0, 0}, "Bad render demo token"},
        {"huge batch index count", {3, 1, DEMO_RENDER_TOKEN, DC_GUI_BATCH, 0, 0x7fffffff, 0},
         "Bad render demo token"},
        {"huge entity joint count", hugeJoints, "Bad render demo token"},
        {"view record cut short", {3, 1, DEMO_RENDER_TOKEN, DC_RENDERVIEW, 1, 2}, "ends inside a record"},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope destroys the writer before playback opens the same path. Each case
            // writes this one file anew.
            zkDemoFile demo;
            ASSERT_TRUE(demo.OpenForWriting("demos/hostile.demo"));
            for (int word : c.words) {
                demo.WriteInt(word);
            }
        }
        // A try block is used instead of EXPECT_THROW because the text of the error matters: a
        // wrong value and a record that runs out of words give different messages.
        try {
            subject->StartPlayingRenderDemo("demos/hostile");
            ADD_FAILURE() << "the playback did not fail";
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find(c.message), std::string::npos) << error.error;
        }
        EXPECT_EQ(subject->demoReader, nullptr);
        // An exception from any of these frames would fail the test, so they show that the failed
        // playback left no half-open state behind for the main loop.
        for (int i = 0; i < 3; i++) {
            MainLoopFrame();
        }
    }
}

TEST_F(SessionRenderDemo, TimeDemoQuitQueuesQuitAfterTheResults) {
    StartOnMap("testmap");
    RecordFrames("timed", 3);
    bool quit = false;
    // The command is a lambda without captures, which cannot hold a reference to the local flag. A
    // static pointer can be used without capturing it, and it is aimed at this run's flag before
    // the command is added.
    static bool* quitFlag = nullptr;
    quitFlag = &quit;
    cmdSystem->AddCommand("quit", [](const zkCmdArgs&) { *quitFlag = true; }, CMD_FL_SYSTEM, "test quit");

    Run("timeDemoQuit timed");
    EXPECT_EQ(subject->demoTiming, DEMO_TIMING_QUIT);
    PlayToEnd();
    EXPECT_TRUE(PrintedText("3 frames rendered in"));
    EXPECT_EQ(subject->demoTiming, DEMO_TIMING_OFF);
    EXPECT_FALSE(subject->messageBoxOpen);
    // The quit command is only queued when the timing ends, so the buffer has to run before the
    // flag can be set. No results box may be open by then, since it would wait for an answer.
    FrameworkTest::commands->ExecuteBufferedCommands();
    EXPECT_TRUE(quit);
}

TEST_F(SessionRenderDemo, ATimeDemoOfASingleFrameWithAPreloadPassStillStarts) {
    StartOnMap("testmap");
    Run("demoShot single");
    // The second argument asks for a pass before the timed one. A single-frame demo stays open at
    // its end instead of closing, so the test makes sure the timed playback is still reached.
    Run("timeDemo shot_single twice");
    EXPECT_NE(subject->demoReader, nullptr);
    EXPECT_EQ(subject->demoTiming, DEMO_TIMING_ON);

    // Ending it shows the results in a box, with the sound muted meanwhile.
    testCommon.onModalFrame = [this](int frame) {
        if (frame > 1 && subject->messageBoxOpen) {
            subject->HandleMsgCommands("mid");
        }
    };
    log.clear();
    subject->Stop();
    EXPECT_TRUE(PrintedText("1 frames rendered in"));
    EXPECT_EQ(subject->demoTiming, DEMO_TIMING_OFF);
    // LogIndex gives -1 for a missing entry, so without this check an unmute alone would satisfy
    // the comparison below. The log was cleared before Stop to leave out sound changes made when
    // playback started.
    ASSERT_GE(LogIndex("mute"), 0);
    EXPECT_GT(LogIndex("unmute"), LogIndex("mute"));
}

TEST_F(SessionRenderDemo, CompressDemoRecodesTheContentAndRestoresTheDemoCVars) {
    Start();
    // Both cvars differ from the values TearDown sets, so a command that fails and leaves its own
    // settings behind would be noticed.
    com_compressDemos.SetInteger(3);
    com_preloadDemos.SetBool(true);
    Run("compressDemo missing");
    EXPECT_TRUE(PrintedText("Could not open demos/missing.demo for reading\n"));
    EXPECT_EQ(com_compressDemos.GetInteger(), 3);
    EXPECT_TRUE(com_preloadDemos.GetBool());

    com_preloadDemos.SetBool(false);
    com_compressDemos.SetInteger(0);
    std::vector<int> words;
    for (int i = 0; i < 40000; i++) {
        // The values repeat after 97 words, so the data packs well. The 40000 words take 160000
        // bytes unpacked, the size the compressed file has to stay below.
        words.push_back(i % 97);
    }
    {
        zkDemoFile demo;
        ASSERT_TRUE(demo.OpenForWriting("demos/big.demo"));
        for (int word : words) {
            demo.WriteInt(word);
        }
    }
    // The cvar is set to 3 while the command asks for scheme 2. If the command did not restore the
    // cvar, it would read 2 afterwards.
    com_compressDemos.SetInteger(3);
    Run("compressDemo big 2");
    EXPECT_TRUE(PrintedText("Compressing demos/big.demo to demos/big_compressed.demo...\n"));
    EXPECT_EQ(com_compressDemos.GetInteger(), 3);
    const std::string packed = TestHost().fileSystem.Contents("demos/big_compressed.demo");
    EXPECT_LT(packed.size(), words.size() * 4);
    zkDemoFile copy;
    ASSERT_TRUE(copy.OpenForReading("demos/big_compressed.demo"));
    for (size_t i = 0; i < words.size(); i++) {
        // The words written lie between 0 and 96, so a read that leaves the variable untouched
        // cannot match. ASSERT stops at the first difference instead of reporting thousands.
        int word = -1;
        copy.ReadInt(word);
        ASSERT_EQ(word, words[i]) << i;
    }
    // The progress went to the screen while it ran.
    ASSERT_GE(testCommon.screenUpdateCalls.size(), 2u);
    EXPECT_TRUE(testCommon.screenUpdateCalls.front().set);
    EXPECT_FALSE(testCommon.screenUpdateCalls.back().set);

    Run("compressDemo");
    EXPECT_TRUE(PrintedText("use: CompressDemo <file> [scheme]"));
}

TEST_F(SessionRenderDemo, CaptureImagesFollowTheClockOfThirtyImagesPerSecond) {
    // Since 25 tics make 12 images, one tic is worth 0.48. At 2 tics the running total is 0.96,
    // 1.92, 2.88, 3.84, and each frame is numbered by the whole part of the total before it: 0, 0,
    // 1, 2. At 5 tics a frame adds 2.4, so the first writes 0 to 2 and the second, reaching 4.8,
    // writes 2 to 4. At 1 tic the total before the third frame is 0.96, still image 0.
    struct Case {
        int tics;
        int frames;
        std::vector<int> images;
    } cases[] = {
        {2, 4, {0, 0, 1, 2}},
        {5, 2, {0, 1, 2, 2, 3, 4}},
        {1, 3, {0, 0, 0}},
    };
    Start();
    for (const Case& c : cases) {
        clock.screenshots.clear();
        com_aviDemoTics.SetInteger(c.tics);
        // Folder and extension are dropped from the name: the images of "demos/cap.demo" go to
        // demos/cap and start with "cap_".
        subject->StartFrameCapture("demos/cap.demo");
        for (int i = 0; i < c.frames; i++) {
            subject->CaptureFrameStep();
        }
        std::vector<std::string> expected;
        for (int image : c.images) {
            expected.push_back(SessionFormat("demos/cap/cap_%05i.tga", image).c_str());
        }
        EXPECT_EQ(ScreenshotNames(), expected) << c.tics;
        subject->FinishFrameCapture();
    }
    ASSERT_FALSE(clock.screenshots.empty());
    EXPECT_EQ(clock.screenshots[0].width, 256);
    EXPECT_EQ(clock.screenshots[0].height, 256);
    EXPECT_EQ(clock.screenshots[0].blends, 16);
}

TEST_F(SessionRenderDemo, TheParameterFileCoversEveryImageInFiveLines) {
    Start();
    com_aviDemoTics.SetInteger(25);   // 12 images per frame
    subject->StartFrameCapture("clip");
    // Eight steps of 12 images bring the clock to 96, which is the number of the last shot and the
    // count printed at the end. Counting starts at 0, so the range in the parameter file ends at
    // 95.
    for (int i = 0; i < 8; i++) {
        subject->CaptureFrameStep();
    }
    EXPECT_EQ(clock.screenshots.back().name, "demos/clip/clip_00096.tga");
    subject->FinishFrameCapture();
    EXPECT_FALSE(subject->capturingFrames);
    EXPECT_TRUE(PrintedText("captured 96 frames for clip.\n"));
    EXPECT_EQ(TestHost().fileSystem.Contents("demos/clip/clip.roqParam"),
              "INPUT_DIR demos/clip\r\nFILENAME demos/clip/clip.RoQ\r\n\r\nINPUT\r\n"
              "clip_*.tga [00000-00095]\r\nEND_INPUT\r\n");

    // With writes refused the parameter file cannot be created, but the capture must still end, or
    // later frames would go on taking images.
    TestHost().fileSystem.refuseWrites = true;
    subject->StartFrameCapture("refused");
    subject->CaptureFrameStep();
    subject->FinishFrameCapture();
    TestHost().fileSystem.refuseWrites = false;
    EXPECT_FALSE(subject->capturingFrames);
    EXPECT_FALSE(TestHost().fileSystem.HasFile("demos/refused/refused.roqParam"));
}

TEST_F(SessionRenderDemo, AviGameCapturesNumberedImagesUntilItsSecondCall) {
    StartOnMap("testmap");
    Run("aviGame");
    EXPECT_EQ(TestHost().fileSystem.Contents("demos/game000.game").size(), 1u);
    ASSERT_TRUE(subject->capturingFrames);
    // At 2 tics a frame the total reaches 0.96, 1.92 and 2.88. The three shots are numbered 0, 0
    // and 1, and the count printed at the end is the whole part of the last total, 2.
    for (int i = 0; i < 3; i++) {
        MainLoopFrame();
    }
    EXPECT_EQ(ScreenshotNames(), (std::vector<std::string>{"demos/game000/game000_00000.tga",
                                                           "demos/game000/game000_00000.tga",
                                                           "demos/game000/game000_00001.tga"}));
    Run("aviGame");
    EXPECT_FALSE(subject->capturingFrames);
    EXPECT_TRUE(TestHost().fileSystem.HasFile("demos/game000/game000.roqParam"));
    EXPECT_TRUE(PrintedText("captured 2 frames for game000.\n"));

    // The one-byte game000.game is still there and keeps its number taken, so the next capture
    // becomes game001 and leaves the first one's images alone.
    Run("aviGame");
    EXPECT_TRUE(TestHost().fileSystem.HasFile("demos/game001.game"));
    EXPECT_EQ(subject->captureName, zkStr("game001"));
    Run("aviGame");
}

TEST_F(SessionRenderDemo, AviGameWithoutAMapSaysSoAndCapturesAnyway) {
    Start();
    Run("aviGame menu");
    EXPECT_TRUE(PrintedText("No map spawned.\n"));
    EXPECT_TRUE(subject->capturingFrames);
    EXPECT_EQ(subject->captureName, zkStr("menu"));
}

TEST_F(SessionRenderDemo, FreeFileNamesNeverReplaceAnExistingFile) {
    zkStr name;
    ASSERT_TRUE(NextFreeFileName("demos/demo%03i.demo", name));
    EXPECT_EQ(name, zkStr("demos/demo000.demo"));
    for (int i = 0; i < 5; i++) {
        AddFile(SessionFormat("demos/demo%03i.demo", i).c_str(), "old");
    }
    ASSERT_TRUE(NextFreeFileName("demos/demo%03i.demo", name));
    EXPECT_EQ(name, zkStr("demos/demo005.demo"));
    // With 000 to 998 taken the search gives up, although 999 does not exist: 998 is the last
    // number tried. A recordDemo without a name then starts no recording rather than overwrite an
    // old demo.
    for (int i = 5; i <= 998; i++) {
        AddFile(SessionFormat("demos/demo%03i.demo", i).c_str(), "old");
    }
    EXPECT_FALSE(NextFreeFileName("demos/demo%03i.demo", name));

    StartOnMap("testmap");
    Run("recordDemo");
    EXPECT_EQ(subject->demoWriter, nullptr);
    EXPECT_EQ(TestHost().fileSystem.Contents("demos/demo998.demo"), "old");
}

}  // namespace

namespace {

TEST_F(SessionRenderDemo, TheDemoCommandsAreSystemCommandsWithTheirDescriptionsAndCompletions) {
    struct Case {
        const char* name;
        const char* description;
        bool completesDemos;
    } cases[] = {
        {"writeCmdDemo", "writes a command demo", false},
        {"playCmdDemo", "plays back a command demo", false},
        {"timeCmdDemo", "times a command demo", false},
        {"exitCmdDemo", "exits a command demo", false},
        {"aviCmdDemo", "writes AVIs for a command demo", false},
        {"aviGame", "writes AVIs for the current game", false},
        {"recordDemo", "records a demo", false},
        {"stopRecording", "stops demo recording", false},
        {"playDemo", "plays back a demo", true},
        {"timeDemo", "times a demo", true},
        {"timeDemoQuit", "times a demo and quits", true},
        {"aviDemo", "writes AVIs for a demo", true},
        {"compressDemo", "compresses a demo file", true},
        {"demoShot", "writes a screenshot for a demo", false},
    };
    Start();
    // The files differ only in their extension, so the completion must pick out the render demo
    // and leave the .cdemo aside.
    AddFile("demos/first.demo", "x");
    AddFile("demos/first.cdemo", "x");
    for (const Case& c : cases) {
        testCommon.Clear();
        Run((std::string("listSystemCmds ") + c.name).c_str());
        // The name is padded to 21 columns and followed by the description, so the line for
        // "timeDemo" cannot be matched by the one for "timeDemoQuit".
        const std::string listed = SessionFormat("  %-21s %s\n", c.name, c.description).c_str();
        EXPECT_NE(testCommon.Output().find(listed), std::string::npos) << c.name;

        Collected collected;
        FrameworkTest::commands->CompleteCommandArgs((std::string(c.name) + " ").c_str(), Collected::Add);
        const std::vector<std::string> expected =
            c.completesDemos ? std::vector<std::string>{std::string(c.name) + " first.demo"} : std::vector<std::string>{};
        EXPECT_EQ(Collected::Items(), expected) << c.name;
    }
}

}  // namespace
