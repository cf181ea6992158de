// The animator's frame building, joint modifications, articulated-figure
// pose, joint queries and bounds.

#include <vector>

#include "baselib/simd/SIMDProcessor.h"
#include "framework/CVarSystem.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimEntityCalls.h"
#include "game/anim/AnimListUtils.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/entity/Entity.h"

namespace {

// Builds the joint matrices of a frame, and keeps the joint modifications, the figure pose and the
// bounds that go with them. CreateFrame copies a start pose, lets the channels blend into it,
// mixes in the figure pose and turns the result into matrices. Up to that point joints are
// relative to their parents; ApplyJointMods then takes them to model space from the root outwards.
// Both modification lists stay sorted by joint number, because the walks over them finish parents
// before children. A figure pose is made by InitAFPose, SetAFPoseJointMod for each driven joint,
// then FinishAFPose.
constexpr float BIG_BOUNDS_EXTENT = 2048.0f;
// Values of g_debugAnim that select a group instead of one entity number: -2 matches any animator
// with an entity, -3 those whose entity is a zkAI.
constexpr int DEBUG_ANIM_ALL = -2;
constexpr int DEBUG_ANIM_AI = -3;

// A joint matrix holds the transpose of a zkMat3, so its columns become rows here. A joint with
// rows (0,-1,0), (1,0,0), (0,0,1) gives the matrix (0,1,0), (-1,0,0), (0,0,1). Vectors are
// multiplied from the left in this form, so in a product A * B the rotation A acts first.
zkMat3 JointRotation(const zkJointMat& joint) {
    return zkMat3(joint[0][0], joint[1][0], joint[2][0], joint[0][1], joint[1][1], joint[2][1], joint[0][2],
                  joint[1][2], joint[2][2]);
}

zkVec3 JointTranslation(const zkJointMat& joint) { return zkVec3(joint[0][3], joint[1][3], joint[2][3]); }

// The inverse of JointRotation, with the same swap of indices. It leaves the fourth column, the
// translation, as it is.
void SetJointRotation(zkJointMat& joint, const zkMat3& rotation) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            joint[c][r] = rotation[r][c];
        }
    }
}

void SetJointTranslation(zkJointMat& joint, const zkVec3& t) {
    for (int r = 0; r < 3; r++) {
        joint[r][3] = t[r];
    }
}

// A modification of the root, which has no parent.
void ApplyRootMod(zkJointMat& joint, const jointMod_t& mod) {
    const zkMat3 rotation = JointRotation(joint);
    switch (mod.transform_axis) {
        case JMOD_LOCAL:
            // On the left the modification turns the joint before its animated rotation does, that
            // is, about the joint's own axes. In the JMOD_WORLD case it stands on the right and
            // turns the finished result about the model's axes.
            SetJointRotation(joint, mod.mat * rotation);
            break;
        case JMOD_LOCAL_OVERRIDE:
        case JMOD_WORLD_OVERRIDE:
            SetJointRotation(joint, mod.mat);
            break;
        case JMOD_WORLD:
            SetJointRotation(joint, rotation * mod.mat);
            break;
        // Nothing to do for JMOD_NONE: the root has no parent, so its animated value is already in
        // model space. A child has to be transformed even in that case.
        default:
            break;
    }
    switch (mod.transform_pos) {
        case JMOD_LOCAL:
            SetJointTranslation(joint, JointTranslation(joint) + mod.pos);
            break;
        case JMOD_LOCAL_OVERRIDE:
        case JMOD_WORLD:
        case JMOD_WORLD_OVERRIDE:
            SetJointTranslation(joint, mod.pos);
            break;
        default:
            break;
    }
}

