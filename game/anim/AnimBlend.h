#ifndef GAME_ANIM_ANIMBLEND_H
#define GAME_ANIM_ANIMBLEND_H

// One anim playing in one blend slot of an animator channel: when it
// started and ends, how many passes, at what rate, its weight ramp and the
// mix of its synced md5anims. The eight virtual operations (in this fixed
// order) are what the animator asks of a blend; the game's blend class
// overrides them all to add freezing. Copies carry every field, so pushing a
// channel's slots is a plain assignment.
//
// The game's own layer over this code is game/specific/anim/AnimBlend.h.

#include <cstdint>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Vector.h"
#include "game/anim/AnimTypes.h"

class zkAnim;
class zkDeclModelDef;
class zkEntity;
class zkEventDef;
class zkSaveGame;
class zkRestoreGame;

class zkAnimBlend {
public:
    zkAnimBlend();
    virtual ~zkAnimBlend() = default;
    zkAnimBlend(const zkAnimBlend&) = default;
    zkAnimBlend& operator=(const zkAnimBlend&) = default;

    virtual void CallFrameCommands(zkEntity* ent, int fromtime, int totime) const;
    virtual bool BlendAnim(int currentTime, int channel, int numJoints, zkJointQuat* blendFrame, float& blendWeight,
                           bool removeOriginOffset, bool overrideBlend, bool printInfo) const;
    virtual void BlendOrigin(int currentTime, zkVec3& blendPos, float& blendWeight, bool removeOriginOffset) const;
    virtual void BlendDelta(int fromtime, int totime, zkVec3& blendDelta, float& blendWeight) const;
    virtual bool AddBounds(int currentTime, zkBounds& bounds, bool removeOriginOffset) const;
    virtual bool FrameHasChanged(int currentTime) const;
    virtual int GetFrameNumber(int currentTime) const;
    virtual int AnimTime(int currentTime) const;

    void BlendDeltaRotation(int fromtime, int totime, zkQuat& blendDelta, float& blendWeight) const;
    float GetWeight(int currentTime) const;
    float GetFinalWeight() const { return blendEndValue; }
    void SetWeight(float newweight, int currentTime, int blendTime);
    int NumSyncedAnims() const;
    bool SetSyncedAnimWeight(int num, float weight);
    void Clear(int currentTime, int clearTime);
    bool IsDone(int currentTime) const;
    void SetCycleCount(int count);
    float GetPlaybackRate() const { return rate; }
    void SetStartTime(int newStartTime);
    int GetStartTime() const;
    int GetEndTime() const;
    int GetCycleCount() const { return cycle; }
    int PlayLength() const;
    void AllowMovement(bool allow) { allowMove = allow; }
    void AllowFrameCommands(bool allow) { allowFrameCommands = allow; }
    const zkAnim* Anim() const;
    int AnimNum() const { return animNum; }
    const char* AnimName() const;
    const char* AnimFullName() const;
    int AnimLength() const;
    int NumFrames() const;

    // Playback, started by the animator.
    void Reset(const zkDeclModelDef* modelDef);
    void PlayAnim(const zkDeclModelDef* modelDef, int animNum, int currentTime, int blendTime);
    void CycleAnim(const zkDeclModelDef* modelDef, int animNum, int currentTime, int blendTime);
    void SetFrame(const zkDeclModelDef* modelDef, int animNum, int frame, int currentTime, int blendTime);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile, const zkDeclModelDef* modelDef);

    // Fields in their fixed order; the animator and the game's blend class use them directly.
    const zkDeclModelDef* modelDef;
    int startTime;
    int endTime;
    int timeOffset;
    float rate;
    int blendStartTime;
    int blendDuration;
    float blendStartValue;
    float blendEndValue;
    float animWeights[ANIM_MAX_SYNCED_ANIMS];
    int16_t cycle;
    int16_t frame;
    int16_t animNum;
    bool allowMove;
    bool allowFrameCommands;
    bool frozen;                      // the game's freeze state
    int unusedGameValue;              // copied and saved with the blend; read by nothing
    int frozenUpdateTime;             // last game time a frozen blend's times were moved
    int thawTime;                     // game time a frozen blend resumes; negative for none
    int cycleRotateTime;              // game time the game's animator restarts this cycle; <= 0 for none
    const zkEventDef* cycleRotateEvent;

protected:
    // Checks the anim and the joint counts; null (blend left reset) when it cannot play.
    const zkAnim* StartAnim(const zkDeclModelDef* modelDef, int animNum);
    // StartAnim for a blend with no end (a cycle or a held frame), full weight from the time.
    const zkAnim* StartEndless(const zkDeclModelDef* modelDef, int animNum, int currentTime);
    // Blends the new anim in from nothing over blendTime.
    void BlendIn(int currentTime, int blendTime);
    const zkAnim* ValidAnim() const;
    // The weight at totime and the anim times a movement delta from fromtime to totime runs
    // between, the end wrapped past the start when the anim loops in between; false when the
    // blend gives none (a fixed frame, movement off, ended by fromtime, or no weight).
    bool DeltaSpan(const zkAnim* anim, int fromtime, int totime, float& weight, int& time1, int& time2) const;
};

#endif
