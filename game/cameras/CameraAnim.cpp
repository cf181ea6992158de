/*
 * Plays a camera path loaded from a text file, as a cinematic that can repeat and that reports its
 * end to a waiting script thread and to its targets. Start sets the start time and makes the
 * camera current; from then on each view is computed from the game time elapsed since that start,
 * not from a counter advanced per frame. ComputeView turns the time into a frame, moves on to the
 * next pass when one ends, and calls Stop after the last. The thinking flag doubles as the mark
 * that the camera is playing.
 */
#include "game/cameras/CameraAnim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/anim/Md5Text.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/player/Player.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"

const zkEventDef EV_Camera_Start("start", nullptr);
const zkEventDef EV_Camera_Stop("stop", nullptr);

ZK_CLASS_DECLARATION(zkCamera, zkCameraAnim)
ZK_EVENT(EV_Thread_SetCallback, zkCameraAnim::Event_ScriptSetCallback)
ZK_EVENT(EV_Camera_Stop, zkCameraAnim::Event_Stop)
ZK_EVENT(EV_Camera_Start, zkCameraAnim::Event_Start)
ZK_EVENT(EV_Activate, zkCameraAnim::Event_Activate)
ZK_END_CLASS

namespace {
// At 60 frames a second a frame is one game tic, shown whole.
constexpr float MAX_FRAME_FOV = 180.0f;

// A frame the view can be built from: finite numbers and a field of view a
// perspective projection can take.
bool IsUsableFrame(const cameraPathFrame_t& frame) {
    for (int i = 0; i < 3; i++) {
        if (!std::isfinite(frame.t[i]) || !std::isfinite(frame.q[i])) {
            return false;
        }
    }
    // A NaN field of view fails both comparisons, so it needs no finiteness test of its own.
    return frame.fov > 0.0f && frame.fov < MAX_FRAME_FOV;
}
}  // namespace

zkCameraAnim::zkCameraAnim()
    : waitingThread(0), offset(vec3Zero), frameRate(0), startTime(0), cycle(1), activator(0) {}

void zkCameraAnim::Spawn() {
    offset.Zero();
    // The path is stored in the coordinates it was made in; the offset carries it along when the
    // entity has been moved. With an old origin of 100 0 0 and the entity at 164 0 0, the offset
    // is 64 0 0, and a frame at 110 0 0 is shown at 174 0 0.
    if (spawnArgs.FindKey("old_origin") != nullptr) {
        zkVec3 oldOrigin;
        spawnArgs.GetVector("old_origin", "0 0 0", oldOrigin);
        offset = GetPhysics()->GetOrigin() - oldOrigin;
    }
    cinematic = true;
    LoadCameraFile();
}

void zkCameraAnim::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(waitingThread);
    savefile->WriteVec3(offset);
    savefile->WriteInt(frameRate);
    savefile->WriteInt(startTime);
    savefile->WriteInt(cycle);
    savefile->WriteInt(activator);
}

void zkCameraAnim::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(waitingThread);
    savefile->ReadVec3(offset);
    savefile->ReadInt(frameRate);
    savefile->ReadInt(startTime);
    savefile->ReadInt(cycle);
    savefile->ReadInt(activator);
    for (int i = 0; i < 3; i++) {
        if (!std::isfinite(offset[i])) {
            savefile->Error("zkCameraAnim::Restore : bad offset on '%s'", GetName());
        }
    }
    // The frames and cuts are not in the savegame, so they are read again from the file named by
    // the spawn arguments. This also replaces the restored frame rate with the file's.
    LoadCameraFile();
}

// The file is found in two steps: "anim" gives a name, and the key "anim <name>" gives the path,
// whose extension is then replaced. Both lists are emptied first, because the parser appends to
// them.
void zkCameraAnim::LoadCameraFile() {
    if (spawnArgs.FindKey("anim") == nullptr) {
        gameLocal.Error("Missing 'anim' key on '%s'", GetName());
    }
    const zkStr anim = spawnArgs.GetString("anim");
    zkStr fileName = spawnArgs.GetString(FormatTemp("anim %s", anim.c_str()));
    if (fileName.Length() == 0) {
        gameLocal.Error("Missing 'anim %s' key on '%s'", anim.c_str(), GetName());
    }
    fileName.ReplaceExtension("md5camera");
    zkLexer parser(MD5_LEXER_FLAGS);
    if (!parser.LoadFile(fileName.c_str())) {
        gameLocal.Error("Unable to load '%s' on '%s'", fileName.c_str(), GetName());
    }
    cuts.Clear();
    cuts.SetGranularity(1);
    frames.Clear();
    frames.SetGranularity(1);
    ParseCameraFile(parser);
}

