// The edit interface's animation services: which model and animations an
// entity definition or a set of spawn arguments would use, and poses built
// from them for engine tools. They keep no state of their own beyond reused
// scratch; the animation and declaration managers do the caching.

#include <cstring>
#include <vector>

#include "baselib/memory/Heap.h"
#include "baselib/simd/SIMDProcessor.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimManager.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/AnimTypes.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/edit/GameEdit.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/model/RenderModel.h"

namespace {

// Posed meshes are sampled at this rate whatever the file's own rate.
constexpr int POSED_MESH_FRAME_RATE = 24;

// Null arguments give null, so callers can pass on the result of a dictionary lookup unchecked.
const zkDeclModelDef* ModelDefForSpawnArgs(const zkDict* args) {
    if (args == nullptr) {
        return nullptr;
    }
    return static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, args->GetString("model", ""), false));
}

const zkDeclModelDef* ModelDefForEntityDef(const char* entityDefName) {
    return ModelDefForSpawnArgs(gameLocal.FindEntityDefDict(entityDefName, false));
}

// Of the files synced in one anim, the first stands for the whole anim in the tools.
const zkMD5Anim* FirstFileOfAnim(const zkDeclModelDef* modelDef, const char* animName) {
    if (modelDef == nullptr) {
        return nullptr;
    }
    const zkAnim* anim = modelDef->GetAnim(modelDef->GetAnimByName(animName));
    return anim != nullptr ? anim->MD5Anim(0) : nullptr;
}

zkRenderModel* ManagerModel(const char* name) {
    return renderModelManager != nullptr ? renderModelManager->FindModel(name) : nullptr;
}

// A default model is treated as if there were none.
bool IsUsableModel(const zkRenderModel* model) { return model != nullptr && !model->IsDefaultModel(); }

// The translation is the fourth column of the three matrix rows; the rotation is left alone.
void SetTranslation(zkJointMat& joint, const zkVec3& t) {
    for (int r = 0; r < 3; r++) {
        joint[r][3] = t[r];
    }
}

// Places each joint unrotated at the same offset. The result is already final:
// ANIM_CreateAnimFrame returns without applying parents, which would otherwise add the offset up
// along the chain.
void FillIdentity(zkJointMat* joints, int numJoints, const zkVec3& offset) {
    for (int i = 0; i < numJoints; i++) {
        std::memset(joints[i].ToFloatPtr(), 0, sizeof(zkJointMat));
        for (int r = 0; r < 3; r++) {
            joints[i][r][r] = 1.0f;
        }
        SetTranslation(joints[i], offset);
    }
}

// The joint index list 0..n-1 followed by each joint's parent index, in one
// heap buffer that grows to the largest count seen; counts come from files.
struct jointLists_t {
    const int* indexes;
    const int* parents;
};

// Both lists point into one static buffer, so they hold until the next call overwrites or moves
// it. For three joints in a chain the buffer reads 0, 1, 2, then -1, 0, 1.
jointLists_t BuildJointLists(const zkRenderModel* model, int numJoints) {
    static std::vector<int> scratch;
    if (scratch.size() < static_cast<size_t>(numJoints) * 2) {
        scratch.resize(static_cast<size_t>(numJoints) * 2);
    }
    const zkMD5Joint* records = model->GetJoints();
    int* indexes = scratch.data();
    int* parents = indexes + numJoints;
    for (int i = 0; i < numJoints; i++) {
        indexes[i] = i;
        // A parent is a pointer into the same joint array, so subtracting the array start gives
        // its index. A joint without a parent gets -1.
        parents[i] = records[i].parent != nullptr ? static_cast<int>(records[i].parent - records) : -1;
    }
    return {indexes, parents};
}

}  // namespace

// The "model" key may name a model definition or a render model. The definition's model is tried
// first, then the model manager with the same name.
zkRenderModel* zkGameEditLocal::ANIM_ModelForSpawnArgs(const zkDict* args) {
    if (args == nullptr) {
        return nullptr;
    }
    const zkDeclModelDef* modelDef = ModelDefForSpawnArgs(args);
    zkRenderModel* model = modelDef != nullptr ? modelDef->ModelHandle() : nullptr;
    if (model == nullptr) {
        model = ManagerModel(args->GetString("model", ""));
    }
    return IsUsableModel(model) ? model : nullptr;
}

