// Animated cameras: the md5camera reader refuses malformed files with the
// format's messages; the timeline turns game time into frames at the file's
// rate, jumps over cuts, blends between frames, cycles and stops (handing
// the view on, activating its targets and releasing a waiting script); the
// player sees through it while it plays; a saved camera plays on after a
// load, and a hostile save or file fails the load.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/cameras/CameraAnim.h"
#include "game/GameCVars.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/specific/player/Player.h"
#include "renderer/RenderSystem.h"
#include "renderer/RenderWorldRecords.h"
#include "tests/game/MapLogicFixture.h"

namespace {

// Game time after which PlayUntilStopped gives up, so a camera that never stops cannot hang the
// run. A caller then gets a time of at least this length, which fails the tests that bound a play
// from above.
constexpr int PLAY_LIMIT_MS = 20000;

// The pieces of an md5camera text, each replaceable by a malformed one.
struct PathText {
    // The defaults together form a valid file of three frames. Numbers are kept as text so that a
    // test can write values no int holds, such as "3000000000", or put further tokens into a
    // field.
    std::string version = "10";
    std::string numFrames = "3";
    std::string rateKeyword = "frameRate";
    std::string frameRate = "24";
    std::string numCuts = "0";
    std::string cuts;
    std::string frames = "( 0 0 0 ) ( 0 0 0 ) 40\n( 10 0 0 ) ( 0 0 0 ) 41\n( 20 0 0 ) ( 0 0 0 ) 42\n";
    // Closes the camera block. It is separate from the frames so that a test can empty it and let
    // the file end in the middle of the path.
    std::string tail = "}\n";

    // The closing brace of the cuts block is fixed here, while the one of the camera block comes
    // from `tail`. Text put into a field reaches the parser at that place, which is how the
    // missing brace case adds a whole line through numCuts.
    std::string Text() const {
        return "MD5Version " + version + "\ncommandline \"made by hand\"\nnumFrames " + numFrames + "\n" +
               rateKeyword + " " + frameRate + "\nnumCuts " + numCuts + "\ncuts {\n" + cuts + "}\ncamera {\n" + frames +
               tail;
    }
};

// A path of the frame count whose frame i stands at (10 i, 0, 0), faces along x with a field of view of 40 + i.
PathText Path(int numFrames, int frameRate, const std::vector<int>& cuts = {}) {
    PathText path;
    path.numFrames = std::to_string(numFrames);
    path.frameRate = std::to_string(frameRate);
    // The count is taken from the list, so it matches the cuts written below. They go out in the
    // given order with duplicates kept, and {1, 1, 2} counts as three cuts.
    path.numCuts = std::to_string(cuts.size());
    for (int cut : cuts) {
        path.cuts += std::to_string(cut) + " ";
    }
    // The default text already holds three frames, which would otherwise stand before the
    // generated ones.
    path.frames.clear();
    for (int i = 0; i < numFrames; i++) {
        path.frames += "( " + std::to_string(10 * i) + " 0 0 ) ( 0 0 0 ) " + std::to_string(40 + i) + "\n";
    }
    return path;
}

class CameraAnims : public MapLogicTest {
protected:
    // A load points the save streams at this fixture's worlds; later tests must not reach them.
    void TearDown() override {
        saveGameWorld = {};
        MapLogicTest::TearDown();
    }

    // Puts the game in the state the tests start from. What the map start reads, such as
    // maps/tiny.script or added declarations, has to be in place before this call.
    void StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
    }

    // A camera named `name` on the path text; its file is named by the "anim" keys (any extension).
    zkCameraAnim* SpawnPath(const PathText& path, Keys keys = {}, const char* name = "path") {
        // The path text is stored under .md5camera while the key below names .md5anim, so each
        // spawn also checks that the camera replaces the extension. Cameras that live side by side
        // need different names, as the name picks both the entity and its file.
        const std::string file = std::string("cameras/") + name + ".md5camera";
        TestHost().fileSystem.AddFile(file, path.Text());
        const std::string animFile = std::string("cameras/") + name + ".md5anim";
        keys.push_back({"name", name});
        keys.push_back({"anim", "fly"});
        keys.push_back({"anim fly", animFile.c_str()});
        return SpawnClass<zkCameraAnim>(keys);
    }

    // The game error spawning the path raises ("" when it spawns).
    std::string SpawnError(const PathText& path, const Keys& keys = {}) {
        // Spawning reports a bad file by throwing, so the exception is turned into its text, which
        // lets the tests compare refusal and success in the same way.
        try {
            SpawnPath(path, keys);
        } catch (const zkException& error) {
            return error.error;
        }
        return "";
    }

    // The view at the game time.
    static const renderViewParms_t& ViewAt(zkCamera* camera, int time) {
        // Moves the game clock and leaves it there without running a frame, so nothing thinks.
        // Asking for the view is then what drives the play: it can restart a pass, stop the camera
        // or hand over to another one.
        gameLocal.time = time;
        return *camera->GetRenderView();
    }
    // Undoes the layout of Path, where frame i stands at x = 10 i: a view at x = 14.4 is frame
    // 1.44, a blend of frames 1 and 2. It holds just for such paths on a camera without an offset.
    static float FrameAt(zkCamera* camera, int time) { return ViewAt(camera, time).viewOrigin.x / 10.0f; }

