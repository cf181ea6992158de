#ifndef GAME_SPECIFIC_ANIMATOR_H
#define GAME_SPECIFIC_ANIMATOR_H

// The animator of every game animated entity. On top of the base animator
// it rotates cycles (an anim declared several times under one name is
// re-picked among its variants at the end of every pass), counts frozen
// blends as animating and thaws them on request, copies channels and pose
// state from another animator, and answers whether an anim is playing.
//
// The base code this layer refines is game/anim/Animator.h.

#include "game/anim/Animator.h"

class wqAnimator : public zkAnimator {
public:
    wqAnimator() = default;

    bool IsAnimating(int currentTime) const override;
    bool FrameHasChanged(int currentTime) const override;

    using zkAnimator::CycleAnim;
    // Cycles the anim and, when it has variants, arranges their rotation;
    // rotateEvent (may be null) is processed on the entity at each rotation.
    void CycleAnim(int channel, int animNum, int currentTime, int blendTime, const zkEventDef* rotateEvent);
    void CheckCycleRotate();
    void CheckThaw();
    void CopyChannels(const wqAnimator& source);
    void CopyFrom(const wqAnimator& source);
    bool FindAnim(int channel, const zkAnim* anim) const;
    bool IsAnimPlayingByName(const char* name) const;
    bool IsAnimPlaying(const zkAnim* anim) const;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    bool RotatesVariants(int animNum) const;
    int FrozenBlendCount() const;
    void RotateChannel(wqAnimBlend& blend, int now);

    int lastCycleRotateCheck = 0;
};

#endif
