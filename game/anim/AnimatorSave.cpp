// Save-game records of the animator and its blends. Counts and numbers read
// back are checked before anything is sized or indexed by them.

#include <cmath>

#include "game/GameLocal.h"
#include "game/anim/AnimListUtils.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "game/gamesys/SaveGame.h"
#include "game/entity/Entity.h"

namespace {

// Far beyond any rate the game plays at; times scaled by it stay within an
// int for over a day of play.
constexpr float MAX_PLAYBACK_RATE = 16.0f;

// Takes the raw int, so a saved value is tested before it is cast to the enum. A kind added
// outside the span from JMOD_NONE to JMOD_WORLD_OVERRIDE would be refused on load.
bool ValidModKind(int kind) { return kind >= JMOD_NONE && kind <= JMOD_WORLD_OVERRIDE; }

// Reads a list length and holds it to 0 through ANIM_MAX_JOINTS, both ends allowed. Restore sizes
// lists and runs loops by the result without testing it again, so it counts on Error not
// returning.
int ReadCount(zkRestoreGame* savefile, const char* what) {
    int count = 0;
    savefile->ReadInt(count);
    if (count < 0 || count > ANIM_MAX_JOINTS) {
        savefile->Error("zkAnimator::Restore: invalid %s count %d", what, count);
    }
    return count;
}

}  // namespace

// Nothing here labels the fields, so Restore must read them in exactly this order and with the
// same types; a field added or moved on one side alone shifts the values after it. The model
// definition is left out because the animator saves it once and hands it to each blend.
void zkAnimBlend::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(startTime);
    savefile->WriteInt(endTime);
    savefile->WriteInt(timeOffset);
    savefile->WriteFloat(rate);
    savefile->WriteInt(blendStartTime);
    savefile->WriteInt(blendDuration);
    savefile->WriteFloat(blendStartValue);
    savefile->WriteFloat(blendEndValue);
    // No count goes before the weights. Both sides loop over the whole array, so its size is part
    // of the save layout.
    for (const float weight : animWeights) {
        savefile->WriteFloat(weight);
    }
    savefile->WriteShort(cycle);
    savefile->WriteShort(frame);
    savefile->WriteShort(animNum);
    savefile->WriteBool(allowMove);
    savefile->WriteBool(allowFrameCommands);
    savefile->WriteBool(frozen);
    savefile->WriteInt(unusedGameValue);
    savefile->WriteInt(frozenUpdateTime);
    savefile->WriteInt(thawTime);
    savefile->WriteInt(cycleRotateTime);
    savefile->WriteEventDef(cycleRotateEvent);
}

// def may be null. The blend then still reads its whole record, so that the next blend starts at
// the right place.
void zkAnimBlend::Restore(zkRestoreGame* savefile, const zkDeclModelDef* def) {
    modelDef = def;
    savefile->ReadInt(startTime);
    savefile->ReadInt(endTime);
    savefile->ReadInt(timeOffset);
    savefile->ReadFloat(rate);
    // Times are scaled by the rate and taken back to whole milliseconds.
    if (!(std::fabs(rate) <= MAX_PLAYBACK_RATE)) {
        // The test is a negated <= so that NaN, which fails every ordered comparison, is refused
        // along with infinities and rates such as 16.5 or -20. Exactly 16 and -16 pass.
        savefile->Error("zkAnimBlend::Restore: invalid playback rate %g", rate);
    }
    savefile->ReadInt(blendStartTime);
    savefile->ReadInt(blendDuration);
    savefile->ReadFloat(blendStartValue);
    savefile->ReadFloat(blendEndValue);
    for (float& weight : animWeights) {
        savefile->ReadFloat(weight);
    }
    savefile->ReadShort(cycle);
    savefile->ReadShort(frame);
    savefile->ReadShort(animNum);
    // The number has already been read, so the stream stays in step whichever branch runs. 0
    // stands for no animation, as GetAnim(0) gives null; a number that does not fit the definition
    // becomes 0 with a warning, and loading goes on.
    if (modelDef == nullptr) {
        animNum = 0;
    } else if (animNum < 0 || animNum > modelDef->NumAnims() - 1) {
        gameLocal.Warning("Anim number %d out of range for model '%s' during save game", animNum,
                          modelDef->GetModelName());
        animNum = 0;
    }
    savefile->ReadBool(allowMove);
    savefile->ReadBool(allowFrameCommands);
    savefile->ReadBool(frozen);
    savefile->ReadInt(unusedGameValue);
    savefile->ReadInt(frozenUpdateTime);
    savefile->ReadInt(thawTime);
    savefile->ReadInt(cycleRotateTime);
    savefile->ReadEventDef(cycleRotateEvent);
}