    // Takes the expected horizontal angle from the game's own conversion, so the tests depend on
    // the path's field of view and not on the screen's proportions.
    static float FovXFor(float fov) {
        float fovX = 0.0f;
        float fovY = 0.0f;
        gameLocal.CalcFov(fov, fovX, fovY);
        return fovX;
    }

    // Runs game frames until the camera is no longer the current one; the time it took.
    int PlayUntilStopped(const zkCamera* camera) {
        // Runs whole frames, so the result is rounded up to the frame in which the camera went. It
        // is 0 if the camera was not the current one to begin with, and a handover to another
        // camera counts as stopped too.
        const int start = gameLocal.time;
        while (gameLocal.GetCamera() == camera && gameLocal.time - start < PLAY_LIMIT_MS) {
            Frame();
        }
        return gameLocal.time - start;
    }



    // Set by StartWithPlayer. A load builds the entities anew, so a test that loads a save has to
    // fetch the player again instead of using this pointer.
    zkPlayer* player = nullptr;
};

// One refused file: `what` labels a failure, and `message` is a part of the expected error, which
// also carries the file name and line.
struct Malformed {
    const char* what;
    PathText path;
    const char* message;
};

std::vector<Malformed> MalformedPaths() {
    std::vector<Malformed> table;
    // Each case starts from the valid default text and changes it in one respect, so the error can
    // be traced to that change.
    const auto add = [&table](const char* what, const char* message, auto change) {
        PathText path;
        change(path);
        table.push_back({what, path, message});
    };
    add("version", "Invalid version 9.  Should be version 10\n", [](PathText& p) { p.version = "9"; });
    add("no frames", "Invalid number of frames: 0", [](PathText& p) { p.numFrames = "0"; });
    // The count is read into 32 bits and wraps: 3000000000 - 4294967296 = -1294967296. The check
    // for a positive count is what refuses it.
    add("huge frame count", "Invalid number of frames: -1294967296", [](PathText& p) { p.numFrames = "3000000000"; });
    add("zero rate", "Invalid framerate: 0", [](PathText& p) { p.frameRate = "0"; });
    add("negative rate", "Invalid framerate: -24", [](PathText& p) { p.frameRate = "-24"; });
    // The cut list stays empty here, so the count has to be refused before any cut is read;
    // otherwise the error would be about the missing cut.
    add("more cuts than frames", "Invalid number of camera cuts: 4", [](PathText& p) { p.numCuts = "4"; });
    add("negative cut count", "Invalid number of camera cuts: -1", [](PathText& p) { p.numCuts = "-1"; });
    // With three frames a cut may be 1 or 2. This case and the next one stand just outside the two
    // ends of that range.
    add("cut at frame 0", "Invalid camera cut", [](PathText& p) { p.numCuts = "1", p.cuts = "0"; });
    add("cut at the frame count", "Invalid camera cut", [](PathText& p) { p.numCuts = "1", p.cuts = "3"; });
    // Differs from the right keyword in the case of one letter, so keywords have to be compared
    // with case.
    add("misspelt keyword", "expected 'frameRate' but found 'framerate'",
        [](PathText& p) { p.rateKeyword = "framerate"; });
    // The text becomes "numCuts 1", "cuts 1 {": the count is valid and the keyword is there, but a
    // number stands where the brace should be.
    add("missing brace", "expected '{' but found '1'", [](PathText& p) { p.numCuts = "1\ncuts 1 {"; });
    add("frame without parenthesis", "expected '(' but found '20'",
        [](PathText& p) { p.frames = "( 0 0 0 ) ( 0 0 0 ) 40\n( 10 0 0 ) ( 0 0 0 ) 41\n20 0 0 ) ( 0 0 0 ) 42\n"; });
    // The file ends inside the second frame's orientation, after two of its three numbers, so the
    // reader meets the end of the text while it wants a float.
    add("truncated", "couldn't read expected floating point number", [](PathText& p) {
        p.frames = "( 0 0 0 ) ( 0 0 0 ) 40\n( 10 0 0 ) ( 0 0";
        p.tail = "";
    });
    // Unlike 3000000000 this count fits into 32 bits and passes the range check. The refusal must
    // come from the missing fourth frame, so the reader may not depend on getting memory for two
    // billion frames first.
    add("huge count in a short file", "couldn't find expected '('", [](PathText& p) {
        p.numFrames = "2000000000";
        p.tail = "";
    });
    // After the two counted frames the reader wants the closing brace and meets the third frame's
    // parenthesis instead.
    add("more frames than counted", "expected '}' but found '('", [](PathText& p) { p.numFrames = "2"; });
    // The number is well formed but beyond the largest float, about 3.4e38, so it is the check of
    // the value and not the parser that refuses it. Frames are numbered from 0 in the message.
    add("huge coordinate", "Invalid camera frame 1",
        [](PathText& p) { p.frames = "( 0 0 0 ) ( 0 0 0 ) 40\n( 1e39 0 0 ) ( 0 0 0 ) 41\n( 20 0 0 ) ( 0 0 0 ) 42\n"; });
    add("flat field of view", "Invalid camera frame 2",
        [](PathText& p) { p.frames = "( 0 0 0 ) ( 0 0 0 ) 40\n( 10 0 0 ) ( 0 0 0 ) 41\n( 20 0 0 ) ( 0 0 0 ) 0\n"; });
    return table;
}