void zkCameraAnim::ParseCameraFile(zkLexer& parser) {
    Md5Expect(parser, "MD5Version");
    const int version = parser.ParseInt();
    if (version != MD5_VERSION) {
        Md5LoadError(parser, "Invalid version %d.  Should be version %d\n", version, MD5_VERSION);
    }
    Md5Expect(parser, "commandline");
    zkToken commandLine;
    if (!parser.ExpectAnyToken(&commandLine)) {
        Md5LoadError(parser, "expected the command line");
    }
    Md5Expect(parser, "numFrames");
    const int numFrames = parser.ParseInt();
    if (numFrames <= 0) {
        Md5LoadError(parser, "Invalid number of frames: %d", numFrames);
    }
    Md5Expect(parser, "frameRate");
    const int rate = parser.ParseInt();
    // The rate is a divisor in the timing code, so zero must not get past here.
    if (rate <= 0) {
        Md5LoadError(parser, "Invalid framerate: %d", rate);
    }
    frameRate = rate;
    ParseCuts(parser, numFrames);
    ParseFrames(parser, numFrames);
}

void zkCameraAnim::ParseCuts(zkLexer& parser, int numFrames) {
    Md5Expect(parser, "numCuts");
    const int numCuts = parser.ParseInt();
    if (numCuts < 0 || numCuts > numFrames) {
        Md5LoadError(parser, "Invalid number of camera cuts: %d", numCuts);
    }
    Md5Expect(parser, "cuts");
    Md5Expect(parser, "{");
    for (int i = 0; i < numCuts; i++) {
        const int cut = parser.ParseInt();
        // Cuts are indices into the stored frames. Frame 0 cannot be one, since a cut needs a
        // frame before it to end the earlier shot.
        if (cut < 1 || cut >= numFrames) {
            Md5LoadError(parser, "Invalid camera cut");
        }
        cuts.Append(cut);
    }
    Md5Expect(parser, "}");
}

void zkCameraAnim::ParseFrames(zkLexer& parser, int numFrames) {
    Md5Expect(parser, "camera");
    Md5Expect(parser, "{");
    for (int i = 0; i < numFrames; i++) {
        cameraPathFrame_t frame;
        if (!parser.Parse1DMatrix(3, frame.t.ToFloatPtr()) || !parser.Parse1DMatrix(3, frame.q.ToFloatPtr())) {
            Md5LoadError(parser, "expected a camera frame");
        }
        frame.fov = parser.ParseFloat();
        if (!IsUsableFrame(frame)) {
            Md5LoadError(parser, "Invalid camera frame %d", i);
        }
        frames.Append(frame);
    }
    Md5Expect(parser, "}");
}

void zkCameraAnim::Start() {
    // Read again at each start because playing counts it down. A missing or zero key means one
    // play; a negative one repeats without end, as StartNextPass lowers only positive counts.
    cycle = spawnArgs.GetInt("cycle");
    if (cycle == 0) {
        cycle = 1;
    }
    if (g_debugCinematic.GetBool()) {
        gameLocal.Printf("%d: '%s' start\n", gameLocal.frameNumber, GetName());
    }
    startTime = gameLocal.time;
    gameLocal.SetCamera(this);
    BecomeActive(THINK_GENERAL);
    // A player whose view of this frame is already built sees through the camera from this frame on.
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player != nullptr && player->renderView != nullptr && player->renderView->viewTimeMs == gameLocal.time) {
        player->CalculateRenderView();
    }
}

void zkCameraAnim::Stop() {
    if (gameLocal.GetCamera() != this) {
        return;
    }
    if (g_debugCinematic.GetBool()) {
        gameLocal.Printf("%d: '%s' stop\n", gameLocal.frameNumber, GetName());
    }
    BecomeInactive(THINK_GENERAL);
    gameLocal.SetCamera(nullptr);
    // The game keeps the camera while its player is dead; the end is told
    // once the camera really goes, not at every view in between.
    if (gameLocal.GetCamera() == this) {
        return;
    }
    // The thread number is cleared once the thread has been told, so a later Stop does not report
    // the same end again.
    if (waitingThread != 0) {
        zkThread::ObjectMoveDone(waitingThread, this);
        waitingThread = 0;
    }
    ActivateTargets(gameLocal.EntityForHandle(activator));
}

