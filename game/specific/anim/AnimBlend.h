#ifndef GAME_SPECIFIC_ANIMBLEND_H
#define GAME_SPECIFIC_ANIMBLEND_H

// The kind of every blend slot of every animator: a blend that can be
// frozen. While frozen, each query first moves the start and end times
// forward by the game time that passed, so the pose holds still, and the
// blend fires no frame commands, reports no motion or bounds and is never
// done. Nothing in the game freezes a blend yet (every start clears the
// flag); the state is kept because saves carry it.
//
// The base code this layer refines is game/anim/AnimBlend.h.

#include "game/anim/AnimBlend.h"

class wqAnimBlend : public zkAnimBlend {
public:
    void CallFrameCommands(zkEntity* ent, int fromtime, int totime) const override;
    bool BlendAnim(int currentTime, int channel, int numJoints, zkJointQuat* blendFrame, float& blendWeight,
                   bool removeOriginOffset, bool overrideBlend, bool printInfo) const override;
    void BlendOrigin(int currentTime, zkVec3& blendPos, float& blendWeight, bool removeOriginOffset) const override;
    void BlendDelta(int fromtime, int totime, zkVec3& blendDelta, float& blendWeight) const override;
    bool AddBounds(int currentTime, zkBounds& bounds, bool removeOriginOffset) const override;
    bool FrameHasChanged(int currentTime) const override;
    int GetFrameNumber(int currentTime) const override;
    int AnimTime(int currentTime) const override;

    // Hides the base test: a frozen blend is never done.
    bool IsDone(int currentTime) const;
    void BlendDeltaRotation(int fromtime, int totime, zkQuat& blendDelta, float& blendWeight) const;
    void Freeze(int gameTime);
    // Thaws a frozen blend whose thaw time has come; true when it did.
    bool CheckThaw(int time);

private:
    // Moves the times of a frozen blend forward to the game time.
    void AdvanceFrozen() const;
};

#endif