TEST_F(CameraAnims, EveryMalformedFileIsRefusedWithItsMessageAtTheLoad) {
    StartWithPlayer();
    for (const Malformed& bad : MalformedPaths()) {
        const std::string error = SpawnError(bad.path);
        // Searching backwards from position 0 can match just at the start, so this tests that the
        // error begins with the file's name. The line number that follows is not compared.
        EXPECT_EQ(error.rfind("file /test/cameras/path.md5camera, line ", 0), 0u) << bad.what << ": " << error;
        EXPECT_NE(error.find(bad.message), std::string::npos) << bad.what << ": " << error;
    }
    // Spawned in the same game after all the refusals, which shows both that the default text is
    // valid and that a refused camera leaves nothing behind that stops a later one of the same
    // name from loading and playing.
    EXPECT_EQ(SpawnError(PathText()), "") << "the unchanged text loads";
    zkCameraAnim* camera = static_cast<zkCameraAnim*>(gameLocal.FindEntity("path"));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetFrames().Num(), 3);
    EXPECT_EQ(camera->GetFrameRate(), 24);
    camera->ProcessEvent(&EV_Camera_Start);
    EXPECT_GT(PlayUntilStopped(camera), 0);
}

TEST_F(CameraAnims, MissingKeysAndFilesAreGameErrorsNamingTheCamera) {
    StartWithPlayer();
    // Spawns without SpawnPath, which would add the very keys and the file whose absence is tested
    // here.
    const auto spawnError = [this](const Keys& keys) {
        try {
            SpawnClass<zkCameraAnim>(keys);
        } catch (const zkException& error) {
            return std::string(error.error);
        }
        return std::string();
    };
    EXPECT_EQ(spawnError({{"name", "a"}}), "Missing 'anim' key on 'a'");
    EXPECT_EQ(spawnError({{"name", "b"}, {"anim", "fly"}}), "Missing 'anim fly' key on 'b'");
    // The key asks for .md5anim and the message names .md5camera, the file that was really looked
    // for.
    EXPECT_EQ(spawnError({{"name", "c"}, {"anim", "fly"}, {"anim fly", "cameras/none.md5anim"}}),
              "Unable to load 'cameras/none.md5camera' on 'c'");
}

TEST_F(CameraAnims, At60FramesASecondEachTicShowsOneWholeFrame) {
    StartWithPlayer();
    zkCameraAnim* camera = SpawnPath(Path(10, 60));
    camera->Start();
    const int start = camera->GetStartTime();
    // At this rate a frame lasts one 16 ms tic, not 1000 / 60 = 16.67 ms. The values lie on both
    // sides of the tic borders: 15 still shows frame 0, 16 shows frame 1 and 127 shows frame 7.
    // The comparison is exact because nothing is blended.
    for (int elapsed : {0, 8, 15, 16, 24, 31, 32, 100, 127}) {
        EXPECT_EQ(FrameAt(camera, start + elapsed), static_cast<float>(elapsed / 16)) << elapsed;
        EXPECT_EQ(ViewAt(camera, start + elapsed).fov_horizontal, FovXFor(static_cast<float>(40 + elapsed / 16)));
    }
}

TEST_F(CameraAnims, OtherRatesBlendPositionOrientationAndFieldOfView) {
    StartWithPlayer();
    PathText path = Path(3, 24);
    // Frame 1 is turned 90 degrees about z.
    path.frames = "( 0 0 0 ) ( 0 0 0 ) 40\n( 10 0 0 ) ( 0 0 0.70710677 ) 50\n( 20 0 0 ) ( 0 0 0.70710677 ) 50\n";
    // The two origins give an offset of 5 - 2 = 3 along x, which is added to each position of the
    // path.
    zkCameraAnim* camera = SpawnPath(path, {{"origin", "5 0 0"}, {"old_origin", "2 0 0"}});
    camera->Start();
    const int start = camera->GetStartTime();
    // 20 ms at 24 frames a second is 0.48 of a frame.
    const renderViewParms_t& view = ViewAt(camera, start + 20);
    EXPECT_NEAR(view.viewOrigin.x, 4.8f + 3.0f, 1e-4f) << "blended, moved by origin - old_origin";
    // The field of view is blended in degrees before the conversion: 40 * 0.52 + 50 * 0.48 = 44.8.
    EXPECT_NEAR(view.fov_horizontal, FovXFor(40.0f * 0.52f + 50.0f * 0.48f), 1e-4f);
    const float yaw = std::atan2(view.viewAxis[0].y, view.viewAxis[0].x) * 180.0f / 3.14159265f;
    // The file gives x, y and z of a unit quaternion; z = sin 45 stands for a turn of 90 degrees.
    // The blend must turn evenly, to 43.2 degrees: a normalized straight blend would give about
    // 43.1 and miss the tolerance. The sign of the turn is left open.
    EXPECT_NEAR(std::fabs(yaw), 90.0f * 0.48f, 0.01f);
    EXPECT_NEAR(ViewAt(camera, start - 100).viewOrigin.x, 3.0f, 1e-4f) << "before its start: the first frame";
}