zkRenderModel* zkGameEditLocal::ANIM_ModelForEntityDef(const char* entityDefName) {
    return ANIM_ModelForSpawnArgs(gameLocal.FindEntityDefDict(entityDefName, false));
}

// Returns a reference, so the fallback takes the base class's result rather than building a local
// vector that would be gone on return.
const zkVec3& zkGameEditLocal::ANIM_ModelOffsetForEntityDef(const char* entityDefName) {
    const zkDeclModelDef* modelDef = ModelDefForEntityDef(entityDefName);
    if (modelDef == nullptr || modelDef->ModelHandle() == nullptr) {
        return zkGameEdit::ANIM_ModelOffsetForEntityDef(entityDefName);
    }
    return modelDef->GetVisualOffset();
}

// Unlike ANIM_ModelForSpawnArgs, this does not filter out a default model.
zkRenderModel* zkGameEditLocal::ANIM_ModelForName(const char* name) {
    const zkDeclModelDef* modelDef =
        static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, name, false));
    zkRenderModel* model = modelDef != nullptr ? modelDef->ModelHandle() : nullptr;
    return model != nullptr ? model : ManagerModel(name);
}

const zkMD5Anim* zkGameEditLocal::ANIM_AnimForEntityDef(const char* entityDefName, const char* animName) {
    return FirstFileOfAnim(ModelDefForEntityDef(entityDefName), animName);
}

int zkGameEditLocal::ANIM_AnimCountForSpawnArgs(const zkDict* args) {
    const zkDeclModelDef* modelDef = ModelDefForSpawnArgs(args);
    // NumAnims already counts the unused number 0.
    return modelDef != nullptr ? modelDef->NumAnims() : 0;
}

// Gives an empty string, not null, when the definition or the anim is missing.
const char* zkGameEditLocal::ANIM_AnimNameForSpawnArgs(const zkDict* args, int animNum) {
    const zkDeclModelDef* modelDef = ModelDefForSpawnArgs(args);
    const zkAnim* anim = modelDef != nullptr ? modelDef->GetAnim(animNum) : nullptr;
    return anim != nullptr ? anim->FullName() : "";
}

const zkMD5Anim* zkGameEditLocal::ANIM_LoadAnim(const char* fileName) { return animManager.GetAnim(fileName); }

int zkGameEditLocal::ANIM_AnimLength(const zkMD5Anim* anim) { return anim != nullptr ? anim->Length() : 0; }

int zkGameEditLocal::ANIM_AnimFrameCount(const zkMD5Anim* anim) { return anim != nullptr ? anim->NumFrames() : 0; }

// Samples the animation into parent-relative joints, converts them to matrices, adjusts the root
// and then applies the parents. The caller supplies joints with room for numJoints matrices. An
// unusable model or a null animation leaves them untouched.
void zkGameEditLocal::ANIM_CreateAnimFrame(const zkRenderModel* model, const zkMD5Anim* anim, int numJoints,
                                           zkJointMat* joints, int time, const zkVec3& offset,
                                           bool removeOriginOffset) {
    if (!IsUsableModel(model) || anim == nullptr) {
        return;
    }
    if (numJoints != model->NumJoints()) {
        gameLocal.Error("ANIM_CreateAnimFrame: different # of joints in renderEntity_t than in model (%s)",
                        model->Name());
    }
    // Comes before the null check on joints, so a model without joints needs no buffer.
    if (model->NumJoints() == 0) {
        return;
    }
    if (joints == nullptr) {
        gameLocal.Error("ANIM_CreateAnimFrame: NULL joint frame pointer on model (%s)", model->Name());
    }
    zkJointQuat* frameJoints = zkAnimScratch::Joints(SCRATCH_FRAME, numJoints);
    // The scratch buffer is null for a count above ANIM_MAX_JOINTS, so an oversized model gets the
    // same warning and identity pose as a joint mismatch.
    if (numJoints != anim->NumJoints() || frameJoints == nullptr) {
        gameLocal.Warning("Model '%s' has different # of joints than anim '%s'", model->Name(), anim->Name());
        FillIdentity(joints, numJoints, offset);
        return;
    }
    const jointLists_t lists = BuildJointLists(model, numJoints);
    animFrameBlend_t frame;
    anim->ConvertTimeToFrame(time, 1, frame);
    anim->GetInterpolatedFrame(frame, frameJoints, lists.indexes, numJoints);
    simdProcessor->ConvertJointQuatsToJointMats(joints, frameJoints, numJoints);
    // The offset either replaces the root's animated position or is added to it. With the root at
    // (10, 0, 0) and an offset of (0, 0, 5), the result is (0, 0, 5) or (10, 0, 5).
    if (removeOriginOffset) {
        SetTranslation(joints[0], offset);
    } else {
        SetTranslation(joints[0], zkVec3(joints[0][0][3], joints[0][1][3], joints[0][2][3]) + offset);
    }
    // Must follow the root adjustment, so that the offset reaches the other joints through their
    // parents. The range starts at 1 because joint 0 has no parent to apply.
    simdProcessor->TransformJoints(joints, lists.parents, 1, numJoints - 1);
}