// The model definition is written ahead of the blends because Restore checks their animation
// numbers against it. Each list's length goes before its entries so that it can be checked before
// the list is sized.
void zkAnimator::Save(zkSaveGame* savefile) const {
    savefile->WriteDecl(modelDef);
    savefile->WriteObject(entity);
    // The list holds pointers, so the contents are written one by one. Restore accepts only rising
    // joint numbers, so the list must be sorted by joint, without duplicates, when it is saved.
    savefile->WriteInt(jointMods.Num());
    for (int i = 0; i < jointMods.Num(); i++) {
        savefile->WriteInt(jointMods[i]->jointnum);
        savefile->WriteMat3(jointMods[i]->mat);
        savefile->WriteVec3(jointMods[i]->pos);
        savefile->WriteInt(jointMods[i]->transform_pos);
        savefile->WriteInt(jointMods[i]->transform_axis);
    }
    savefile->WriteInt(numJoints);
    for (int i = 0; i < numJoints; i++) {
        for (const float value : joints[i].mat) {
            savefile->WriteFloat(value);
        }
    }
    savefile->WriteInt(lastTransformTime);
    savefile->WriteBool(stoppedAnimatingUpdate);
    savefile->WriteBool(forceUpdate);
    savefile->WriteBounds(frameBounds);
    savefile->WriteFloat(AFPoseBlendWeight);
    savefile->WriteInt(AFPoseJointsList.Num());
    for (int i = 0; i < AFPoseJointsList.Num(); i++) {
        savefile->WriteInt(AFPoseJointsList[i]);
    }
    savefile->WriteInt(AFPoseJointMods.Num());
    for (int i = 0; i < AFPoseJointMods.Num(); i++) {
        savefile->WriteInt(AFPoseJointMods[i].mod);
        savefile->WriteMat3(AFPoseJointMods[i].axis);
        savefile->WriteVec3(AFPoseJointMods[i].origin);
    }
    savefile->WriteInt(AFPoseJointFrame.Num());
    for (int i = 0; i < AFPoseJointFrame.Num(); i++) {
        savefile->WriteFloat(AFPoseJointFrame[i].q.x);
        savefile->WriteFloat(AFPoseJointFrame[i].q.y);
        savefile->WriteFloat(AFPoseJointFrame[i].q.z);
        savefile->WriteFloat(AFPoseJointFrame[i].q.w);
        savefile->WriteVec3(AFPoseJointFrame[i].t);
    }
    savefile->WriteBounds(AFPoseBounds);
    savefile->WriteInt(AFPoseTime);
    savefile->WriteBool(removeOriginOffset);
    // Every blend slot of every channel is written, in use or not, and without a count. Changing
    // the number of channels or of blends per channel therefore changes the save layout.
    for (const auto& channel : channels) {
        for (const wqAnimBlend& blend : channel) {
            blend.Save(savefile);
        }
    }
}