TEST_F(CameraAnims, CutsSkipTheirFramesAndShortenThePlay) {
    StartWithPlayer();
    zkCameraAnim* camera = SpawnPath(Path(30, 60, {10, 20}), {{"cycle", "2"}});
    camera->Start();
    const int start = camera->GetStartTime();
    // Pairs of timeline frame and file frame. Each cut drops the one file frame it names: 9 is
    // followed by 11 and 19 by 21, so from the second cut on the file is two frames ahead of the
    // timeline.
    const std::pair<int, int> shown[] = {{0, 0}, {9, 9}, {10, 11}, {17, 18}, {18, 19}, {19, 21}, {26, 28}};
    for (const auto& [timeline, file] : shown) {
        EXPECT_EQ(FrameAt(camera, start + 16 * timeline), static_cast<float>(file)) << timeline;
    }
    EXPECT_EQ(camera->GetStartTime(), start);
    // Timeline frame 27 would show file frame 29, past the last pair to blend: the second play
    // starts (30 - 2) frames after the first, and shows its first frame.
    EXPECT_EQ(FrameAt(camera, start + 16 * 27), 0.0f);
    // The length is 28 * 1000 / 60 = 466 ms in integers, while the look came at 16 * 27 = 432 ms.
    // The new start is thus still ahead, and a look before the start holds the first frame. The
    // cycle count drops from 2 to 1 at the same moment.
    EXPECT_EQ(camera->GetStartTime(), start + 28 * 1000 / 60);
    EXPECT_EQ(camera->GetCycle(), 1);
}

TEST_F(CameraAnims, ASingleFrameIsShownForEverAndNeverEnds) {
    StartWithPlayer();
    zkCameraAnim* camera = SpawnPath(Path(1, 24));
    camera->Start();
    // Even a requested skip, which ends longer paths, must not end this one: with one frame there
    // is no pair to blend and so no end to pass.
    gameLocal.cinematicSkipRequested = true;
    for (int elapsed : {0, 1000, 100000}) {
        EXPECT_EQ(FrameAt(camera, camera->GetStartTime() + elapsed), 0.0f);
        camera->Think();
        EXPECT_EQ(gameLocal.GetCamera(), camera) << elapsed;
    }
    gameLocal.cinematicSkipRequested = false;
}

// A play has `cycle` passes; at the end of the last the targets are activated with the activator.
TEST_F(CameraAnims, CyclesPlayTheGivenNumberOfTimesThenStopAndActivateTheTargets) {
    StartWithPlayer();
    SpawnTarget("after");
    // The key's value and the number of passes it gives: no key, 0 and 1 all mean a single pass.
    const std::pair<const char*, int> cycles[] = {{nullptr, 1}, {"0", 1}, {"1", 1}, {"3", 3}};
    int index = 0;
    for (const auto& [cycle, plays] : cycles) {
        // The cameras of earlier rounds are still in the map, so each round uses a name and a file
        // of its own.
        const std::string name = "path" + std::to_string(index++);
        mapLogicActivations.clear();
        Keys keys = {{"target", "after"}};
        if (cycle != nullptr) {
            keys.push_back({"cycle", cycle});
        }
        zkCameraAnim* camera = SpawnPath(Path(4, 24), keys, name.c_str());
        Frame();
        camera->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
        EXPECT_EQ(gameLocal.GetCamera(), camera);
        EXPECT_TRUE((camera->thinkFlags & THINK_GENERAL) != 0);
        const int played = PlayUntilStopped(camera);
        // A pass of four frames at 24 a second: 166 ms; the last ends past frame 2 (125 ms).
        EXPECT_GE(played, 166 * (plays - 1) + 125) << (cycle != nullptr ? cycle : "none");
        // The end is seen just when a frame runs, hence the slack of two 16 ms tics. With three
        // passes the play takes from 166 * 2 + 125 = 457 ms to below 489 ms.
        EXPECT_LT(played, 166 * (plays - 1) + 125 + 32) << (cycle != nullptr ? cycle : "none");
        EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by " + std::string(player->GetName())});
        EXPECT_EQ(camera->thinkFlags & THINK_GENERAL, 0);
    }
}

// The game keeps its camera while the player is dead: the end is told once, when the camera goes.
TEST_F(CameraAnims, AnEndWhileThePlayerIsDeadIsToldOnceTheCameraGoes) {
    StartWithPlayer();
    SpawnTarget("after");
    zkCameraAnim* camera = SpawnPath(Path(4, 24), {{"target", "after"}});
    Frame();
    camera->Start();
    player->health = 0;
    // Thirty frames are 480 ms, far beyond the path's end at 125 ms, so the end is looked at many
    // times while the camera is kept.
    for (int i = 0; i < 30; i++) {
        Frame();
    }
    EXPECT_EQ(gameLocal.GetCamera(), camera);
    EXPECT_EQ(player->GetRenderView()->viewOrigin.x, 30.0f) << "the kept camera shows its last frame";
    EXPECT_TRUE(mapLogicActivations.empty()) << "not at every view past the end";
    player->health = 100;
    Frame();
    Frame();
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    // The camera was started directly and not by an activation, so its targets are activated
    // without an activator.
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by nobody"});
}