// A modification of a joint still relative to its finished parent.
void ApplyChildMod(zkJointMat& joint, const zkJointMat& parent, const jointMod_t& mod) {
    // These values are copied before anything is written, because the position step still needs
    // the joint's translation relative to its parent. The parent must already be in model space.
    const zkMat3 rotation = JointRotation(joint);
    const zkVec3 t = JointTranslation(joint);
    const zkMat3 parentRotation = JointRotation(parent);
    const zkVec3 parentT = JointTranslation(parent);
    switch (mod.transform_axis) {
        case JMOD_LOCAL:
            SetJointRotation(joint, mod.mat * (rotation * parentRotation));
            break;
        case JMOD_LOCAL_OVERRIDE:
            SetJointRotation(joint, mod.mat * parentRotation);
            break;
        case JMOD_WORLD:
            SetJointRotation(joint, (rotation * parentRotation) * mod.mat);
            break;
        case JMOD_WORLD_OVERRIDE:
            SetJointRotation(joint, mod.mat);
            break;
        default:
            SetJointRotation(joint, rotation * parentRotation);
            break;
    }
    // Take a parent at (10,0,0) with the rotation (0,1,0), (-1,0,0), (0,0,1), an animated t of
    // (0,0,5) and a pos of (1,0,0). The joint ends at (10,1,5) for JMOD_LOCAL, (10,1,0) for
    // JMOD_LOCAL_OVERRIDE, (11,0,5) for JMOD_WORLD, (1,0,0) for JMOD_WORLD_OVERRIDE and (10,0,5)
    // for JMOD_NONE. The joint's own axis modification plays no part, since only the parent's
    // rotation is used.
    switch (mod.transform_pos) {
        case JMOD_LOCAL:
            SetJointTranslation(joint, parentT + (t + mod.pos) * parentRotation);
            break;
        case JMOD_LOCAL_OVERRIDE:
            SetJointTranslation(joint, parentT + mod.pos * parentRotation);
            break;
        case JMOD_WORLD:
            SetJointTranslation(joint, parentT + t * parentRotation + mod.pos);
            break;
        case JMOD_WORLD_OVERRIDE:
            SetJointTranslation(joint, mod.pos);
            break;
        default:
            SetJointTranslation(joint, parentT + t * parentRotation);
            break;
    }
}

}  // namespace

// Tests against numJoints, the size of the joints array that a modification is later written to. A
// handle of -1, as GetJointHandle gives without a model, is refused too.
bool zkAnimator::JointModGuard(int jointnum) const {
    return modelDef != nullptr && modelDef->ModelHandle() != nullptr && jointnum >= 0 && jointnum < numJoints;
}

// Returns the one record of a joint, creating it if needed. Callers check the joint number first.
// The list owns the record, so the pointer is good until the joint or all joints are cleared or
// the model is freed.
jointMod_t* zkAnimator::FindOrInsertJointMod(int jointnum) {
    int i = 0;
    for (; i < jointMods.Num(); i++) {
        if (jointMods[i]->jointnum == jointnum) {
            return jointMods[i];
        }
        // Keeps the list in ascending order, which ApplyJointMods relies on. With records for 2, 5
        // and 9, asking for 7 stops at index 2 and inserts there; asking for 12 runs through and
        // appends at index 3.
        if (jointMods[i]->jointnum > jointnum) {
            break;
        }
    }
    // Both parts start as JMOD_NONE, so setting only the position leaves the rotation to the
    // animation, and the other way round.
    auto* mod = new jointMod_t{jointnum, mat3Identity, vec3Zero, JMOD_NONE, JMOD_NONE};
    jointMods.Insert(mod, i);
    return mod;
}

void zkAnimator::SetJointPos(int jointnum, jointModTransform_t transform_type, const zkVec3& pos) {
    if (!JointModGuard(jointnum)) {
        return;
    }
    jointMod_t* mod = FindOrInsertJointMod(jointnum);
    mod->pos = pos;
    mod->transform_pos = transform_type;
    if (entity != nullptr) {
        entity->BecomeActive(THINK_ANIMATE);
    }
    // Without this, a frame already built for the current time would be kept and the change would
    // not show until a later one.
    ForceUpdate();
}

void zkAnimator::SetJointAxis(int jointnum, jointModTransform_t transform_type, const zkMat3& mat) {
    if (!JointModGuard(jointnum)) {
        return;
    }
    jointMod_t* mod = FindOrInsertJointMod(jointnum);
    mod->mat = mat;
    mod->transform_axis = transform_type;
    if (entity != nullptr) {
        entity->BecomeActive(THINK_ANIMATE);
    }
    ForceUpdate();
}

void zkAnimator::ClearJoint(int jointnum) {
    if (!JointModGuard(jointnum)) {
        return;
    }
    for (int i = 0; i < jointMods.Num(); i++) {
        if (jointMods[i]->jointnum == jointnum) {
            delete jointMods[i];
            jointMods.RemoveIndex(i);
            ForceUpdate();
            return;
        }
        // The list is sorted, so a higher number means this joint has no record. No update is
        // forced then, as the pose does not change.
        if (jointMods[i]->jointnum > jointnum) {
            return;
        }
    }
}

