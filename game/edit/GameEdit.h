#ifndef GAME_EDIT_GAMEEDIT_H
#define GAME_EDIT_GAMEEDIT_H

// The edit object the module exports beside the game object: what editing
// tools may do to the running game's entities, the local player and the
// level's map file. Every entity operation ignores a null entity.

#include "framework/Game.h"

class zkGameEditLocal : public zkGameEdit {
public:
    static constexpr int UNIQUE_NAME_LIMIT = 4096;
    static constexpr int NAME_BUFFER_SIZE = 1024;

    // The material's time starts at the running game's time; the material comes from the module's declarations.
    void SpawnArgsToRenderLight(const zkDict* args, renderLightParms_t* light) override;
    void SpawnArgsToRenderEntity(const zkDict* args, renderEntity_t* renderEntity) override;
    void SpawnArgsToRefSound(const zkDict* args, refSound_t* refSound) override;
    zkRenderModel* ANIM_ModelForSpawnArgs(const zkDict* args) override;
    zkRenderModel* ANIM_ModelForEntityDef(const char* entityDefName) override;
    const zkVec3& ANIM_ModelOffsetForEntityDef(const char* entityDefName) override;
    zkRenderModel* ANIM_ModelForName(const char* name) override;
    const zkMD5Anim* ANIM_AnimForEntityDef(const char* entityDefName, const char* animName) override;
    // One more than the definition's animations (number 0 is none); 0 without a definition.
    int ANIM_AnimCountForSpawnArgs(const zkDict* args) override;
    const char* ANIM_AnimNameForSpawnArgs(const zkDict* args, int animNum) override;
    const zkMD5Anim* ANIM_LoadAnim(const char* fileName) override;
    int ANIM_AnimLength(const zkMD5Anim* anim) override;
    int ANIM_AnimFrameCount(const zkMD5Anim* anim) override;
    // Times past the end hold the last frame; an animation of another joint
    // count warns and gives identity joints at the offset.
    void ANIM_CreateAnimFrame(const zkRenderModel* model, const zkMD5Anim* anim, int numJoints, zkJointMat* joints,
                              int time, const zkVec3& offset, bool removeOriginOffset) override;
    // The caller owns the result; frames are counted at 24 per second.
    zkRenderModel* ANIM_CreatePosedMesh(zkRenderModel* model, const char* entityDefName, const char* animName,
                                        int frame, bool removeOriginOffset) override;
    const zkMD5Anim* ANIM_AnimForSpawnArgs(const zkDict* args, const char* animName) override;

    // Refused (false) without a local player or cheats; spawns "ragdoll_base" 80 units ahead,
    // thinking, kept running and selected by the player's drag tool.
    bool AFSpawnTestEntity(const char* figureName) override;
    // The extension is dropped and names compare in any letter case.
    void AFRefreshEntities(const char* fileName) override;
    void AFRevertModified() override;
    // Null without the figure, the model or its "af_pose"; an unknown "classname" is a game error.
    zkRenderModel* AFCreatePosedModel(const zkDict& args, zkVec3& meshOrigin, zkMat3& meshAxis,
                                      bool& poseIsSet) override;

    void ClearSelection() override;
    int ListSelectedEntities(zkEntity** list, int max) override;
    void SelectEntity(zkEntity* ent) override;
    void TriggerSelection() override;
    const zkDict* LookupEntityDef(const char* name, bool makeDefault) override;
    bool SpawnFromDict(const zkDict* args, zkEntity** ent) override;
    zkEntity* EntityByName(const char* name) override;
    // The first "<prefix>_<n>" no entity bears; n stops at 4096, returned untested.
    const char* MakeUniqueEntityName(const char* prefix) override;
    void EntityOrigin(zkEntity* ent, zkVec3& out) override;
    void EntityAxis(zkEntity* ent, zkMat3& out) override;
    void MoveEntityTo(zkEntity* ent, const zkVec3& origin) override;
    void RotateEntityTo(zkEntity* ent, const zkMat3& axis) override;
    void ShiftEntity(zkEntity* ent, const zkVec3& delta) override;
    const zkDict* EntitySpawnArgs(zkEntity* ent) override;
    void EntityApplyChangeableArgs(zkEntity* ent, const zkDict* args) override;
    // An empty value deletes the key; any other sets it.
    void EntitySetSpawnArgs(zkEntity* ent, const zkDict* args) override;
    void EntityRefreshVisuals(zkEntity* ent) override;
    void EntityChangeModel(zkEntity* ent, const char* model) override;
    void EntitySilence(zkEntity* ent) override;
    void EntityRemove(zkEntity* ent) override;
    void EntityChangeColor(zkEntity* ent, const zkVec3& color) override;

    bool HasLocalPlayer() override;
    void LocalPlayerOrigin(zkVec3& out) override;
    void LocalPlayerAxis(zkMat3& out) override;
    void LocalPlayerViewAngles(zkAngles& out) override;
    void LocalPlayerEyePosition(zkVec3& out) override;

    zkDict* MapEntityArgs(const char* name) override;
    // Writes below the base path; a path that climbs out of it or is rooted is refused.
    bool MapWriteFile(const char* path) override;
    void MapSetEntityKey(const char* name, const char* key, const char* value) override;
    // Every pair is set, empty values included.
    void MapSetEntityArgs(const char* name, const zkDict& args) override;
    int MapCollectKeyValues(const char* key, const char** list, int max) override;
    int MapAppendEntity(const zkDict* args) override;
    int MapFindEntitiesByClass(const char* classname, const char* match, const char** list, int max) override;
    void MapDeleteEntity(const char* name) override;
    void MapShiftEntity(const char* name, const zkVec3& delta) override;

private:
    char uniqueName[NAME_BUFFER_SIZE] = {};
};

extern zkGameEditLocal gameEditLocal;

// True for a relative path that stays below its root: not empty, no drive
// or leading slash, no ".." component, no control characters.
bool IsSafeRelativePath(const char* path);

#endif
