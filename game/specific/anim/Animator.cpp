// The base code this layer refines is game/anim/Animator.cpp.

#include "game/specific/anim/Animator.h"

#include <algorithm>
#include <cstring>

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/DeclModelDef.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/GameEvents.h"


namespace {
// An empty name has no last character, so the length is tested before the index is formed. "idle2"
// passes, "idle" and "" do not.
bool EndsInDigit(const char* name) {
    const size_t length = std::strlen(name);
    return length > 0 && name[length - 1] >= '0' && name[length - 1] <= '9';
}

// The base test: a frozen blend counts as done here, the freeze is weighed separately.
bool BlendDone(const wqAnimBlend& blend, int time) { return blend.zkAnimBlend::IsDone(time); }
}  // namespace

// Counts across all channels, so one frozen blend on each of two channels reaches the threshold of
// two just as a pair on a single channel does.
int wqAnimator::FrozenBlendCount() const {
    int count = 0;
    for (const auto& channel : channels) {
        for (const wqAnimBlend& blend : channel) {
            count += blend.frozen ? 1 : 0;
        }
    }
    return count;
}

// Two frozen blends hold the model in motion: it keeps animating and presenting frames.
bool wqAnimator::IsAnimating(int currentTime) const {
    return HasModelHandle() && (PoseOrBlendRunning(currentTime, false) || FrozenBlendCount() >= 2);
}

bool wqAnimator::FrameHasChanged(int currentTime) const {
    return zkAnimator::FrameHasChanged(currentTime) || (HasModelHandle() && FrozenBlendCount() >= 2);
}

// Reads modelDef without a test, so the caller has to rule out null first, as CycleAnim does. A
// name ending in a digit counts as a request for that one anim: "idle2" is refused before the
// search, while "idle" declared three times rotates.
bool wqAnimator::RotatesVariants(int animNum) const {
    const auto* anim = static_cast<const wqAnim*>(modelDef->GetAnim(animNum));
    if (anim == nullptr || anim->chosenByFullName || EndsInDigit(anim->Name())) {
        return false;
    }
    // The search meets the anim itself too, so a count of 2 means one other anim shares the name.
    // It starts at 1 because anim number 0 stands for no anim.
    int variants = 0;
    for (int i = 1; i < modelDef->NumAnims(); i++) {
        const zkAnim* other = modelDef->GetAnim(i);
        if (other != nullptr && std::strcmp(other->Name(), anim->Name()) == 0) {
            variants++;
        }
    }
    return variants >= 2;
}

// The base cycle is started in every case; the tests after it only decide whether a rotation is
// added. Their order matters, since RotatesVariants needs a model definition. With an anim of 2000
// ms that is already 500 ms in at time 10000, 1500 remain, so the rotation falls due at 11500 and
// the check event is posted for that moment.
void wqAnimator::CycleAnim(int channel, int animNum, int currentTime, int blendTime, const zkEventDef* rotateEvent) {
    zkAnimator::CycleAnim(channel, animNum, currentTime, blendTime);
    if (animNum == 0 || modelDef == nullptr || animNum >= modelDef->NumAnims() ||
        modelDef->GetAnim(animNum) == nullptr || !RotatesVariants(animNum)) {
        return;
    }
    // Slot 0 is the slot that CheckCycleRotate looks at; a blend in a later slot is never rotated.
    wqAnimBlend& blend = channels[channel][0];
    const int remaining = modelDef->GetAnim(animNum)->Length() - blend.AnimTime(currentTime);
    blend.cycleRotateTime = currentTime + remaining;
    blend.cycleRotateEvent = rotateEvent;
    if (entity != nullptr) {
        entity->PostEventMS(&EV_CheckCycleRotate, remaining);
    }
}

// Looks the anim up again by name, which is what lets another variant come up, and then arranges
// the next rotation one full length ahead. The event is read before the blend is restarted and put
// back afterwards, so it carries over from pass to pass.
void wqAnimator::RotateChannel(wqAnimBlend& blend, int now) {
    const int picked = GetAnim(blend.AnimName());
    const zkEventDef* rotateEvent = blend.cycleRotateEvent;
    // Keeps an unfinished blend-in going: one begun at 1000 for 300 ms has 100 ms left at 1200.
    // Once it is over the difference is negative and becomes 0.
    const int blendTime = std::max(0, blend.blendStartTime + blend.blendDuration - now);
    blend.CycleAnim(modelDef, picked, now, blendTime);
    const zkAnim* anim = blend.Anim();
    if (anim == nullptr || entity == nullptr) {
        return;
    }
    entity->BecomeActive(THINK_ANIMATE);
    blend.cycleRotateTime = now + anim->Length();
    blend.cycleRotateEvent = rotateEvent;
    entity->PostEventMS(&EV_CheckCycleRotate, anim->Length());
    // Processed last, so that a handler finds the new anim, its rotation time and the next check
    // already in place.
    if (rotateEvent != nullptr) {
        entity->ProcessEvent(rotateEvent);
    }
}