void zkAnimator::ClearAllJoints() {
    if (jointMods.Num() > 0) {
        ForceUpdate();
    }
    for (int i = 0; i < jointMods.Num(); i++) {
        delete jointMods[i];
    }
    jointMods.Clear();
}

// The per-frame starting point of an entity's joint controllers: every
// modification back to none and the frame bounds back to the model's own.
// The records stay, so controllers that set the same joints every frame
// allocate nothing; the pose is rebuilt only when a modification was on.
void zkAnimator::ResetJointMods() {
    bool wasModified = false;
    for (int i = 0; i < jointMods.Num(); i++) {
        jointMod_t& mod = *jointMods[i];
        // Has to be read before the lines below overwrite it. A record that already was at
        // JMOD_NONE does not count, so entities with unused records are not rebuilt each time.
        wasModified = wasModified || mod.transform_pos != JMOD_NONE || mod.transform_axis != JMOD_NONE;
        mod.mat = mat3Identity;
        mod.pos = vec3Zero;
        mod.transform_pos = JMOD_NONE;
        mod.transform_axis = JMOD_NONE;
    }
    if (wasModified) {
        ForceUpdate();
    }
    const zkRenderModel* model = ModelHandle();
    if (model != nullptr && !RenderModelIsDefault(model)) {
        frameBounds = RenderModelBounds(model);
    } else {
        // GetBounds falls back on frameBounds when no pose or blend supplies any. Cleared bounds
        // make it report failure instead of handing out stale ones.
        frameBounds.Clear();
    }
}

void zkAnimator::InitAFPose() {
    if (modelDef == nullptr) {
        return;
    }
    const int count = modelDef->NumJoints();
    AFPoseJointsList.Clear();
    // Reserves room for a pose that drives each joint. The list itself stays empty, so the pose
    // has no effect until joints are added.
    AFPoseJointsList.Resize(count > 0 ? count : 1);
    AnimSizeList(AFPoseJointMods, count);
    AnimSizeList(AFPoseJointFrame, count);
}

void zkAnimator::SetAFPoseJointMod(int jointNum, AFJointModType_t mod, const zkMat3& axis, const zkVec3& origin) {
    if (jointNum < 0 || jointNum >= AFPoseJointMods.Num()) {
        return;  // InitAFPose sizes the lists; a joint outside them has nothing to drive
    }
    // The record is replaced even if the joint is already listed, so the last call for a joint
    // wins.
    AFPoseJointMods[jointNum] = AFPoseJointMod_t{mod, axis, origin};
    int low = 0;
    int high = AFPoseJointsList.Num();
    // Finds the first entry not below jointNum. In the list 1, 4, 8, joint 6 first passes 4, then
    // stops at 8, and is inserted at index 2, giving 1, 4, 6, 8. Joint 4 ends at index 1, where it
    // already stands, and is not inserted a second time.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (AFPoseJointsList[mid] < jointNum) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low == AFPoseJointsList.Num() || AFPoseJointsList[low] != jointNum) {
        AFPoseJointsList.Insert(jointNum, low);
    }
}

// Takes matrices relative to their parents and leaves them in model space. Driven joints are done
// by hand and the stretches between them in bulk: with 10 joints and 3 and 7 driven, the bulk
// ranges are 1 to 2, 4 to 6 and 8 to 9. This needs the sorted list and parents numbered below
// their children.
void zkAnimator::ApplyAFPoseMods(zkJointMat* mats, int count) const {
    const int* parents = modelDef->JointParents();
    int first = 0;
    if (AFPoseJointsList.Num() > 0 && AFPoseJointsList[0] == 0) {
        const AFPoseJointMod_t& mod = AFPoseJointMods[0];
        if (mod.mod != AFPOSE_ORIGIN) {
            SetJointRotation(mats[0], mod.axis);
        }
        if (mod.mod != AFPOSE_AXIS) {
            SetJointTranslation(mats[0], mod.origin);
        }
        // The root is handled apart, since it has no parent to be combined with, and the loop then
        // starts at the second entry.
        first = 1;
    }
    int i = 1;
    for (int k = first; k < AFPoseJointsList.Num(); k++) {
        const int j = AFPoseJointsList[k];
        simdProcessor->TransformJoints(mats, parents, i, j - 1);
        const AFPoseJointMod_t& mod = AFPoseJointMods[j];
        const zkJointMat& parent = mats[parents[j]];
        const zkMat3 rotation = JointRotation(mats[j]);
        const zkVec3 t = JointTranslation(mats[j]);
        const zkMat3 parentRotation = JointRotation(parent);
        // The figure's axis and origin are model-space values and are taken as they are. The part
        // that the figure does not drive follows the finished parent, like that of an ordinary
        // joint.
        SetJointRotation(mats[j], mod.mod == AFPOSE_ORIGIN ? rotation * parentRotation : mod.axis);
        SetJointTranslation(mats[j], mod.mod == AFPOSE_AXIS ? JointTranslation(parent) + t * parentRotation
                                                                  : mod.origin);
        i = j + 1;
    }
    simdProcessor->TransformJoints(mats, parents, i, count - 1);
}