TEST_F(CameraAnims, ACycleOfMinusOnePlaysOnWithoutEnd) {
    StartWithPlayer();
    zkCameraAnim* camera = SpawnPath(Path(4, 24), {{"cycle", "-1"}});
    camera->ProcessEvent(&EV_Camera_Start);
    const int start = camera->GetStartTime();
    // 200 frames are 3200 ms, about nineteen passes of 166 ms. The start time moves on with each
    // pass, while the count of -1 is not used up.
    for (int i = 0; i < 200; i++) {
        Frame();
    }
    EXPECT_EQ(gameLocal.GetCamera(), camera);
    EXPECT_GT(camera->GetStartTime(), start + 10 * 166);
    EXPECT_EQ(camera->GetCycle(), -1);
}

// A camera first looked at long after its start (a restored one, or one
// shown on a screen) goes through the plays behind it in one step, ending
// where looking at it every tic would have left it.
TEST_F(CameraAnims, ALateLookSkipsThePlaysBehindItAsTicByTicViewingWould) {
    StartWithPlayer();
    zkCameraAnim* stepped = SpawnPath(Path(5, 24, {3}), {{"cycle", "9"}}, "stepped");
    zkCameraAnim* jumped = SpawnPath(Path(5, 24, {3}), {{"cycle", "9"}}, "jumped");
    stepped->Start();
    jumped->Start();
    const int start = gameLocal.time;
    // Looks at one camera each tic while the other is left alone. Five frames with one cut last 4
    // * 1000 / 24 = 166 ms, so 1200 ms hold about seven passes.
    for (int time = start; time <= start + 1200; time += 16) {
        ViewAt(stepped, time);
    }
    EXPECT_EQ(FrameAt(jumped, start + 1200 - 1200 % 16), FrameAt(stepped, start + 1200 - 1200 % 16));
    EXPECT_EQ(jumped->GetStartTime(), stepped->GetStartTime());
    EXPECT_EQ(jumped->GetCycle(), stepped->GetCycle());
    // Guards the comparisons above: both cameras would also agree if neither had restarted at all.
    EXPECT_LT(jumped->GetCycle(), 9);

    // Plays of 2 ms for ever, looked at a million seconds later: at once.
    zkCameraAnim* forever = SpawnPath(Path(2, 1000), {{"cycle", "-1"}}, "forever");
    forever->Start();
    // About 500 million passes lie behind this look, so they have to be worked out and not stepped
    // through one by one. The sum still fits into an int.
    const int late = gameLocal.time + 1000000000;
    const float frame = FrameAt(forever, late);
    EXPECT_GE(frame, 0.0f);
    EXPECT_LE(frame, 1.0f);
    EXPECT_LT(late - forever->GetStartTime(), 2 * 2);
    EXPECT_EQ(gameLocal.GetCamera(), forever);
}

// A play of 0 ms (every frame cut, or more than 1000 frames a second over
// one frame) would restart at the same time for ever: it plays once.
TEST_F(CameraAnims, APlayOfNoLengthIsNotRepeated) {
    StartWithPlayer();
    SpawnTarget("after");
    // Three cuts in three frames leave 3 - 3 = 0 frames to play. Frame 1 is cut twice, so a
    // repeated cut is accepted and counts again.
    PathText allCut = Path(3, 24, {1, 1, 2});
    // One frame is left after the cut, and 1 * 1000 / 2000 is 0 in integers.
    PathText fast = Path(2, 2000, {1});
    int index = 0;
    for (const PathText* path : {&allCut, &fast}) {
        const std::string name = "path" + std::to_string(index++);
        zkCameraAnim* camera = SpawnPath(*path, {{"cycle", "-1"}, {"target", "after"}}, name.c_str());
        Frame();
        mapLogicActivations.clear();
        camera->Start();
        EXPECT_LE(PlayUntilStopped(camera), 64) << name;
        EXPECT_EQ(gameLocal.GetCamera(), nullptr);
        EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by nobody"}) << name;
    }
}

TEST_F(CameraAnims, AtItsEndItHandsTheViewToTheCameraItActivates) {
    StartWithPlayer();
    PathText second = Path(3, 24);
    // Positions far from those of the first path, so that an x of 500 can come just from the
    // second camera.
    second.frames = "( 500 0 0 ) ( 0 0 0 ) 40\n( 510 0 0 ) ( 0 0 0 ) 41\n( 520 0 0 ) ( 0 0 0 ) 42\n";
    zkCameraAnim* next = SpawnPath(second, {}, "next");
    zkCameraAnim* first = SpawnPath(Path(3, 24), {{"target", "next"}});
    Frame();
    first->Start();
    const int start = first->GetStartTime();
    EXPECT_NEAR(FrameAt(first, start + 60), 1.44f, 1e-4f);
    EXPECT_EQ(gameLocal.GetCamera(), first);
    // The first path ends after two frame steps, at 83 ms. This look at 100 ms stops it, which
    // activates its target, and the view asked of the first camera is filled by the second, which
    // starts at this very time.
    const renderViewParms_t& view = ViewAt(first, start + 100);
    EXPECT_EQ(gameLocal.GetCamera(), next);
    EXPECT_EQ(view.viewOrigin.x, 500.0f) << "the started camera's first frame fills the view";
    EXPECT_EQ(player->GetRenderView()->viewOrigin.x, 500.0f);
}

