/*
 * Holds a model's definition for animation: its joints, the joints on each channel and its list of
 * animations. The joint list runs parallel to the mesh's own, so one number serves for both, and
 * name lookups and default-pose building depend on that. Animations are numbered from 1 for
 * callers, with 0 meaning none. Text lists of joints are split into words, and each word adds or
 * removes one joint or a whole subtree. The definition owns its animations, and copying therefore
 * makes new ones.
 */
#include "game/anim/DeclModelDef.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/AnimListUtils.h"
#include "game/anim/AnimManager.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/MD5Anim.h"
#include "game/specific/anim/Anim.h"

namespace {

constexpr int JOINT_GRANULARITY = 16;

// Compares the char directly, so a negative char is simply not a digit; std::isdigit would need a
// cast first.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AddUnique(zkList<int>& list, int value) {
    if (list.FindIndex(value) < 0) {
        list.Append(value);
    }
}

// Removing the first match is enough because AddUnique keeps a value from appearing twice. A value
// that is not in the list is ignored.
void RemoveValue(zkList<int>& list, int value) {
    const int index = list.FindIndex(value);
    if (index >= 0) {
        list.RemoveIndex(index);
    }
}

}  // namespace

// Indexed by channel number. If ANIM_NUM_CHANNELS grows without a new name here, the last entries
// become null pointers.
const char* const animChannelNames[ANIM_NUM_CHANNELS] = {"all", "torso", "legs", "head", "eyelids"};

zkDeclModelDef::zkDeclModelDef() : offset(vec3Zero), modelHandle(nullptr), skin(nullptr) {
    joints.SetGranularity(JOINT_GRANULARITY);
    jointParents.SetGranularity(JOINT_GRANULARITY);
    anims.SetGranularity(JOINT_GRANULARITY);
}

zkDeclModelDef::~zkDeclModelDef() { zkDeclModelDef::FreeData(); }

// Deletes the animations, which belong to this definition, but only lets go of the model and skin.
// The lists end up empty, so a second call does no harm.
void zkDeclModelDef::FreeData() {
    for (int i = 0; i < anims.Num(); i++) {
        delete anims[i];
    }
    anims.Clear();
    joints.Clear();
    jointParents.Clear();
    modelHandle = nullptr;
    skin = nullptr;
    offset.Zero();
    for (zkList<int>& channel : channelJoints) {
        channel.Clear();
    }
}

// decl must be another definition, because this one is emptied first. Each animation is cloned
// with this definition as its owner; sharing the pointers would have both definitions delete them.
void zkDeclModelDef::CopyDecl(const zkDeclModelDef* decl) {
    FreeData();
    offset = decl->offset;
    modelHandle = decl->modelHandle;
    skin = decl->skin;
    anims.Resize(decl->anims.Num() > 0 ? decl->anims.Num() : 1);
    for (int i = 0; i < decl->anims.Num(); i++) {
        anims.Append(new wqAnim(this, decl->anims[i]));
    }
    joints = decl->joints;
    jointParents = decl->jointParents;
    for (int i = 0; i < ANIM_NUM_CHANNELS; i++) {
        channelJoints[i] = decl->channelJoints[i];
    }
    channelDict = decl->channelDict;
}

zkRenderModel* zkDeclModelDef::ModelHandle() const { return RenderModelEnsureLoaded(modelHandle); }

const zkJointQuat* zkDeclModelDef::GetDefaultPose() const {
    zkRenderModel* model = ModelHandle();
    return model != nullptr ? RenderModelDefaultPose(model) : nullptr;
}

// Gives an empty string rather than null when there is no model, so the result can go straight
// into a %s.
const char* zkDeclModelDef::GetModelName() const {
    return modelHandle != nullptr ? RenderModelName(modelHandle) : "";
}

// Numbers start at 1: with five animations, 1 gives anims[0], 5 gives anims[4], and 0 or 6 gives
// null.
const zkAnim* zkDeclModelDef::GetAnim(int index) const {
    if (index < 1 || index > anims.Num()) {
        return nullptr;
    }
    return anims[index - 1];
}

const modelJointInfo_t* zkDeclModelDef::GetJoint(int jointHandle) const {
    if (jointHandle < 0 || jointHandle >= joints.Num()) {
        gameLocal.Error("zkDeclModelDef::GetJoint : joint handle out of range");
    }
    return &joints[jointHandle];
}

const char* zkDeclModelDef::GetJointName(int jointHandle) const {
    if (modelHandle == nullptr || jointHandle < 0 || jointHandle >= RenderModelNumJoints(modelHandle)) {
        return "";
    }
    return RenderModelJointName(modelHandle, jointHandle);
}

int zkDeclModelDef::NumJointsOnChannel(int channel) const {
    if (channel < 0 || channel >= ANIM_NUM_CHANNELS) {
        gameLocal.Error("zkDeclModelDef::NumJointsOnChannel : channel out of range");
    }
    return channelJoints[channel].Num();
}

const int* zkDeclModelDef::GetChannelJoints(int channel) const {
    if (channel < 0 || channel >= ANIM_NUM_CHANNELS) {
        gameLocal.Error("zkDeclModelDef::GetChannelJoints : channel out of range");
    }
    return AnimListPtr(channelJoints[channel]);
}

// Names live in the mesh, so joint i is matched by the mesh's name for i, ignoring case. This
// works only while both lists have the same order and length.
const modelJointInfo_t* zkDeclModelDef::FindJoint(const char* name) const {
    if (modelHandle == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < joints.Num(); i++) {
        if (zkStr::CompareNoCase(RenderModelJointName(modelHandle, i), name) == 0) {
            return &joints[i];
        }
    }
    return nullptr;
}