// Turns the collected joint modifications into a complete pose that CreateFrame can blend in.
// Frame 0 of the given anim supplies the joints that the figure does not drive.
void zkAnimator::FinishAFPose(int animnum, const zkBounds& bounds, int time) {
    if (!AnimNumValid(animnum) || modelDef->NumJoints() == 0) {
        return;
    }
    const zkMD5Anim* md5anim = modelDef->GetAnim(animnum)->MD5Anim(0);
    const int count = modelDef->NumJoints();
    // The anim's frame is unpacked into a buffer of count joints and the result is written to
    // AFPoseJointFrame, so the three sizes have to agree. The second test also catches a missing
    // InitAFPose.
    if (count != md5anim->NumJoints() || AFPoseJointFrame.Num() != count) {
        gameLocal.Warning("Model '%s' has different # of joints than anim '%s'", modelDef->GetModelName(),
                          md5anim->Name());
        return;
    }
    zkJointQuat* jointFrame = zkAnimScratch::Joints(SCRATCH_AFPOSE, count);
    md5anim->GetSingleFrame(0, jointFrame, modelDef->GetChannelJoints(ANIMCHANNEL_ALL),
                            modelDef->NumJointsOnChannel(ANIMCHANNEL_ALL));
    if (removeOriginOffset) {
        jointFrame[0].t.Zero();
    }
    zkJointMat* mats = AnimAllocJointMats(count);
    simdProcessor->ConvertJointQuatsToJointMats(mats, jointFrame, count);
    ApplyAFPoseMods(mats, count);
    // Back to values relative to the parents, the form in which CreateFrame mixes the pose with
    // the blended channels before any joint is transformed.
    simdProcessor->UntransformJoints(mats, modelDef->JointParents(), 1, count - 1);
    simdProcessor->ConvertJointMatsToJointQuats(&AFPoseJointFrame[0], mats, count);
    AnimFreeJointMats(mats);

    // Parents of driven joints take the pose as well.
    std::vector<bool> marked(static_cast<size_t>(count), false);
    for (int k = 0; k < AFPoseJointsList.Num(); k++) {
        // Stops at a joint already marked, because its parents were marked on the same walk. With
        // the parents -1, 0, 1, 2, 1 and joint 3 driven, this marks 3, 2, 1 and 0, while joint 4
        // stays with the animation.
        for (int j = AFPoseJointsList[k]; j >= 0 && !marked[j]; j = modelDef->JointParents()[j]) {
            marked[j] = true;
        }
    }
    // The list is rebuilt in ascending order and now also names parents that the figure never
    // drove. The next pose therefore has to begin with InitAFPose, or those parents would be
    // treated as driven.
    AFPoseJointsList.Clear();
    for (int j = 0; j < count; j++) {
        if (marked[j]) {
            AFPoseJointsList.Append(j);
        }
    }
    AFPoseBounds = bounds;
    // Up to and including this time the pose counts as active and keeps the model animating. After
    // it CreateFrame and GetBounds still use the pose, because they look only at the joint list;
    // ClearAFPose is what ends it.
    AFPoseTime = time;
    ForceUpdate();
}

void zkAnimator::ClearAFPose() {
    // Tested before the list is emptied, since afterwards there would be no sign that a pose had
    // been shown.
    if (AFPoseJointsList.Num() > 0) {
        ForceUpdate();
    }
    AFPoseBlendWeight = 1.0f;
    AFPoseJointsList.Clear();
    AFPoseBounds.Clear();
    AFPoseTime = 0;
}