void zkAnimator::Restore(zkRestoreGame* savefile) {
    // The owner restored its think flags before its animator: freeing what
    // the new animator holds must leave them as saved.
    entity = nullptr;
    // The loop below appends modifications and then looks them up from index 0, so it counts on
    // the list being empty after this call.
    FreeData();
    const zkDecl* decl = nullptr;
    savefile->ReadModelDef(decl);
    modelDef = static_cast<const zkDeclModelDef*>(decl);
    savefile->ReadObject(entity);
    const int numMods = ReadCount(savefile, "joint modification");
    for (int i = 0; i < numMods; i++) {
        // Appended before its fields are read, so the list already holds it if the check below
        // raises an error.
        auto* mod = new jointMod_t{};
        jointMods.Append(mod);
        int posKind = 0;
        int axisKind = 0;
        savefile->ReadInt(mod->jointnum);
        savefile->ReadMat3(mod->mat);
        savefile->ReadVec3(mod->pos);
        savefile->ReadInt(posKind);
        savefile->ReadInt(axisKind);
        // Joint numbers must rise strictly. The first is compared with -1, so joint 0 passes and a
        // negative one fails; in 3, 7, 7 the third entry is refused as a duplicate.
        const int previous = i > 0 ? jointMods[i - 1]->jointnum : -1;
        if (mod->jointnum <= previous || !ValidModKind(posKind) || !ValidModKind(axisKind)) {
            savefile->Error("zkAnimator::Restore: invalid joint modification");
        }
        mod->transform_pos = static_cast<jointModTransform_t>(posKind);
        mod->transform_axis = static_cast<jointModTransform_t>(axisKind);
    }
    numJoints = ReadCount(savefile, "joint");
    joints = AnimAllocJointMats(numJoints);
    for (int i = 0; i < numJoints; i++) {
        for (float& value : joints[i].mat) {
            savefile->ReadFloat(value);
        }
    }
    // This has to wait until here because the joint count follows the modifications in the record.
    // The numbers are known to rise, so testing the last covers them all: with joints 2, 5 and 9
    // modified, a skeleton of 9 joints (0 to 8) is refused.
    if (jointMods.Num() > 0 && jointMods[jointMods.Num() - 1]->jointnum >= numJoints) {
        savefile->Error("zkAnimator::Restore: joint modification past the joints");
    }
    savefile->ReadInt(lastTransformTime);
    savefile->ReadBool(stoppedAnimatingUpdate);
    savefile->ReadBool(forceUpdate);
    savefile->ReadBounds(frameBounds);
    savefile->ReadFloat(AFPoseBlendWeight);
    // The joint numbers in this list index the two lists read after it, so they can be
    // range-checked only once those lengths are known.
    const int numPoseJoints = ReadCount(savefile, "articulated-figure joint");
    AnimSizeList(AFPoseJointsList, numPoseJoints);
    for (int i = 0; i < numPoseJoints; i++) {
        savefile->ReadInt(AFPoseJointsList[i]);
    }
    const int numPoseMods = ReadCount(savefile, "articulated-figure modification");
    AnimSizeList(AFPoseJointMods, numPoseMods);
    for (int i = 0; i < numPoseMods; i++) {
        int mod = 0;
        savefile->ReadInt(mod);
        AFPoseJointMods[i].mod = static_cast<AFJointModType_t>(mod);
        savefile->ReadMat3(AFPoseJointMods[i].axis);
        savefile->ReadVec3(AFPoseJointMods[i].origin);
    }
    const int numPoseFrame = ReadCount(savefile, "articulated-figure pose");
    AnimSizeList(AFPoseJointFrame, numPoseFrame);
    for (int i = 0; i < numPoseFrame; i++) {
        savefile->ReadFloat(AFPoseJointFrame[i].q.x);
        savefile->ReadFloat(AFPoseJointFrame[i].q.y);
        savefile->ReadFloat(AFPoseJointFrame[i].q.z);
        savefile->ReadFloat(AFPoseJointFrame[i].q.w);
        savefile->ReadVec3(AFPoseJointFrame[i].t);
    }
    // A pose in use stands in for the whole skeleton when frames are built.
    if (AFPoseJointsList.Num() > 0 && numPoseFrame != numJoints) {
        // With no listed joints the pose is not in use, and its length may differ from the
        // skeleton's.
        savefile->Error("zkAnimator::Restore: articulated-figure pose of %d joints for %d joints", numPoseFrame,
                        numJoints);
    }
    for (int i = 0; i < AFPoseJointsList.Num(); i++) {
        // Each listed joint must fit both the pose and the modifications. With 40 pose joints and
        // 30 modifications, joint 29 passes and joint 35 is refused.
        if (AFPoseJointsList[i] < 0 || AFPoseJointsList[i] >= numPoseFrame || AFPoseJointsList[i] >= numPoseMods) {
            savefile->Error("zkAnimator::Restore: articulated-figure joint out of range");
        }
    }
    savefile->ReadBounds(AFPoseBounds);
    savefile->ReadInt(AFPoseTime);
    savefile->ReadBool(removeOriginOffset);
    // Needs modelDef from the start of the record, since each blend keeps it and checks its
    // animation number against it.
    for (auto& channel : channels) {
        for (wqAnimBlend& blend : channel) {
            blend.Restore(savefile, modelDef);
        }
    }
}
