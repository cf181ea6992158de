#ifndef GAME_CAMERAANIM_H
#define GAME_CAMERAANIM_H

// A camera that plays a camera path from an md5camera text file: frames of
// position, orientation and field of view at a fixed rate, with camera cuts
// (frames that are jumped to, not blended into), optionally cycling, and
// telling a waiting script thread when it ends.

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/math/Quat.h"
#include "game/cameras/Camera.h"

class zkLexer;

extern const zkEventDef EV_Camera_Start;  // "start": plays the path from its first frame
extern const zkEventDef EV_Camera_Stop;   // "stop": ends the play

// One frame of a camera path. The orientation is the x, y, z of a unit
// quaternion; w is rebuilt as the square root of |1 - x² - y² - z²|.
struct cameraPathFrame_t {
    zkCQuat q;
    zkVec3 t;
    float fov;
};

class zkCameraAnim : public zkCamera {
    ZK_CLASS_PROTOTYPE(zkCameraAnim)

public:

    zkCameraAnim();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    // Ends the path early only while the game skips a cinematic (no view is drawn then).
    void Think() override;

    void ComputeView(renderViewParms_t* view) override;
    void Stop() override;
    // Makes this the current camera and plays the path from its first frame.
    void Start();

    int GetFrameRate() const { return frameRate; }
    int GetCycle() const { return cycle; }
    int GetStartTime() const { return startTime; }
    const zkList<int>& GetCuts() const { return cuts; }
    const zkList<cameraPathFrame_t>& GetFrames() const { return frames; }
    int GetWaitingThread() const { return waitingThread; }

    void Event_ScriptSetCallback();
    void Event_Stop() { Stop(); }
    void Event_Start() { Start(); }
    void Event_Activate(zkEntity* activator);

private:
    // Where the timeline stands at a game time: the file frame after the
    // cuts, the share of the way to the next frame and the cuts passed.
    struct timelinePosition_t {
        int64_t realFrame;  // frame of the timeline before the cuts
        int64_t frame;      // frame of the file
        float lerp;
        int cutsPassed;
    };

    void LoadCameraFile();
    void ParseCameraFile(zkLexer& parser);
    void ParseCuts(zkLexer& parser, int numFrames);
    void ParseFrames(zkLexer& parser, int numFrames);
    timelinePosition_t PositionAt(int time) const;
    // Moves a timeline frame past the cuts it reaches; returns how many it passed.
    int PassCuts(int64_t& frame) const;
    // The time one play of the path takes, in ms: the frames not cut away, at the frame rate.
    int64_t PassLength() const;
    // At the end of a play: true when another play starts (its start moved on by a play).
    bool StartNextPass();
    // The time from the start, in ms, past which the timeline is beyond its last frame whatever the cuts.
    int64_t SurelyEndedAfter() const;
    // Moves the start past the plays that lie wholly behind the present, in one step, so a
    // camera first looked at long after its start costs no more than one that just started.
    void SkipWholePlays();
    void PrintCutChange(const timelinePosition_t& now) const;
    void FillFrameView(renderViewParms_t* view, int64_t frame, float lerp) const;

    int waitingThread;        // script thread waiting for the end, 0 = none
    zkVec3 offset;            // added to every frame position
    int frameRate;            // frames per second from the file
    int startTime;            // game time of frame 0, ms
    int cycle;                // plays: 1 = once, n = n times, negative = for ever
    zkList<int> cuts;         // frames at which a cut occurs
    zkList<cameraPathFrame_t> frames;
    int activator;            // handle of the entity that activated it, 0 = none
};

#endif