// Does work only while playing with a skip of the cinematic requested; otherwise the end of the
// path is noticed in ComputeView.
void zkCameraAnim::Think() {
    if ((thinkFlags & THINK_GENERAL) == 0 || !gameLocal.cinematicSkipRequested || frames.Num() < 2) {
        return;
    }
    if (PositionAt(gameLocal.time).realFrame > frames.Num() + cuts.Num() - 2 && !StartNextPass()) {
        Stop();
    }
}

// The length of one play in milliseconds, rounded down. Each cut takes one stored frame out of the
// running time: 92 frames with 2 cuts at 30 frames a second last 3000 ms. The result can be 0,
// which callers must handle before dividing by it.
int64_t zkCameraAnim::PassLength() const {
    return static_cast<int64_t>(frames.Num() - cuts.Num()) * MSEC_PER_SECOND / frameRate;
}

// Counts the finished play and returns false when none is left. A cycle of 3 goes to 2 and 1, each
// starting another play, then to 0, where it stays, so further calls keep returning false.
bool zkCameraAnim::StartNextPass() {
    if (cycle > 0) {
        cycle--;
    }
    // A play that takes no time would never get past the end: it is not repeated.
    const int64_t pass = PassLength();
    if (cycle == 0 || pass <= 0) {
        return false;
    }
    // Moved by a whole play instead of set to the current time, so time already run past the end
    // counts towards the new play.
    startTime = static_cast<int>(startTime + pass);
    return true;
}

// The elapsed time from which a play has reached its last frame, whatever its cuts, since cuts
// only bring the end nearer. The division rounds up: 32 frames at 24 a second give 1292 ms,
// because at 1291 ms the position is still in frame 30.
int64_t zkCameraAnim::SurelyEndedAfter() const {
    const int64_t lastFrame = frames.Num() - 1;
    if (frameRate == NOMINAL_TICS_PER_SECOND) {
        return lastFrame * USERCMD_MSEC;
    }
    return (lastFrame * MSEC_PER_SECOND + frameRate - 1) / frameRate;
}

// Jumps over plays that have passed completely, so that a long gap does not make ComputeView step
// through them one at a time. With 90 frames at 30 a second, a play lasts 3000 ms and has surely
// ended after 2967. At 10000 ms elapsed, 7033 lie beyond that, so an endless cycle skips 2 plays
// and continues with 4000 ms elapsed.
void zkCameraAnim::SkipWholePlays() {
    const int64_t pass = PassLength();
    const int64_t beyond = static_cast<int64_t>(gameLocal.time) - startTime - SurelyEndedAfter();
    if (pass <= 0 || beyond < pass) {
        return;
    }
    // Each of these plays would end at once if started in turn; the last play
    // of a counted cycle is left to end (or stop) the usual way.
    int64_t plays = beyond / pass;
    if (cycle > 0) {
        plays = std::min<int64_t>(plays, cycle - 1);
        cycle -= static_cast<int>(plays);
    }
    startTime = static_cast<int>(startTime + plays * pass);
}

// Converts a game time to a stored frame and the fraction towards the next. At 24 frames a second,
// 100 ms gives 2400, which is frame 2 with a fraction of 0.4. A time before the start gives frame
// -1, which ComputeView shows as the first frame.
zkCameraAnim::timelinePosition_t zkCameraAnim::PositionAt(int time) const {
    timelinePosition_t position{0, 0, 0.0f, 0};
    const int64_t elapsed = static_cast<int64_t>(time) - startTime;
    if (elapsed < 0) {
        position.realFrame = -1;
        position.frame = -1;
        return position;
    }
    if (frameRate == NOMINAL_TICS_PER_SECOND) {
        position.realFrame = elapsed / USERCMD_MSEC;
    } else {
        const int64_t frameTime = elapsed * frameRate;
        position.realFrame = frameTime / MSEC_PER_SECOND;
        position.lerp = static_cast<float>(frameTime % MSEC_PER_SECOND) * MS_TO_SECONDS;
    }
    position.frame = position.realFrame;
    position.cutsPassed = PassCuts(position.frame);
    return position;
}

