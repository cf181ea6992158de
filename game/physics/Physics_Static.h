#ifndef GAME_PHYSICS_PHYSICS_STATIC_H
#define GAME_PHYSICS_PHYSICS_STATIC_H

// The physics of what does not move by itself: one placement, at most one
// clip model and an optional bind master that carries it along. Every
// entity owns one as its default physics object.

#include "game/physics/Physics_StaticBase.h"

class zkRestoreGame;
class zkSaveGame;

// One placement: world, and relative to the master (equal to the world one while unbound).
struct staticState_t {
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    zkVec3 localOrigin = vec3Zero;
    zkMat3 localAxis = mat3Identity;
};

// The snapshot of one placement, shared with the several-piece physics.
void WriteStaticState(zkBitMsgDelta& msg, const staticState_t& state);
void ReadStaticState(zkBitMsgDelta& msg, staticState_t& state);
void SaveStaticState(zkSaveGame* savefile, const staticState_t& state);
void RestoreStaticState(zkRestoreGame* savefile, staticState_t& state);
// True when any of the twelve floats differs (exact comparison).
bool PlacementChanged(const zkVec3& oldOrigin, const zkMat3& oldAxis, const zkVec3& origin, const zkMat3& axis);
class zkPhysics_Static : public zkPhysics_StaticBase {
    ZK_CLASS_PROTOTYPE(zkPhysics_Static)

public:
    zkPhysics_Static() = default;
    ~zkPhysics_Static() override;

    void SetClipModel(zkClipModel* model, float density, int bodyId = 0, bool freeOld = true) override;
    zkClipModel* GetClipModel(int bodyId = 0) const override;
    int GetNumClipModels() const override { return clipModel != nullptr ? 1 : 0; }
    void SetContents(int contents, int bodyId = -1) override;
    int GetContents(int bodyId = -1) const override;
    const zkBounds& GetBounds(int bodyId = -1) const override;
    const zkBounds& GetAbsBounds(int bodyId = -1) const override;
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    void SetOrigin(const zkVec3& origin, int bodyId = -1) override;
    void SetAxis(const zkMat3& axis, int bodyId = -1) override;
    void Translate(const zkVec3& translation, int bodyId = -1) override;
    void Rotate(const zkRotation& rotation, int bodyId = -1) override;
    const zkVec3& GetOrigin(int = 0) const override { return current.origin; }
    const zkMat3& GetAxis(int = 0) const override { return current.axis; }
    void ClipTranslation(traceResult_t& results, const zkVec3& translation,
                         const zkClipModel* model) const override;
    void ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const override;
    int ClipContents(const zkClipModel* model) const override;
    void DisableClip() override;
    void EnableClip() override;
    void UnlinkClip() override;
    void LinkClip() override;
    void SetMaster(zkEntity* master, bool orientated = true) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    virtual const zkVec3& GetCurrentOrigin() const { return current.origin; }

    const staticState_t& GetState() const { return current; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    void Relink();

    staticState_t current;
    zkClipModel* clipModel = nullptr;
};

#endif