// One pass serves all channels, so when several posted checks arrive at the same game time the
// first does the work and the rest return at once.
void wqAnimator::CheckCycleRotate() {
    const int now = gameLocal.time;
    if (lastCycleRotateCheck >= now) {
        return;
    }
    lastCycleRotateCheck = now;
    for (auto& channel : channels) {
        wqAnimBlend& blend = channel[0];
        // A rotation time of 0 or less marks a cycle without variants. One still ahead means this
        // check was posted for another channel or for a cycle since restarted, and the blend waits
        // for its own.
        if (BlendDone(blend, now) || blend.Anim() == nullptr || blend.cycleRotateTime <= 0 ||
            blend.cycleRotateTime > now) {
            continue;
        }
        RotateChannel(blend, now);
    }
}

void wqAnimator::CheckThaw() {
    for (auto& channel : channels) {
        for (wqAnimBlend& blend : channel) {
            if (blend.Anim() != nullptr) {
                blend.CheckThaw(gameLocal.time);
            }
        }
    }
}

void wqAnimator::CopyChannels(const wqAnimator& source) {
    for (int c = 0; c < ANIM_NUM_CHANNELS; c++) {
        for (int b = 0; b < ANIM_BLENDS_PER_CHANNEL; b++) {
            channels[c][b] = source.channels[c][b];
        }
    }
}

// Copies the pose state but not the blends, which CopyChannels handles. The source must be a
// different animator, because this one's joint modifications are deleted before the source is
// read.
void wqAnimator::CopyFrom(const wqAnimator& source) {
    for (int i = 0; i < jointMods.Num(); i++) {
        delete jointMods[i];
    }
    jointMods.Clear();
    // A body of another model may have fewer joints: a modification past its
    // own would be applied outside its joints and make its save unloadable.
    for (int i = 0; i < source.jointMods.Num(); i++) {
        // Each modification is duplicated, since both animators delete their own. With 40 joints,
        // one for joint 39 is kept and one for joint 40 is dropped.
        if (source.jointMods[i]->jointnum < numJoints) {
            jointMods.Append(new jointMod_t(*source.jointMods[i]));
        }
    }
    frameBounds = source.frameBounds;
    AFPoseBlendWeight = source.AFPoseBlendWeight;
    // The pose frame stands in for the whole rest pose when a frame is built, and
    // its joint list indexes both it and the frame: a pose of another joint count
    // would be read and written past this model's joints, so it is left out.
    AFPoseJointsList.Clear();
    if (source.AFPoseJointFrame.Num() == numJoints) {
        AFPoseJointMods = source.AFPoseJointMods;
        AFPoseJointFrame = source.AFPoseJointFrame;
        for (int i = 0; i < source.AFPoseJointsList.Num(); i++) {
            const int joint = source.AFPoseJointsList[i];
            if (joint >= 0 && joint < numJoints && joint < AFPoseJointMods.Num()) {
                AFPoseJointsList.Append(joint);
            }
        }
    }
    AFPoseBounds = source.AFPoseBounds;
    AFPoseTime = source.AFPoseTime;
}

// The first blend holding the anim decides: if it is done the answer is false, and later slots are
// not looked at.
bool wqAnimator::FindAnim(int channel, const zkAnim* anim) const {
    if (channel < 0 || channel >= ANIM_NUM_CHANNELS) {
        gameLocal.Error("wqAnimator::FindAnim : channel out of range");
    }
    for (const wqAnimBlend& blend : channels[channel]) {
        if (blend.Anim() == anim) {
            return !BlendDone(blend, gameLocal.time);
        }
    }
    return false;
}

bool wqAnimator::IsAnimPlayingByName(const char* name) const { return IsAnimPlaying(GetAnimPtr(GetAnim(name))); }

// Null is refused here because an empty blend slot also holds a null anim, which FindAnim would
// match.
bool wqAnimator::IsAnimPlaying(const zkAnim* anim) const {
    if (anim == nullptr) {
        return false;
    }
    for (int channel = 0; channel < ANIM_NUM_CHANNELS; channel++) {
        if (FindAnim(channel, anim)) {
            return true;
        }
    }
    return false;
}

void wqAnimator::Save(zkSaveGame* savefile) const {
    zkAnimator::Save(savefile);
    savefile->WriteInt(lastCycleRotateCheck);
}

// Without the saved time, a later one left in memory would make CheckCycleRotate return early
// until the game clock had passed it.
void wqAnimator::Restore(zkRestoreGame* savefile) {
    zkAnimator::Restore(savefile);
    savefile->ReadInt(lastCycleRotateCheck);
}
