// The game's own layer over this code is game/specific/anim/Animator.cpp.

#include "game/anim/Animator.h"

#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimEntityCalls.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/entity/Entity.h"

namespace {
// Starts, blends and clears anims in the slots of an entity's channels and answers questions about
// the anims of its model definition. SetModel has to succeed first; until then the play calls
// start nothing and the anim queries give zero, null or an empty string. A play call checks its
// numbers, pushes the older blends down, fills slot 0 and wakes the entity's animation.
// ServiceAnims runs the frame commands of an interval and puts the entity's animation to sleep
// once nothing moves. ForceUpdate marks the last built pose as stale for the frame code.
constexpr int JOINTMOD_GRANULARITY = 16;
}

zkAnimator::zkAnimator()
    : modelDef(nullptr),
      entity(nullptr),
      numJoints(0),
      joints(nullptr),
      lastTransformTime(-1),
      stoppedAnimatingUpdate(false),
      removeOriginOffset(false),
      forceUpdate(false),
      AFPoseBlendWeight(1.0f),
      AFPoseTime(0) {
    frameBounds.Clear();
    AFPoseBounds.Clear();
    jointMods.SetGranularity(JOINTMOD_GRANULARITY);
    AFPoseJointsList.SetGranularity(1);
    AFPoseJointMods.SetGranularity(1);
    AFPoseJointFrame.SetGranularity(1);
    ClearAFPose();
    for (auto& channel : channels) {
        for (wqAnimBlend& blend : channel) {
            blend.Reset(nullptr);
        }
    }
}

// FreeData calls into the entity, so an entity that is set must still be alive when its animator
// is destroyed.
zkAnimator::~zkAnimator() { FreeData(); }

size_t zkAnimator::Allocated() const {
    return static_cast<size_t>(AFPoseJointMods.Allocated()) * sizeof(AFPoseJointMod_t) +
           static_cast<size_t>(numJoints) * sizeof(zkJointMat) +
           static_cast<size_t>(AFPoseJointFrame.Allocated()) * sizeof(zkJointQuat) +
           static_cast<size_t>(jointMods.Allocated()) * sizeof(jointMod_t*) +
           static_cast<size_t>(jointMods.Num()) * sizeof(jointMod_t*) +
           static_cast<size_t>(AFPoseJointsList.Allocated()) * sizeof(int);
}

// Leaves the entity pointer, the origin option and the figure pose alone, so they outlive a change
// of model. SetModel checks afterwards whether the pose still fits.
void zkAnimator::FreeData() {
    if (entity != nullptr) {
        entity->BecomeInactive(THINK_ANIMATE);
    }
    for (auto& channel : channels) {
        for (wqAnimBlend& blend : channel) {
            blend.Reset(nullptr);
        }
    }
    // The list holds bare pointers, so Clear alone would leak the records.
    for (int i = 0; i < jointMods.Num(); i++) {
        delete jointMods[i];
    }
    jointMods.Clear();
    AnimFreeJointMats(joints);
    joints = nullptr;
    numJoints = 0;
    modelDef = nullptr;
    ForceUpdate();
}

// Drops the old model before it looks for the new one. After a null or empty name, a failed lookup
// or a definition with no render model, the animator is left empty, with modelDef null and no
// joints, and the old model does not come back.
zkRenderModel* zkAnimator::SetModel(const char* modelname) {
    FreeData();
    if (modelname == nullptr || *modelname == '\0') {
        return nullptr;
    }
    modelDef = static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, modelname, false));
    if (modelDef == nullptr) {
        return nullptr;
    }
    zkRenderModel* renderModel = modelDef->ModelHandle();
    if (renderModel == nullptr) {
        // Other methods take a non-null modelDef as a sign that SetModel went through, so it must
        // not stay set here.
        modelDef = nullptr;
        return nullptr;
    }
    FindRenderModel(RenderModelName(renderModel));
    modelDef->SetupJoints(&numJoints, &joints, frameBounds, removeOriginOffset);
    // A figure pose stands in for the whole skeleton when a frame is built: one
    // of another joint count would be read and written past this model's joints.
    if (AFPoseJointsList.Num() > 0 && AFPoseJointFrame.Num() != numJoints) {
        ClearAFPose();
    }
    RenderModelReset(renderModel);
    for (auto& channel : channels) {
        for (wqAnimBlend& blend : channel) {
            // FreeData reset the slots to no model; they are bound to the new definition only once
            // its joints are set up.
            blend.Reset(modelDef);
        }
    }
    return modelDef->ModelHandle();
}

