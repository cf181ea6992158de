#ifndef GAME_PHYSICS_PHYSICS_STATICMULTI_H
#define GAME_PHYSICS_PHYSICS_STATICMULTI_H

// The static physics of an entity made of several separate pieces that
// never move by themselves (breakable glass): each piece has its own clip
// model, linked with the piece's index as its number, and its own
// placement; all pieces may follow one bind master together. Sweeping the
// whole object is not supported.
//
// A snapshot sends the piece count in 8 bits, so an object holds at most
// MAX_PIECES pieces; a model for a piece beyond that is refused.

#include "baselib/containers/List.h"
#include "game/physics/Physics.h"
#include "game/physics/Physics_Static.h"

class zkRestoreGame;
class zkSaveGame;

class zkPhysics_StaticMulti : public zkPhysics {
    ZK_CLASS_PROTOTYPE(zkPhysics_StaticMulti)

public:
    static constexpr int MAX_PIECES = 255;
    static constexpr int PIECE_COUNT_BITS = 8;

    zkPhysics_StaticMulti();
    ~zkPhysics_StaticMulti() override;

    void SetSelf(zkEntity* e) override { self = e; }
    // Grows the lists to the index, installs and links the model, then cuts trailing empty pieces.
    void SetClipModel(zkClipModel* model, float density, int index = 0, bool freeOld = true) override;
    zkClipModel* GetClipModel(int index = 0) const override;
    int GetNumClipModels() const override { return clipModels.Num(); }
    void SetMass(float, int = -1) override {}
    float GetMass(int = -1) const override { return 0.0f; }
    void SetContents(int contents, int index = -1) override;
    int GetContents(int index = -1) const override;
    void SetClipMask(int, int = -1) override {}
    int GetClipMask(int = -1) const override { return 0; }
    // With -1 the union of the pieces relative to the first model's origin; a shared record.
    const zkBounds& GetBounds(int index = -1) const override;
    // With -1 the union of the pieces; a shared record.
    const zkBounds& GetAbsBounds(int index = -1) const override;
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
    void SetOrigin(const zkVec3& origin, int index = -1) override;
    void SetAxis(const zkMat3& axis, int index = -1) override;
    void Translate(const zkVec3& translation, int index = -1) override;
    void Rotate(const zkRotation& rotation, int index = -1) override;
    const zkVec3& GetOrigin(int index = 0) const override;
    const zkMat3& GetAxis(int index = 0) const override;
    void SetLinearVelocity(const zkVec3&, int = 0) override {}
    void SetAngularVelocity(const zkVec3&, int = 0) override {}
    const zkVec3& GetLinearVelocity(int = 0) const override { return vec3Zero; }
    const zkVec3& GetAngularVelocity(int = 0) const override { return vec3Zero; }
    void SetGravity(const zkVec3&) override {}
    const zkVec3& GetGravity() const override { return StaticGravity(); }
    const zkVec3& GetGravityNormal() const override;
    // Not supported: a zeroed result and a warning.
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
    // Reads every piece sent; pieces this object lacks are read and dropped, so the stream stays aligned.
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Takes a piece away; later pieces move down one place.
    void RemoveIndex(int index, bool freeModel = true);

    zkEntity* GetSelf() const { return self; }
    bool HasMaster() const { return hasMaster; }
    bool IsOrientated() const { return isOrientated; }
    const staticState_t& GetState(int index) const { return current[index]; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    bool IsPiece(int index) const { return index >= 0 && index < current.Num(); }
    void Relink(int index);
    void SetPieceOrigin(int index, const zkVec3& origin);
    void SetPieceAxis(int index, const zkMat3& axis);
    void RotatePiece(int index, const zkRotation& rotation);
    // The master's origin and axis, or the zero origin and identity while unbound.
    void MasterTransform(zkVec3& masterOrigin, zkMat3& masterAxis) const;
    void ResizeLists(int num);
    void DeleteModels();

    zkEntity* self = nullptr;
    zkList<staticState_t> current;
    zkList<zkClipModel*> clipModels;  // owned; entries may be null
    bool hasMaster = false;
    bool isOrientated = false;
};

#endif