bool zkAnimator::DebugAnimOn() const {
    // CreateFrame prints the entity's name whenever this returns true, so an animator without an
    // entity must give false.
    if (entity == nullptr) {
        return false;
    }
    const int debugAnim = g_debugAnim.GetInteger();
    return debugAnim == entity->entityNumber || debugAnim == DEBUG_ANIM_ALL ||
           (debugAnim == DEBUG_ANIM_AI && entity->IsType(zkAI::Type));
}

// Blends the channels into frame, newest slot first. The weight passed along grows with the
// blends, and a channel stops once it reaches 1. The flag animated is only ever raised here, so
// the caller has to start it at false.
void zkAnimator::BlendChannels(int currentTime, zkJointQuat* frame, bool debugInfo, bool& animated) const {
    const int count = modelDef->NumJoints();
    float baseBlend = 0.0f;
    for (const wqAnimBlend& blend : channels[ANIMCHANNEL_ALL]) {
        if (blend.BlendAnim(currentTime, ANIMCHANNEL_ALL, count, frame, baseBlend, removeOriginOffset, false,
                            debugInfo)) {
            animated = true;
            if (baseBlend >= 1.0f) {
                break;
            }
        }
    }
    // A common channel at full weight leaves nothing for the torso, legs and head.
    if (baseBlend < 1.0f) {
        for (int channel = ANIMCHANNEL_TORSO; channel <= ANIMCHANNEL_HEAD; channel++) {
            if (modelDef->NumJointsOnChannel(channel) == 0) {
                continue;
            }
            // Each channel starts from its own copy of the common weight. If that is 0.25, the
            // legs start at 0.25 even when the torso has already reached 1.
            float blendWeight = baseBlend;
            for (const wqAnimBlend& blend : channels[channel]) {
                if (blend.BlendAnim(currentTime, channel, count, frame, blendWeight, removeOriginOffset, false,
                                    debugInfo)) {
                    animated = true;
                    if (blendWeight >= 1.0f) {
                        break;
                    }
                }
            }
            if (debugInfo && AFPoseJointsList.Num() == 0 && blendWeight == 0.0f) {
                gameLocal.Printf("%d: %s using default pose in model '%s'\n", gameLocal.time, animChannelNames[channel],
                                 modelDef->GetModelName());
            }
        }
    }
    // Stands outside the test above, so eyelid blends are applied even over a common channel at
    // full weight. The call passes true where the other channels pass false. With the weight
    // already at 1, the loop ends after the first slot that blends.
    if (modelDef->NumJointsOnChannel(ANIMCHANNEL_EYELIDS) > 0) {
        float blendWeight = baseBlend;
        for (const wqAnimBlend& blend : channels[ANIMCHANNEL_EYELIDS]) {
            if (blend.BlendAnim(currentTime, ANIMCHANNEL_EYELIDS, count, frame, blendWeight, removeOriginOffset, true,
                                debugInfo)) {
                animated = true;
                if (blendWeight >= 1.0f) {
                    break;
                }
            }
        }
    }
}

// Returns true only when the joints were rebuilt. A false result often just means that the present
// matrices are still right, so it is no sign of failure by itself.
bool zkAnimator::CreateFrame(int currentTime, bool force) {
    if (gameLocal.cinematicActive && gameLocal.cinematicSkipRequested) {
        return false;
    }
    if (modelDef == nullptr || modelDef->ModelHandle() == nullptr) {
        return false;
    }
    // A forced call, or r_showSkel being set, skips both tests below and builds even for a time
    // already done.
    if (!force && cvarSystem->GetInteger("r_showSkel") == 0) {
        if (lastTransformTime == currentTime) {
            return false;
        }
        // An idle animator keeps its last pose, with two exceptions: after ForceUpdate the last
        // time is -1, and after ServiceAnims saw the anims stop one final frame is still due.
        if (lastTransformTime != -1 && !stoppedAnimatingUpdate && !IsAnimating(currentTime)) {
            return false;
        }
    }
    // Recorded before the pose is built, so even if a later test gives up, another unforced call
    // for the same time returns at the top.
    lastTransformTime = currentTime;
    stoppedAnimatingUpdate = false;
    const bool debugInfo = DebugAnimOn();
    if (debugInfo) {
        gameLocal.Printf("---------------\n%d: entity '%s':\n", gameLocal.time, entity->GetName());
        gameLocal.Printf("model '%s':\n", modelDef->GetModelName());
    }
    // With a figure pose present its whole skeleton is the start pose, so joints that no channel
    // touches rest in that pose and not in the model's default one.
    const zkJointQuat* defaultPose =
        AFPoseJointsList.Num() > 0 ? AnimListPtr(AFPoseJointFrame) : modelDef->GetDefaultPose();
    const int count = modelDef->NumJoints();
    if (defaultPose == nullptr || count != numJoints || joints == nullptr) {
        return false;
    }
    // Blending writes into a scratch copy, which leaves the default pose and the stored figure
    // pose unchanged for the next frame.
    zkJointQuat* frame = zkAnimScratch::Joints(SCRATCH_FRAME, count);
    simdProcessor->CopyBytes(frame, defaultPose, count * static_cast<int>(sizeof(frame[0])));
    bool animated = false;
    BlendChannels(currentTime, frame, debugInfo, animated);
    if (AFPoseJointsList.Num() > 0) {
        simdProcessor->BlendJoints(frame, &AFPoseJointFrame[0], AFPoseBlendWeight, &AFPoseJointsList[0],
                                   AFPoseJointsList.Num());
    } else if (!animated && jointMods.Num() == 0) {
        // Nothing contributed, so the joints keep their earlier matrices. Records count here even
        // when set to JMOD_NONE, which means that an animator with unused records is still
        // rebuilt.
        return false;
    }
    simdProcessor->ConvertJointQuatsToJointMats(joints, frame, count);
    // The conversion leaves parent-relative matrices in joints. This call has to follow even
    // without modifications, since it also brings them to model space.
    ApplyJointMods(count);
    return true;
}