zkRenderModel* zkAnimator::ModelHandle() const { return modelDef != nullptr ? modelDef->ModelHandle() : nullptr; }

// The two marks serve different readers. With -1 as the last time, CreateFrame passes both its
// same-time test and its idle test, while the flag lets FrameHasChanged report a change during a
// running anim. CreateFrame overwrites the time but leaves the flag set until ClearForceUpdate.
void zkAnimator::ForceUpdate() {
    lastTransformTime = -1;
    forceUpdate = true;
}

void zkAnimator::CheckChannel(int channelNum, const char* operation) const {
    // The unsigned comparison covers both ends: -1 turns into a huge number and fails just as 5
    // does. Callers use the number as an array index right after this, so the check has to come
    // first.
    if (static_cast<unsigned>(channelNum) >= static_cast<unsigned>(ANIM_NUM_CHANNELS)) {
        gameLocal.Error("zkAnimator::%s : channel out of range", operation);
    }
}

// Anim numbers start at 1, and 0 stands for no anim. With NumAnims() at 4 the valid numbers are 1,
// 2 and 3, provided the definition has an anim in that place.
bool zkAnimator::AnimNumValid(int animnum) const {
    return modelDef != nullptr && animnum >= 1 && animnum < modelDef->NumAnims() &&
           modelDef->GetAnim(animnum) != nullptr;
}

// Frees slot 0 for a new anim: blends A, B, C become empty, A, B, and C is dropped. With a
// blendTime A fades to zero from slot 1; with 0 it is cut at once, while B stays in slot 2.
void zkAnimator::PushAnims(int channelNum, int currentTime, int blendTime) {
    wqAnimBlend* channel = channels[channelNum];
    // A slot 0 without weight has nothing to fade out, and one started at this same time is simply
    // overwritten. Without the second test, several play calls at one time would push the older,
    // still visible anims out of the channel.
    if (channel[0].GetWeight(currentTime) == 0.0f || channel[0].startTime == currentTime) {
        return;
    }
    channel[2] = channel[1];
    channel[1] = channel[0];
    channel[0].Reset(modelDef);
    if (blendTime != 0) {
        channel[1].SetWeight(0.0f, currentTime, blendTime);
    } else {
        channel[1].Reset(modelDef);
    }
    ForceUpdate();
}

void zkAnimator::PlayAnim(int channelNum, int animnum, int currenttime, int blendtime) {
    StartAnim(channelNum, animnum, currenttime, blendtime, false);
}

void zkAnimator::CycleAnim(int channelNum, int animnum, int currenttime, int blendtime) {
    StartAnim(channelNum, animnum, currenttime, blendtime, true);
}

// Play and cycle differ only in the blend slot's call: both push the older
// anims down the channel and wake the entity's animation.
void zkAnimator::StartAnim(int channelNum, int animnum, int currenttime, int blendtime, bool cycle) {
    CheckChannel(channelNum, cycle ? "CycleAnim" : "PlayAnim");
    // An invalid number returns before the push, so a failed request leaves the running anim
    // untouched.
    if (!AnimNumValid(animnum)) {
        return;
    }
    PushAnims(channelNum, currenttime, blendtime);
    if (cycle) {
        channels[channelNum][0].CycleAnim(modelDef, animnum, currenttime, blendtime);
    } else {
        channels[channelNum][0].PlayAnim(modelDef, animnum, currenttime, blendtime);
    }
    if (entity != nullptr) {
        entity->BecomeActive(THINK_ANIMATE);
    }
}

void zkAnimator::SetFrame(int channelNum, int animnum, int frame, int currenttime, int blendtime) {
    CheckChannel(channelNum, "SetFrame");
    if (!AnimNumValid(animnum)) {
        return;
    }
    PushAnims(channelNum, currenttime, blendtime);
    // Takes the same steps as StartAnim, with the slot set to a given frame.
    channels[channelNum][0].SetFrame(modelDef, animnum, frame, currenttime, blendtime);
    if (entity != nullptr) {
        entity->BecomeActive(THINK_ANIMATE);
    }
}