TEST_F(CameraAnims, ThePlayerSeesThroughItWhileItPlays) {
    StartWithPlayer();
    zkCameraAnim* camera = SpawnPath(Path(3, 24));
    camera->Start();
    Frame();
    EXPECT_NE(player->GetRenderView()->viewOrigin, player->GetEyePosition());
    EXPECT_EQ(player->GetRenderView()->viewOrigin, camera->GetRenderView()->viewOrigin);
    EXPECT_EQ(player->GetRenderView()->width, static_cast<int>(zkRenderSystem::SCREEN_WIDTH));
    PlayUntilStopped(camera);
    EXPECT_EQ(player->GetRenderView()->viewOrigin, player->GetEyePosition());
}

// A camera started after the player built this frame's view shows in that frame's view already; a view
// left from an earlier frame is rebuilt by the player's next think instead.
TEST_F(CameraAnims, AStartAfterThePlayersViewOfThisFrameRebuildsThatView) {
    StartWithPlayer();
    zkCameraAnim* camera = SpawnPath(Path(3, 24));
    Frame();
    ASSERT_NE(player->renderView, nullptr);
    ASSERT_EQ(player->renderView->viewTimeMs, gameLocal.time) << "the player's think built this frame's view";
    const zkVec3 ownView = player->renderView->viewOrigin;
    // The camera's first frame stands at the world's origin. If the player's own view were there
    // too, the check after the start would hold without any rebuild.
    ASSERT_NE(ownView, vec3Zero);
    camera->Start();
    EXPECT_EQ(player->renderView->viewOrigin, vec3Zero) << "the camera's first frame";

    camera->Stop();
    // Builds the player's own view again after the stop, so that the second start has something to
    // leave alone.
    player->CalculateRenderView();
    ASSERT_EQ(player->renderView->viewOrigin, ownView);
    // Makes the view look one tic old, although the clock has not moved.
    player->renderView->viewTimeMs = gameLocal.time - USERCMD_MSEC;
    camera->Start();
    EXPECT_EQ(player->renderView->viewOrigin, ownView) << "an earlier frame's view is left to the next think";
}

TEST_F(CameraAnims, ActivationSwitchesPlayAndStoppingAnotherCamerasTurnDoesNothing) {
    StartWithPlayer();
    SpawnTarget("after");
    zkCameraAnim* camera = SpawnPath(Path(30, 24), {{"target", "after"}});
    zkCameraAnim* other = SpawnPath(Path(30, 24), {{"target", "after"}}, "other");
    Frame();
    camera->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(gameLocal.GetCamera(), camera);
    // Both cameras have the same target, so an activation by the wrong camera would show in the
    // list.
    other->ProcessEvent(&EV_Camera_Stop);
    EXPECT_EQ(gameLocal.GetCamera(), camera);
    EXPECT_TRUE(mapLogicActivations.empty()) << "a camera that is not current does not stop";
    // A second activation of the playing camera stops it. The targets are told the activator of
    // this one, the player, and not the null one that started the play.
    camera->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by " + std::string(player->GetName())});
}

TEST_F(CameraAnims, AScriptWaitsForTheEndAndASecondWaiterIsTurnedAway) {
    // Has to be added before the map starts, which is when the script is compiled. `released`
    // counts the threads that got past the wait, so it tells how many are still held.
    TestHost().fileSystem.AddFile("maps/tiny.script", "scriptEvent void waitFor(entity ent);\n"
                                                      "scriptEvent void start();\n"
                                                      "float released;\n"
                                                      "void waitForCamera() { sys.waitFor($path); released++; }\n"
                                                      "void play() { $path.start(); waitForCamera(); }\n");
    StartWithPlayer();
    zkCameraAnim* camera = SpawnPath(Path(4, 24));
    const auto startThread = [] {
        auto* thread = new zkThread(gameLocal.program.FindFunction("waitForCamera"));
        // Read before Start, because the thread can run to its end inside that call, as the first
        // one below does, and should not be touched afterwards.
        const int number = thread->GetThreadNum();
        thread->Start();
        return number;
    };
    startThread();
    EXPECT_EQ(ScriptFloat("released"), 1.0f) << "no wait while the camera is not playing";
    camera->Start();
    const int first = startThread();
    EXPECT_EQ(camera->GetWaitingThread(), first);
    startThread();
    EXPECT_EQ(ScriptFloat("released"), 2.0f) << "the second waiter went on at once";
    EXPECT_EQ(camera->GetWaitingThread(), first);
    PlayUntilStopped(camera);
    // The stop frees the waiting thread; one more frame gives it the chance to run on and raise
    // the count.
    Frame();
    EXPECT_EQ(ScriptFloat("released"), 3.0f);
    EXPECT_EQ(camera->GetWaitingThread(), 0);

    (new zkThread(gameLocal.program.FindFunction("play")))->Start();
    EXPECT_EQ(gameLocal.GetCamera(), camera) << "started by the script, which waits for the end";
    PlayUntilStopped(camera);
    Frame();
    EXPECT_EQ(ScriptFloat("released"), 4.0f);
}

