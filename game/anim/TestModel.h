#ifndef GAME_ANIM_TESTMODEL_H
#define GAME_ANIM_TESTMODEL_H

// The test model: a level designer's or animator's console tool that spawns
// any model, entity definition or model definition in front of the player,
// plays its anims in one of several modes, steps through frames, blends two
// anims and can carry a separate head whose joints follow the body. The
// game keeps one current test model (gameLocal.testModelEntity); the
// console commands below act on that one.
//
// A test model is never part of a save: the game leaves the current one
// out, and one kept in the world is discarded again as the save loads. It
// is removed through the event queue rather than deleted inside its own
// restore, because the rest of the load still holds pointers to it.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "framework/CmdSystem.h"
#include "game/entity/AnimatedEntity.h"
#include "game/physics/Physics_Parametric.h"

class zkCmdArgs;

class zkTestModel : public zkAnimatedEntity {
    ZK_CLASS_PROTOTYPE(zkTestModel)

public:
    // Animate modes of g_testModelAnimate (5 is only reached internally).
    enum animateMode_t : int {
        ANIMATE_CYCLE_ORIGIN_RESET = 0,    // cycle, the origin returns at each restart
        ANIMATE_CYCLE_FIXED_ORIGIN = 1,    // cycle with the origin offset removed
        ANIMATE_CYCLE_CONTINUOUS = 2,      // cycle, the origin travels on
        ANIMATE_FRAME_BY_FRAME = 3,        // one frame at a time, origin travels on
        ANIMATE_PLAY_ONCE = 4,             // play to the end and hold
        ANIMATE_FRAME_FIXED_ORIGIN = 5,    // one frame at a time, origin offset removed
        ANIMATE_APPLY_AGAIN = -1,          // the next Think applies the mode again
    };

    // A body joint copied onto a head joint every frame.
    struct copyJoints_t {
        jointModTransform_t mod;  // JMOD_LOCAL_OVERRIDE or JMOD_WORLD_OVERRIDE
        int from;                 // body joint
        int to;                   // head joint
    };

    ~zkTestModel() override;

    void Spawn();
    void Think() override;
    // Writes nothing: a test model is no part of a save.
    void Save(zkSaveGame*) const {}
    // Discards the restored object once the load is complete.
    void Restore(zkRestoreGame* savefile);

    // The console commands, acting on the current test model.
    static void TestModel_f(const zkCmdArgs& args);
    static void TestSkin_f(const zkCmdArgs& args);
    static void TestShaderParm_f(const zkCmdArgs& args);
    static void KeepTestModel_f(const zkCmdArgs& args);
    static void TestAnim_f(const zkCmdArgs& args);
    static void TestParticleStopTime_f(const zkCmdArgs& args);
    static void NextAnim_f(const zkCmdArgs& args);
    static void PrevAnim_f(const zkCmdArgs& args);
    static void NextFrame_f(const zkCmdArgs& args);
    static void PrevFrame_f(const zkCmdArgs& args);
    static void TestBlend_f(const zkCmdArgs& args);
    static void ArgCompletion_TestModel(const zkCmdArgs& args, argCompletionCallback_t callback);
    static void ArgCompletion_TestAnim(const zkCmdArgs& args, argCompletionCallback_t callback);

    // The anim under test by name; prints why when the model has no such anim.
    void TestAnim(const char* name);
    // Steps the anim number by one (wrapping) and makes it the anim under test.
    void NextAnim();
    void PrevAnim();
    // Steps the frame of the frame-by-frame modes by one (wrapping).
    void NextFrame();
    void PrevFrame();
    // Cycles anim1, then blends into anim2 over the frames.
    void BlendAnim(const char* anim1, const char* anim2, int frames);

    zkEntity* GetHead() const;
    // The head's animator, looked up through the head's handle each time so
    // that a head removed by other means is never reached; null without a head.
    zkAnimator* HeadAnimator() const;

    int head = 0;                          // handle of the head entity, 0 without one
    zkPhysics_Parametric physicsObj;
    zkStr animname;                        // full name of the anim under test
    int anim = 0;                          // anim under test, 0 = none
    int headAnim = 0;                      // head anim, 0 = none
    int mode = ANIMATE_CYCLE_ORIGIN_RESET; // the animate mode last applied
    int frame = 1;                         // frame of the frame-by-frame modes, 1-based
    int starttime = 0;                     // when the anim under test was (re)started, ms
    int animtime = 0;                      // length used for restarting in mode 0, ms
    zkList<copyJoints_t> copyJoints;

private:
    void SpawnPhysics();
    void SpawnHead(const zkVec3& modelOffset);
    void ReadCopyJoints();
    void ApplyAnimateMode(int newMode);
    void PlayOnce(int blendTime);
    void CopyJointsToHead();
    void TurnAndLinkClip();
    void ShowFrame();
    void StopBodyAndHeadSounds();
    // Makes the anim current: start time, length, name and a matching head anim.
    void SelectAnim(int animNum, const char* headAnimName, bool reportMissingIdle);
    void StepToAnim(int animNum);
    void PrintAnimInfo() const;
    bool FrameSteppingAllowed() const;
    void ShowSteppedFrame();
    void Event_Footstep();
};

#endif