void zkAnimator::SyncToChannel(int channelNum, int fromChannelNum, int currenttime, int blendtime) {
    CheckChannel(channelNum, "SyncToChannel");
    CheckChannel(fromChannelNum, "SyncToChannel");
    wqAnimBlend& fromBlend = channels[fromChannelNum][0];
    wqAnimBlend& toBlend = channels[channelNum][0];
    // Takes over the value the source blend is heading for, not the weight it has at this moment,
    // so a source that is still fading in gives its final weight.
    const float weight = fromBlend.blendEndValue;
    // The same anim with the same start and end time counts as already in step. It then keeps its
    // slot and only its weight is blended again, so repeated calls do not fill the channel with
    // copies.
    if (fromBlend.Anim() != toBlend.Anim() || fromBlend.GetStartTime() != toBlend.GetStartTime() ||
        fromBlend.GetEndTime() != toBlend.GetEndTime()) {
        PushAnims(channelNum, currenttime, blendtime);
        toBlend = fromBlend;
        // The copy brings the source's blend values along. Zeroing them makes the target fade in
        // from nothing rather than appear at the source's weight.
        toBlend.blendStartValue = 0.0f;
        toBlend.blendEndValue = 0.0f;
    }
    toBlend.SetWeight(weight, currenttime - 1, blendtime);
    // Frame commands of the synced anim run once, on the source channel.
    toBlend.allowFrameCommands = false;
    if (entity != nullptr) {
        entity->BecomeActive(THINK_ANIMATE);
    }
}

// Clears the three slots of one channel. The cleartime goes to each blend, and the forced update
// makes the next frame show the change even if nothing animates any more.
void zkAnimator::Clear(int channelNum, int currentTime, int cleartime) {
    CheckChannel(channelNum, "Clear");
    for (wqAnimBlend& blend : channels[channelNum]) {
        blend.Clear(currentTime, cleartime);
    }
    ForceUpdate();
}

void zkAnimator::ClearAllAnims(int currentTime, int cleartime) {
    for (int i = 0; i < ANIM_NUM_CHANNELS; i++) {
        Clear(i, currentTime, cleartime);
    }
    // The figure pose belongs to no channel, so clearing the channels would leave it in place.
    ClearAFPose();
    ForceUpdate();
}

// Gives the address of slot 0, not of a particular anim. A pointer kept across a later PlayAnim or
// CycleAnim refers to whatever anim has been put in that slot.
zkAnimBlend* zkAnimator::CurrentAnim(int channelNum) {
    CheckChannel(channelNum, "CurrentAnim");
    return &channels[channelNum][0];
}

bool zkAnimator::HasModelHandle() const { return modelDef != nullptr && modelDef->ModelHandle() != nullptr; }

bool zkAnimator::AnyBlendFrameChanged(int currentTime) const {
    for (const auto& channel : channels) {
        for (const wqAnimBlend& blend : channel) {
            if (blend.FrameHasChanged(currentTime)) {
                return true;
            }
        }
    }
    return false;
}

bool zkAnimator::PoseOrBlendRunning(int currentTime, bool freezeHolds) const {
    if (AFPoseActive(currentTime)) {
        return true;
    }
    for (const auto& channel : channels) {
        for (const wqAnimBlend& blend : channel) {
            // The qualified call selects the base class test even though wqAnimBlend answers with
            // its own. The search ends at the first blend that is not done, so the blends after it
            // are not asked.
            const bool done = freezeHolds ? blend.IsDone(currentTime) : blend.zkAnimBlend::IsDone(currentTime);
            if (!done) {
                return true;
            }
        }
    }
    return false;
}

bool zkAnimator::IsAnimating(int currentTime) const {
    return HasModelHandle() && PoseOrBlendRunning(currentTime, true);
}

bool zkAnimator::FrameHasChanged(int currentTime) const {
    if (!HasModelHandle()) {
        return false;
    }
    if (AFPoseActive(currentTime) || AnyBlendFrameChanged(currentTime)) {
        return true;
    }
    // A forced update alone is no frame change: the flag counts only while a pose or blend is
    // still running.
    return forceUpdate && IsAnimating(currentTime);
}

void zkAnimator::ServiceAnims(int fromtime, int totime) {
    if (modelDef == nullptr) {
        return;
    }
    if (modelDef->ModelHandle() != nullptr) {
        for (const auto& channel : channels) {
            for (const wqAnimBlend& blend : channel) {
                // Commands run before the stop test below, so an anim that a command starts on
                // this animator still keeps the entity awake.
                blend.CallFrameCommands(entity, fromtime, totime);
            }
        }
    }
    if (!IsAnimating(totime)) {
        // IsAnimating is false from here on, which would make CreateFrame refuse to build. This
        // mark lets it through one more time, so that the joints reach their final pose.
        stoppedAnimatingUpdate = true;
        if (entity != nullptr) {
            entity->BecomeInactive(THINK_ANIMATE);
            // Presented once more, with the stopped pose.
            entity->BecomeActive(THINK_PRESENT);
        }
    }
}

int zkAnimator::NumAnims() const { return modelDef != nullptr ? modelDef->NumAnims() : 0; }