// Turns a played frame into a stored one by stepping over each cut reached. With a cut at 10,
// played frame 9 stays 9 and blends towards stored frame 10, while played frame 10 becomes 11, so
// no blend crosses from one shot to the next. The loop stops at the first cut not reached and
// therefore relies on ascending cuts.
int zkCameraAnim::PassCuts(int64_t& frame) const {
    int passed = 0;
    for (int i = 0; i < cuts.Num() && frame >= cuts[i]; i++) {
        frame++;
        passed++;
    }
    return passed;
}

void zkCameraAnim::PrintCutChange(const timelinePosition_t& now) const {
    // The previous tic's cut count, from its frame at the file's rate.
    int64_t previousFrame = (static_cast<int64_t>(gameLocal.time) - startTime - USERCMD_MSEC) * frameRate / MSEC_PER_SECOND;
    if (PassCuts(previousFrame) != now.cutsPassed) {
        gameLocal.Printf("%d: '%s' cut %d\n", gameLocal.frameNumber, GetName(), now.cutsPassed);
    }
}

void zkCameraAnim::ComputeView(renderViewParms_t* view) {
    if (view == nullptr || frames.Num() == 0) {
        return;
    }
    SkipWholePlays();
    timelinePosition_t position = PositionAt(gameLocal.time);
    // The last stored frame has no successor to blend with, so reaching it ends the play. The
    // position is computed again after each new pass because the start time has moved.
    while (position.frame >= 0 && frames.Num() >= 2 && position.frame > frames.Num() - 2 && StartNextPass()) {
        position = PositionAt(gameLocal.time);
    }
    if (g_debugCinematic.GetBool()) {
        PrintCutChange(position);
    }
    // A path of a single frame has no end to reach: it shows that frame until something else stops
    // the camera.
    if (position.frame < 0 || frames.Num() < 2) {
        FillFrameView(view, 0, 0.0f);
    } else if (position.frame > frames.Num() - 2) {
        Stop();
        // Stopping may have started another camera; a camera the game kept shows its last frame.
        zkEntity* current = gameLocal.GetCamera();
        if (current != nullptr && current != this && current->IsType(zkCamera::Type)) {
            static_cast<zkCamera*>(current)->ComputeView(view);
            return;
        }
        FillFrameView(view, frames.Num() - 1, 0.0f);
    } else {
        FillFrameView(view, position.frame, position.lerp);
    }
    UpdatePVSAreasAt(view->viewOrigin);
    if (g_showcamerainfo.GetBool()) {
        gameLocal.Printf("^5Frame: ^7%lld/%d\n\n\n", static_cast<long long>(position.realFrame + 1),
                         frames.Num() - cuts.Num());
    }
}

// A nonzero lerp also reads the following frame, so the caller must pass 0 with the last one. The
// rotation is blended as a quaternion, the position and field of view linearly; the offset is
// added after the blend.
void zkCameraAnim::FillFrameView(renderViewParms_t* view, int64_t frame, float lerp) const {
    const cameraPathFrame_t& from = frames[static_cast<int>(frame)];
    float fov = from.fov;
    if (lerp == 0.0f) {
        view->viewAxis = from.q.ToQuat().ToMat3();
        view->viewOrigin = from.t + offset;
    } else {
        const cameraPathFrame_t& to = frames[static_cast<int>(frame) + 1];
        zkQuat q;
        q.Slerp(from.q.ToQuat(), to.q.ToQuat(), lerp);
        view->viewAxis = q.ToMat3();
        view->viewOrigin = from.t * (1.0f - lerp) + to.t * lerp + offset;
        fov = from.fov * (1.0f - lerp) + to.fov * lerp;
    }
    gameLocal.CalcFov(fov, view->fov_horizontal, view->fov_y);
}

// Returns 1 to the script when its thread will be told of the end, and 0 when this is not the
// current camera or another thread already waits. Only one thread can be held at a time.
void zkCameraAnim::Event_ScriptSetCallback() {
    if (gameLocal.GetCamera() == this && waitingThread == 0) {
        waitingThread = zkThread::CurrentThreadNum();
        zkThread::ReturnInt(1);
        return;
    }
    zkThread::ReturnInt(0);
}

void zkCameraAnim::Event_Activate(zkEntity* activatorEntity) {
    // Stored before the toggle, so the targets that Stop activates receive whoever activated the
    // camera last, not the one who started it.
    activator = gameLocal.HandleOf(activatorEntity);
    if ((thinkFlags & THINK_GENERAL) != 0) {
        Stop();
    } else {
        Start();
    }
}