// Words apply from left to right, so order matters: "*chest -head" leaves the head out, while
// "-head *chest" puts it back if it lies below the chest.
void zkDeclModelDef::GetJointList(const char* jointnames, zkList<int>& jointList) const {
    jointList.Clear();
    if (modelHandle == nullptr) {
        return;
    }
    zkStr word;
    for (const char* p = jointnames;; p++) {
        // The terminator counts as a blank so that the last word is also applied before the loop
        // returns.
        const bool space = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\0';
        if (!space) {
            word += *p;
            continue;
        }
        if (word.Length() > 0) {
            ApplyJointListWord(word.c_str(), jointnames, jointList);
            word = "";
        }
        if (*p == '\0') {
            return;
        }
    }
}

// The minus must come before the star. "-*arm" removes the arm and all below it, but "*-arm" looks
// for a joint named "-arm".
void zkDeclModelDef::ApplyJointListWord(const char* word, const char* jointnames, zkList<int>& jointList) const {
    const bool remove = *word == '-';
    word += remove ? 1 : 0;
    const bool subtree = *word == '*';
    word += subtree ? 1 : 0;
    const modelJointInfo_t* joint = FindJoint(word);
    if (joint == nullptr) {
        gameLocal.Warning("Unknown joint '%s' in '%s' for model '%s'", word, jointnames, GetName());
        return;
    }
    const int first = joint->num;
    // With first at 4 and joints 5, 6 and 7 having parents 4, 5 and 2, the run takes in 5 and 6
    // and stops at 7, whose parent lies before the subtree.
    int last = first;
    if (subtree) {
        // The mesh lists descendants right after their ancestor.
        while (last + 1 < joints.Num() && joints[last + 1].parentNum >= first) {
            last++;
        }
    }
    for (int j = first; j <= last; j++) {
        if (remove) {
            RemoveValue(jointList, j);
        } else {
            AddUnique(jointList, j);
        }
    }
}

// A name ending in a digit, such as "walk2", must match one full name exactly. Other names pick at
// random among the animations that share them. Both ways return the index plus one, or 0 when
// nothing matches.
int zkDeclModelDef::GetAnimByName(const char* name) const {
    if (name == nullptr || *name == '\0') {
        return 0;
    }
    const size_t length = std::strlen(name);
    if (IsDigit(name[length - 1])) {
        for (int i = 0; i < anims.Num(); i++) {
            if (zkStr::Compare(anims[i]->FullName(), name) == 0) {
                static_cast<const wqAnim*>(anims[i])->chosenByFullName = true;
                return i + 1;
            }
        }
        return 0;
    }
    int choices[MAX_ANIM_CHOICES];
    int numChoices = 0;
    for (int i = 0; i < anims.Num() && numChoices < MAX_ANIM_CHOICES; i++) {
        if (zkStr::Compare(anims[i]->Name(), name) == 0) {
            choices[numChoices++] = i;
        }
    }
    if (numChoices == 0) {
        return 0;
    }
    // With choices 2, 5 and 6 and a random 7, 7 % 3 is 1, which picks index 5 and returns 6.
    const int chosen = choices[gameLocal.RandomInt() % numChoices];
    static_cast<const wqAnim*>(anims[chosen])->chosenByFullName = false;
    return chosen + 1;
}

// The caller's old matrices are freed only once the new ones are complete, so an error on the way
// leaves them in place. Without a usable model they are freed and the list becomes null.
void zkDeclModelDef::SetupJoints(int* numJoints, zkJointMat** jointList, zkBounds& frameBounds,
                                 bool removeOriginOffset) const {
    zkRenderModel* model = ModelHandle();
    if (model == nullptr || RenderModelIsDefault(model)) {
        AnimFreeJointMats(*jointList);
        *jointList = nullptr;
        frameBounds.Clear();
        return;
    }
    const int num = RenderModelNumJoints(model);
    if (num == 0) {
        gameLocal.Error("model '%s' has no joints", RenderModelName(model));
    }
    const zkJointQuat* pose = RenderModelDefaultPose(model);
    zkJointMat* list = AnimAllocJointMats(num);
    if (list == nullptr) {
        gameLocal.Error("model '%s' has %d joints, more than %d", RenderModelName(model), num, ANIM_MAX_JOINTS);
    }
    // A mesh reloaded with another skeleton would have the matrices read past the definition's joints.
    if (pose == nullptr || num != joints.Num()) {
        // Freed before the error is raised, because nothing else holds the new list yet.
        AnimFreeJointMats(list);
        gameLocal.Error("model '%s' has %d joints; its definition was made with %d", RenderModelName(model), num,
                        joints.Num());
    }
    simdProcessor->ConvertJointQuatsToJointMats(list, pose, joints.Num());
    // With a pose root at (0, 0, 40) and an offset of (0, 0, 2), the root lands at (0, 0, 42), or
    // at (0, 0, 2) when the origin offset is removed.
    zkVec3 root = removeOriginOffset ? offset : pose[0].t + offset;
    for (int r = 0; r < 3; r++) {
        list[0][r][3] = root[r];
    }
    // Starts at 1 because the root has no parent. The root must be placed before this, as its
    // position carries down to the other joints.
    simdProcessor->TransformJoints(list, JointParents(), 1, joints.Num() - 1);
    AnimFreeJointMats(*jointList);
    *numJoints = num;
    *jointList = list;
    frameBounds = RenderModelBounds(model);
}

// Always returns false, so a parsing function can warn, fall back to the default and report
// failure in one return statement.
bool zkDeclModelDef::Fail(zkLexer& src, const char* fmt, ...) {
    char text[zkGameLocal::PRINT_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    // Passed through %s so that a percent sign in the finished text is not read as a format.
    src.Warning("%s", text);
    MakeDefault();
    return false;
}
