#ifndef GAME_PHYSICS_PHYSICS_STATIC_H
#define GAME_PHYSICS_PHYSICS_STATIC_H

// The physics of what does not move by itself: one placement, at most one
// clip model and an optional bind master that carries it along. Every
// entity owns one as its default physics object.

#include "game/physics/Physics.h"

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
// (0, 0, -g_gravity) as read on the first call in the run.
const zkVec3& StaticGravity();

class zkPhysics_Static : public zkPhysics {
    ZK_CLASS_PROTOTYPE(zkPhysics_Static)

public:
    zkPhysics_Static() = default;
    ~zkPhysics_Static() override;

    void SetSelf(zkEntity* e) override { self = e; }
    void SetClipModel(zkClipModel* model, float density, int bodyId = 0, bool freeOld = true) override;
    zkClipModel* GetClipModel(int bodyId = 0) const override;
    int GetNumClipModels() const override { return clipModel != nullptr ? 1 : 0; }
    void SetMass(float, int = -1) override {}
    float GetMass(int = -1) const override { return 0.0f; }
    void SetContents(int contents, int bodyId = -1) override;
    int GetContents(int bodyId = -1) const override;
    void SetClipMask(int, int = -1) override {}
    int GetClipMask(int = -1) const override { return 0; }
    const zkBounds& GetBounds(int bodyId = -1) const override;
    const zkBounds& GetAbsBounds(int bodyId = -1) const override;
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    void UpdateTime(int) override {}
    int GetTime() const override { return 0; }
    void GetImpactInfo(int, const zkVec3&, impactInfo_t* info) const override { ClearImpactInfo(info); }
    void ApplyImpulse(int, const zkVec3&, const zkVec3&) override {}
    void AddForce(int, const zkVec3&, const zkVec3&) override {}
    void Activate() override {}
    void PutToRest() override {}
    bool IsAtRest() const override { return true; }
    int GetRestStartTime() const override { return 0; }
    bool IsPushable() const override { return false; }
    void SaveState() override {}
    void RestoreState() override {}
    void SetOrigin(const zkVec3& origin, int bodyId = -1) override;
    void SetAxis(const zkMat3& axis, int bodyId = -1) override;
    void Translate(const zkVec3& translation, int bodyId = -1) override;
    void Rotate(const zkRotation& rotation, int bodyId = -1) override;
    const zkVec3& GetOrigin(int = 0) const override { return current.origin; }
    const zkMat3& GetAxis(int = 0) const override { return current.axis; }
    void SetLinearVelocity(const zkVec3&, int = 0) override {}
    void SetAngularVelocity(const zkVec3&, int = 0) override {}
    const zkVec3& GetLinearVelocity(int = 0) const override { return vec3Zero; }
    const zkVec3& GetAngularVelocity(int = 0) const override { return vec3Zero; }
    void SetGravity(const zkVec3&) override {}
    const zkVec3& GetGravity() const override { return StaticGravity(); }
    const zkVec3& GetGravityNormal() const override;
    void ClipTranslation(traceResult_t& results, const zkVec3& translation,
                         const zkClipModel* model) const override;
    void ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const override;
    int ClipContents(const zkClipModel* model) const override;
    void DisableClip() override;
    void EnableClip() override;
    void UnlinkClip() override;
    void LinkClip() override;
    bool EvaluateContacts() override { return false; }
    int GetNumContacts() const override { return 0; }
    const contactPoint_t& GetContact(int num) const override;
    void ClearContacts() override {}
    void AddContactEntity(zkEntity*) override {}
    void RemoveContactEntity(zkEntity*) override {}
    bool HasGroundContacts() const override { return false; }
    bool IsGroundEntity(int) const override { return false; }
    bool IsGroundClipModel(int, int) const override { return false; }
    void SetMaster(zkEntity* master, bool orientated = true) override;
    void SetPushed(int) override {}
    const zkVec3& GetPushedLinearVelocity(int = 0) const override { return vec3Zero; }
    const zkVec3& GetPushedAngularVelocity(int = 0) const override { return vec3Zero; }
    const traceResult_t* GetBlockingInfo() const override { return nullptr; }
    zkEntity* GetBlockingEntity() const override { return nullptr; }
    int GetLinearEndTime() const override { return 0; }
    int GetAngularEndTime() const override { return 0; }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    virtual const zkVec3& GetCurrentOrigin() const { return current.origin; }

    bool HasMaster() const { return hasMaster; }
    bool IsOrientated() const { return isOrientated; }
    const staticState_t& GetState() const { return current; }
    zkEntity* GetSelf() const { return self; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    void Relink();

    zkEntity* self = nullptr;
    staticState_t current;
    zkClipModel* clipModel = nullptr;
    bool hasMaster = false;
    bool isOrientated = false;
};

#endif