// Finds the animation through the model definition or, without one, through the entity's own keys,
// then poses temporary joints and has the model build a mesh from them. Null when the model,
// entity definition or animation is missing.
zkRenderModel* zkGameEditLocal::ANIM_CreatePosedMesh(zkRenderModel* model, const char* entityDefName,
                                                     const char* animName, int frame, bool removeOriginOffset) {
    const zkDict* entityDef = gameLocal.FindEntityDefDict(entityDefName, false);
    if (!IsUsableModel(model) || entityDef == nullptr) {
        return nullptr;
    }
    renderEntity_t entity;
    std::memset(static_cast<void*>(&entity), 0, sizeof(entity));
    // Follows the memset, which would wipe it out. Zeroed bounds would still contain the origin,
    // while cleared bounds contain nothing.
    entity.bounds.Clear();
    const zkMD5Anim* md5anim = nullptr;
    zkVec3 offset(0.0f, 0.0f, 0.0f);
    const zkDeclModelDef* modelDef = ModelDefForSpawnArgs(entityDef);
    // Once a model definition exists, it alone resolves the name; an anim it does not know ends in
    // null without trying a file.
    if (modelDef != nullptr) {
        const zkAnim* anim = modelDef->GetAnim(modelDef->GetAnimByName(animName));
        if (anim != nullptr) {
            md5anim = anim->MD5Anim(0);
            entity.skinOverride = modelDef->GetDefaultSkin();
            offset = modelDef->GetVisualOffset();
        }
    } else {
        zkStr fileName = animName;
        zkStr extension;
        fileName.GetFileExtension(extension);
        // A name without an extension is a key and not a file: "walk" is looked up as "anim walk"
        // in the entity definition, while "walk.md5anim" is used as it is.
        if (extension.Length() == 0) {
            zkStr key = "anim ";
            key += animName;
            fileName = entityDef->GetString(key.c_str(), "");
        }
        md5anim = animManager.GetAnim(fileName.c_str());
    }
    if (md5anim == nullptr) {
        return nullptr;
    }
    const char* skinName = entityDef->GetString("skin", "");
    // Runs after the model definition's default skin is set, so the entity's own skin wins.
    if (skinName[0] != '\0') {
        entity.skinOverride = declManager->FindSkin(skinName);
    }
    entity.numJoints = model->NumJoints();
    entity.joints = static_cast<zkJointMat*>(Mem_Alloc16(entity.numJoints * static_cast<int>(sizeof(zkJointMat))));
    // Turns the frame into milliseconds, multiplying first so the integer division loses less than
    // one: frame 12 gives 500, frame 1 gives 41.
    ANIM_CreateAnimFrame(model, md5anim, entity.numJoints, entity.joints, frame * 1000 / POSED_MESH_FRAME_RATE,
                         offset, removeOriginOffset);
    zkRenderModel* posed = model->InstantiateDynamicModel(&entity, nullptr, nullptr);
    Mem_Free16(entity.joints);
    return posed;
}

const zkMD5Anim* zkGameEditLocal::ANIM_AnimForSpawnArgs(const zkDict* args, const char* animName) {
    return FirstFileOfAnim(ModelDefForSpawnArgs(args), animName);
}