// Returns 0 without a model, a number that AnimNumValid refuses, so the result can go straight to
// a play call.
int zkAnimator::GetAnim(const char* name) const { return modelDef != nullptr ? modelDef->GetAnimByName(name) : 0; }

// The per-anim queries below go through here, which is why a bad number or a missing model gives
// them a neutral value instead of an invalid read.
const zkAnim* zkAnimator::GetAnimPtr(int animnum) const {
    return AnimNumValid(animnum) ? modelDef->GetAnim(animnum) : nullptr;
}

bool zkAnimator::HasAnim(const char* name) const {
    if (modelDef == nullptr) {
        return false;
    }
    for (int i = 1; i < modelDef->NumAnims(); i++) {
        const zkAnim* anim = modelDef->GetAnim(i);
        if (anim != nullptr && zkStr::Compare(anim->Name(), name) == 0) {
            return true;
        }
    }
    return false;
}

const char* zkAnimator::AnimFullName(int animnum) const {
    const zkAnim* anim = GetAnimPtr(animnum);
    return anim != nullptr ? anim->FullName() : "";
}

int zkAnimator::AnimLength(int animnum) const {
    const zkAnim* anim = GetAnimPtr(animnum);
    return anim != nullptr ? anim->Length() : 0;
}

int zkAnimator::NumFrames(int animnum) const {
    const zkAnim* anim = GetAnimPtr(animnum);
    return anim != nullptr ? anim->NumFrames() : 0;
}

unsigned char zkAnimator::GetAnimFlags(int animnum) const {
    const zkAnim* anim = GetAnimPtr(animnum);
    return anim != nullptr ? anim->GetAnimFlags() : 0;
}

const zkVec3& zkAnimator::TotalMovementDelta(int animnum) const {
    const zkAnim* anim = GetAnimPtr(animnum);
    // The return type is a reference, so the fallback has to be a lasting object such as vec3Zero
    // and not a temporary.
    return anim != nullptr ? anim->TotalMovementDelta() : vec3Zero;
}

void zkAnimator::GetJointList(const char* jointnames, zkList<int>& jointList) const {
    // Without a model the caller's list is left as it was, not emptied.
    if (modelDef != nullptr) {
        modelDef->GetJointList(jointnames, jointList);
    }
}

void zkAnimator::GetOriginDelta(int fromtime, int totime, zkVec3& delta) const {
    // Zeroed before the early return, so a caller that ignores the state of the model reads no
    // movement.
    delta.Zero();
    if (modelDef == nullptr || modelDef->ModelHandle() == nullptr || fromtime == totime) {
        return;
    }
    float weight = 0.0f;
    for (const wqAnimBlend& blend : channels[ANIMCHANNEL_ALL]) {
        blend.BlendDelta(fromtime, totime, delta, weight);
    }
    // Movement comes from the root joint, so besides the common channel only the root's own
    // channel counts. If the root is on the common channel the second loop is skipped; otherwise
    // the same blends would be added twice. The joint count is tested first because joint 0 may
    // not exist.
    const int rootChannel = modelDef->NumJoints() > 0 ? modelDef->GetJoint(0)->channel : ANIMCHANNEL_ALL;
    if (rootChannel != ANIMCHANNEL_ALL) {
        for (const wqAnimBlend& blend : channels[rootChannel]) {
            blend.BlendDelta(fromtime, totime, delta, weight);
        }
    }
}

bool zkAnimator::GetOriginRotationDelta(int fromtime, int totime, zkMat3& delta) const {
    delta.Identity();
    if (modelDef == nullptr || modelDef->ModelHandle() == nullptr || fromtime == totime) {
        return false;
    }
    zkQuat q(0.0f, 0.0f, 0.0f, 1.0f);
    float weight = 0.0f;
    for (const wqAnimBlend& blend : channels[ANIMCHANNEL_ALL]) {
        blend.BlendDeltaRotation(fromtime, totime, q, weight);
    }
    const int rootChannel = modelDef->NumJoints() > 0 ? modelDef->GetJoint(0)->channel : ANIMCHANNEL_ALL;
    if (rootChannel != ANIMCHANNEL_ALL) {
        for (const wqAnimBlend& blend : channels[rootChannel]) {
            blend.BlendDeltaRotation(fromtime, totime, q, weight);
        }
    }
    // The weight shows whether a blend contributed. If none did, the result is false and delta
    // stays the identity, which lets a caller tell no rotation data from a rotation of zero.
    if (weight > 0.0f) {
        delta = q.ToMat3();
        return true;
    }
    return false;
}
