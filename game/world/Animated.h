#ifndef GAME_ANIMATED_H
#define GAME_ANIMATED_H

// A map prop that plays its model's animations on cue: one animation per
// activation, or the numbered sequence "anim1", "anim2", ... advanced by
// activations or by itself, optionally removed after the last. It can turn
// into a ragdoll, fire volleys of projectiles from one joint towards
// another and play footstep sounds from its animations' frame commands.

#include "game/actors/AFEntity.h"

extern const zkEventDef EV_AnimatedStart;
extern const zkEventDef EV_StartRagdoll;
extern const zkEventDef EV_AnimDone;
extern const zkEventDef EV_LaunchMissiles;
extern const zkEventDef EV_LaunchMissilesUpdate;

class zkAnimated : public zkAFEntity_Gibbable {
    ZK_CLASS_PROTOTYPE(zkAnimated)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool GetSoundOrigin(zkVec3& origin, zkMat3& axis) override;
    bool LoadAF() override;

    virtual bool Event_StartRagdoll();
    virtual void Event_Activate(zkEntity* activator);

    int GetCurrentAnimIndex() const { return currentAnimIndex; }
    int GetNumAnims() const { return numAnims; }
    int GetAnim() const { return anim; }
    int GetBlendFrames() const { return blendFrames; }
    int GetSoundJoint() const { return soundJoint; }
    bool IsActivated() const { return activated; }
    zkEntity* GetActivator() const;

protected:
    // The game's animated prop wraps the start and end-of-anim steps and picks the next anim itself.
    void StartSequence() { Event_Start(); }
    void FinishAnim(int animIndex) { Event_AnimDone(animIndex); }
    void SetAnim(int animNum) { anim = animNum; }
    void SetActivatorHandle(int handle) { activator = handle; }

private:
    void ForwardStartRagdoll();
    void ForwardActivate(zkEntity* activator);
    void Event_Start();
    void Event_AnimDone(int animIndex);
    void Event_Footstep();
    void Event_LaunchMissiles(const char* projectileName, const char* sound, const char* launchJointName,
                              const char* targetJointName, int numShots, float frameDelay);
    void Event_LaunchMissilesUpdate(int launchJoint, int targetJoint, int shotsLeft, int frameDelay);

    void PlayNextAnim();
    // Cycles the animation on channel 0 from now and arranges "<AnimDone>" with the index at its end.
    void CycleWithDone(int cycleCount, int doneIndex);
    // Restarts material time and shows the new pose at once.
    void ShowNewPose();
    void PrintCinematic(const char* what) const;
    // The joint's world position now (model space through the render transform).
    zkVec3 JointWorldPosition(int joint);
    // The volley's aim: towards the target joint, or along the launch joint when there is none.
    zkVec3 VolleyDirection(int launchJoint, int targetJoint, const zkVec3& launchPos);
    const char* Place() const;
    void CheckRestoredState(zkRestoreGame* savefile) const;

    int numAnims = 0;
    int currentAnimIndex = 0;
    int anim = 0;
    int blendFrames = 0;
    int soundJoint = -1;
    int activator = 0;
    bool activated = false;
};

#endif