void zkAnimator::ApplyJointMods(int count) {
    int first = 0;
    if (jointMods.Num() > 0 && jointMods[0]->jointnum == 0) {
        ApplyRootMod(joints[0], *jointMods[0]);
        first = 1;
    }
    // Added after the root's modification, so it holds even when that overrides the position. It
    // comes before the children are transformed, so they all inherit it.
    SetJointTranslation(joints[0], JointTranslation(joints[0]) + modelDef->GetVisualOffset());
    const int* parents = modelDef->JointParents();
    int i = 1;
    for (int k = first; k < jointMods.Num(); k++) {
        const jointMod_t& mod = *jointMods[k];
        // Finishes the joints before the modified one, among them its parent. With 6 joints and
        // modifications on 2 and 3 the ranges are 1 to 1, then 3 to 2, which is empty, and after
        // the loop 4 to 5.
        simdProcessor->TransformJoints(joints, parents, i, mod.jointnum - 1);
        ApplyChildMod(joints[mod.jointnum], joints[parents[mod.jointnum]], mod);
        i = mod.jointnum + 1;
    }
    simdProcessor->TransformJoints(joints, parents, i, count - 1);
}

// Hands out the animator's own array without building a frame. The animator keeps ownership, and
// the pointer goes stale when FreeData or SetModel frees the joints.
void zkAnimator::GetJoints(int* num, zkJointMat** jointsPtr) {
    *num = numJoints;
    *jointsPtr = joints;
}

int zkAnimator::GetJointHandle(const char* name) const {
    const zkRenderModel* model = ModelHandle();
    return model != nullptr ? RenderModelJointHandle(model, name) : -1;
}

const char* zkAnimator::GetJointName(int handle) const {
    return modelDef != nullptr ? modelDef->GetJointName(handle) : "";
}

int zkAnimator::GetFirstChild(const char* name) const {
    const int handle = GetJointHandle(name);
    if (modelDef == nullptr) {
        return -1;
    }
    const int* parents = modelDef->JointParents();
    for (int i = 0; i < modelDef->NumJoints(); i++) {
        if (parents[i] == handle) {
            return i;
        }
    }
    // A joint without children gives its own handle back. Otherwise the child with the lowest
    // number is returned.
    return handle;
}

int zkAnimator::GetChannelForJoint(int joint) const {
    if (modelDef == nullptr) {
        gameLocal.Error("zkAnimator::GetChannelForJoint: NULL model");
    }
    if (joint < 0 || joint >= numJoints) {
        gameLocal.Error("zkAnimator::GetChannelForJoint: invalid joint num (%d)", joint);
    }
    return modelDef->GetJoint(joint)->channel;
}