TEST_F(CameraAnims, SkippingACinematicEndsThePathWithoutDrawingIt) {
    StartWithPlayer();
    zkCameraAnim* camera = SpawnPath(Path(5, 10, {2}));
    camera->Start();
    gameLocal.cinematicSkipRequested = true;
    // The end while skipping is past frame count + cut count - 2 = 4 of the timeline.
    gameLocal.time = camera->GetStartTime() + 499;
    // A frame lasts 100 ms here, so 499 ms is still timeline frame 4, which is not past the limit.
    // One millisecond later it is frame 5 and the play ends.
    camera->Think();
    EXPECT_EQ(gameLocal.GetCamera(), camera);
    gameLocal.time = camera->GetStartTime() + 500;
    camera->Think();
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    gameLocal.cinematicSkipRequested = false;
}

TEST_F(CameraAnims, ASkippedCinematicRunsToTheEndOfThePathInOneFrame) {
    StartWithPlayer();
    SpawnTarget("after");
    zkCameraAnim* camera = SpawnPath(Path(30, 24), {{"target", "after"}});
    Frame();
    camera->Start();
    const int start = gameLocal.time;
    // A running game has its cvar values; the skip limit's default is 600 seconds.
    const ScopedCVarValue skipLimit(g_cinematicMaxSkipTime, 600);
    EXPECT_TRUE(gameLocal.SkipCinematic());
    // A single call has to carry the game through the path's 29 steps, 1208 ms, instead of the
    // usual 16 ms.
    Frame();
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    EXPECT_GE(gameLocal.time - start, 29 * 1000 / 24) << "the whole path went by";
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by nobody"});
}

TEST_F(CameraAnims, AnInstantSkipEndsThePlayAsItsEndWould) {
    StartWithPlayer();
    SpawnTarget("after");
    zkCameraAnim* camera = SpawnPath(Path(30, 24), {{"target", "after"}, {"instantSkip", "1"}});
    Frame();
    camera->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    // Unlike the skip without the key, this one returns false and needs no further frame: the
    // camera has already stopped and told its targets when the call returns.
    EXPECT_FALSE(gameLocal.SkipCinematic());
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    EXPECT_EQ(camera->thinkFlags & THINK_GENERAL, 0);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by " + std::string(player->GetName())});
}

TEST_F(CameraAnims, TheDebugCvarsReportStartCutsStopAndTheFrame) {
    StartWithPlayer();
    // Six frames of 20 ms with a cut at frame 2: five frames are played.
    zkCameraAnim* camera = SpawnPath(Path(6, 50, {2}));
    const ScopedCVarValue debug(g_debugCinematic, 1);
    const ScopedCVarValue info(g_showcamerainfo, 1);
    // Drops what spawning printed, so that the output compared below begins with the start
    // message.
    TestHost().common.Clear();
    camera->Start();
    const int start = camera->GetStartTime();
    for (int elapsed : {20, 40, 60, 80}) {
        ViewAt(camera, start + elapsed);
    }
    // ViewAt moves the time without running a frame, so the frame number is the same in all the
    // messages. File frames are printed counted from 1: at 40 ms timeline frame 2 is file frame 3,
    // shown as 3 after the cut is reported.
    const std::string prefix = std::to_string(gameLocal.frameNumber) + ": 'path' ";
    EXPECT_EQ(Output(), prefix + "start\n" + "^5Frame: ^72/5\n\n\n" + prefix + "cut 1\n" + "^5Frame: ^73/5\n\n\n" +
                            "^5Frame: ^74/5\n\n\n" + prefix + "stop\n" + "^5Frame: ^75/5\n\n\n");
}