bool zkAnimator::GetJointTransform(int jointHandle, int currentTime, zkVec3& offset, zkMat3& axis) {
    if (modelDef == nullptr || jointHandle < 0 || jointHandle >= modelDef->NumJoints()) {
        return false;
    }
    // The result is ignored on purpose: false also comes back when the joints are already up to
    // date for this time. The values read below are in model space.
    CreateFrame(currentTime, false);
    // The first test used the definition's joint count, while this one guards the array that is
    // actually read.
    if (jointHandle >= numJoints) {
        return false;
    }
    offset = JointTranslation(joints[jointHandle]);
    axis = JointRotation(joints[jointHandle]);
    return true;
}

bool zkAnimator::GetJointLocalTransform(int jointHandle, int currentTime, zkVec3& offset, zkMat3& axis) {
    if (modelDef == nullptr || jointHandle < 0 || jointHandle >= modelDef->NumJoints()) {
        return false;
    }
    CreateFrame(currentTime, false);
    if (jointHandle >= numJoints) {
        return false;
    }
    const zkJointMat& joint = joints[jointHandle];
    // The root has no parent to be measured against, so its model-space values are returned,
    // visual offset included.
    if (jointHandle == 0) {
        offset = JointTranslation(joint);
        axis = JointRotation(joint);
        return true;
    }
    const zkJointMat& parent = joints[modelDef->JointParents()[jointHandle]];
    // For a pure rotation the transpose is the inverse, so this undoes the parent's transform.
    // With a parent at (10,0,0) and the rotation (0,1,0), (-1,0,0), (0,0,1), a joint at (10,1,5)
    // differs by (0,1,5) and comes out at the local offset (1,0,5).
    const zkMat3 parentTransposed = JointRotation(parent).Transpose();
    offset = (JointTranslation(joint) - JointTranslation(parent)) * parentTransposed;
    axis = JointRotation(joint) * parentTransposed;
    return true;
}

// Joins the bounds of the figure pose and of the blends, then scales and shifts them. Only the
// number of sources decides whether that result or the stored frameBounds is used.
bool zkAnimator::GetBounds(int currentTime, zkBounds& bounds) {
    if (modelDef == nullptr || modelDef->ModelHandle() == nullptr) {
        return false;
    }
    int count = 0;
    if (AFPoseJointsList.Num() > 0) {
        bounds = AFPoseBounds;
        count = 1;
    } else {
        bounds.Clear();
    }
    for (const auto& channel : channels) {
        for (const wqAnimBlend& blend : channel) {
            if (blend.AddBounds(currentTime, bounds, removeOriginOffset)) {
                count++;
            }
        }
    }
    if (count == 0) {
        if (!frameBounds.IsCleared()) {
            // Returned as stored. Bounds kept by an earlier call already include scale and visual
            // offset, and applying them again would make the box drift from call to call.
            bounds = frameBounds;
            return true;
        }
        bounds = zkBounds(vec3Zero, vec3Zero);
        return false;
    }
    if (entity != nullptr && AnimHasRenderScale(entity)) {
        // Scaled about the model origin the bounds are measured from, not
        // through the centring wqUtils::ScaleBounds, which would leave out
        // the top of a scaled-up model that stands on its origin. A scale of
        // 0 or below (a "scale" key is not clamped) leaves them as they are,
        // as that helper does, rather than turning them inside out.
        const float scale = AnimRenderScale(entity);
        if (scale > 0.0f) {
            bounds.min *= scale;
            bounds.max *= scale;
        }
    }
    // Comes after the scaling, so the offset itself is not scaled. Heights of 0 to 72 with a scale
    // of 0.5 and an offset of 4 become 4 to 40; in the other order they would be 2 to 38.
    bounds.min += modelDef->GetVisualOffset();
    bounds.max += modelDef->GetVisualOffset();
    if (g_debugBounds.GetBool()) {
        const float xSize = bounds.max.x - bounds.min.x;
        const float ySize = bounds.max.y - bounds.min.y;
        // Only the horizontal sizes are compared. The bounds are reported but not changed.
        if (xSize > BIG_BOUNDS_EXTENT || ySize > BIG_BOUNDS_EXTENT) {
            if (entity != nullptr) {
                gameLocal.Warning("big frameBounds on entity '%s' with model '%s': %f,%f", entity->GetName(),
                                  modelDef->GetModelName(), xSize, ySize);
            } else {
                gameLocal.Warning("big frameBounds on model '%s': %f,%f", modelDef->GetModelName(), xSize, ySize);
            }
        }
    }
    // Kept for FrameBounds and for later calls in which neither a pose nor a blend supplies
    // bounds.
    frameBounds = bounds;
    return true;
}