TEST_F(CameraAnims, APlayingCameraPlaysOnAfterALoad) {
    StartWithPlayer();
    SpawnTarget("after");
    zkCameraAnim* camera = SpawnPath(Path(30, 24), {{"target", "after"}, {"origin", "4 0 0"}, {"old_origin", "1 0 0"}});
    Frame();
    camera->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    const int startTime = camera->GetStartTime();
    // Copied before the save, because the load replaces the player and its view.
    const zkVec3 seen = player->GetRenderView()->viewOrigin;
    const std::string saved = Save();

    ASSERT_EQ(LoadError(saved), "");
    auto* back = static_cast<zkCameraAnim*>(gameLocal.FindEntity("path"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->IsType(zkCameraAnim::Type));
    EXPECT_EQ(gameLocal.GetCamera(), back);
    EXPECT_EQ(back->GetStartTime(), startTime);
    EXPECT_EQ(back->GetFrames().Num(), 30) << "the file is read again";
    zkPlayer* loadedPlayer = gameLocal.GetLocalPlayer();
    ASSERT_NE(loadedPlayer, nullptr);
    EXPECT_EQ(loadedPlayer->GetRenderView()->viewOrigin, seen) << "same time, same frame, same offset";
    mapLogicActivations.clear();
    EXPECT_GT(PlayUntilStopped(back), 0);
    // The activator has to come through the save as well: it is given to the targets at the end of
    // the play, long after the activation.
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by " + std::string(loadedPlayer->GetName())});
}

TEST_F(CameraAnims, AHostileSaveOrAFileChangedSinceTheSaveFailsTheLoad) {
    StartWithPlayer();
    // The offset's parts, 3.125 and 7.5, are exact in binary, so its bytes in the save can be
    // searched for. Unusual values make a chance match unlikely.
    zkCameraAnim* camera = SpawnPath(Path(30, 24), {{"origin", "4.125 7.5 0"}, {"old_origin", "1 0 0"}});
    camera->Start();
    Frame();
    const std::string saved = Save();
    // The offset (3.125 7.5 0) follows the waiting thread's 0.
    const float offset[3] = {3.125f, 7.5f, 0.0f};
    std::string pattern(4, '\0');
    pattern.append(reinterpret_cast<const char*>(offset), sizeof(offset));
    const size_t at = saved.find(pattern);
    ASSERT_NE(at, std::string::npos);
    std::string hostile = saved;
    const float nan = std::nanf("");
    // Skips the four bytes of the waiting thread and overwrites the offset's x alone; the rest of
    // the save stays valid, so the offset check must be what refuses it.
    hostile.replace(at + 4, 4, reinterpret_cast<const char*>(&nan), 4);
    EXPECT_NE(LoadError(hostile).find("bad offset on 'path'"), std::string::npos);

    PathText changed = Path(30, 24);
    // Now the save is intact and the file is bad. The frames are read from the file at the load,
    // so the reader's own error has to fail it.
    changed.frameRate = "0";
    TestHost().fileSystem.AddFile("cameras/path.md5camera", changed.Text());
    EXPECT_NE(LoadError(saved).find("Invalid framerate: 0"), std::string::npos);

    TestHost().fileSystem.AddFile("cameras/path.md5camera", Path(30, 24).Text());
    // After two failed loads the same save with the right file must still load, and the camera
    // play on for a few frames.
    ASSERT_EQ(LoadError(saved), "");
    for (int i = 0; i < 4; i++) {
        Frame();
    }
    EXPECT_NE(gameLocal.GetCamera(), nullptr);
}

// The data set's demo path: half a turn around the hall turntable, facing it.
TEST_F(CameraAnims, TheDemoFlybyCirclesTheTurntableFacingItAndEnds) {
    // The definition and the path are the ones in the data folder, so this test also fails if that
    // data is changed to another flight.
    decls.AddDefinitions(ReadTestData("../../data/base/def/cameras.def"));
    TestHost().fileSystem.AddFile("cameras/demo_flyby.md5camera",
                                  ReadTestData("../../data/base/cameras/demo_flyby.md5camera"));
    StartWithPlayer();
    zkDict args;
    args.Set("classname", "camera_demo_flyby");
    zkEntity* spawned = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spawned));
    ASSERT_TRUE(spawned->IsType(zkCameraAnim::Type));
    auto* camera = static_cast<zkCameraAnim*>(spawned);
    EXPECT_EQ(camera->GetFrames().Num(), 13);
    camera->ProcessEvent(&EV_Camera_Start);
    const zkVec3 turntable(96.0f, 96.0f, 48.0f);
    const int start = camera->GetStartTime();
    // Points on a circle of radius 160 around the turntable: 13 frames make 12 steps of 15
    // degrees. At 6 frames a second, 1500 ms is frame 9, or 135 degrees: x = 96 - 113.1371 =
    // -17.1371 and y = 96 + 113.1371 = 209.1371. The times fall on whole frames, so no blend cuts
    // the circle short.
    const std::pair<int, zkVec3> samples[] = {{0, zkVec3(256.0f, 96.0f, 48.0f)},
                                              {1000, zkVec3(96.0f, 256.0f, 48.0f)},
                                              {1500, zkVec3(-17.1371f, 209.1371f, 48.0f)}};
    for (const auto& [elapsed, origin] : samples) {
        const renderViewParms_t& view = ViewAt(camera, start + elapsed);
        EXPECT_NEAR((view.viewOrigin - origin).Length(), 0.0f, 1e-3f) << elapsed;
        zkVec3 toTurntable = turntable - view.viewOrigin;
        toTurntable.Normalize();
        // The product of two unit vectors is the cosine of the angle between them, so the camera
        // may look past the turntable by at most about 2.5 degrees.
        EXPECT_GT(view.viewAxis[0] * toTurntable, 0.999f) << elapsed;
    }
    // The samples left the clock at 1500 ms. It is set back so that PlayUntilStopped measures the
    // whole play from its start.
    gameLocal.time = start;
    EXPECT_GE(PlayUntilStopped(camera), 2000) << "twelve frame steps at 6 a second";
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
}

}  // namespace
