#ifndef GAME_PHYSICS_PHYSICS_H
#define GAME_PHYSICS_PHYSICS_H

// The interface through which entities, pushers, forces and the game drive
// every physics object. The slot order is fixed: every class keeps these
// operations in this order and appends its own after them.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Rotation.h"
#include "baselib/math/Vector.h"
#include "framework/TraceResult.h"
#include "game/gamesys/Class.h"

class zkBitMsgDelta;
class zkClipModel;
class zkEntity;

// What a hit at a point needs to know of the body there.
struct impactInfo_t {
    float invMass;              // 0 for immovable
    zkMat3 invInertiaTensor;
    zkVec3 position;            // the point relative to the centre of mass
    zkVec3 velocity;            // of the body at the point
};

class zkPhysics : public zkClass {
    ZK_CLASS_PROTOTYPE(zkPhysics)

public:
    static constexpr int PHYSICS_FRAME_MSEC = 16;

    ~zkPhysics() override = default;                                                             // 1
    // Reads the entity the physics belongs to. A physics object is part of its
    // entity and restored inside the entity's own restore: naming any other
    // entity fails the load, since that one may be deleted first and the
    // physics would then reach it from its destructor.
    static void RestoreSelf(zkRestoreGame* savefile, zkEntity*& self);
    // Refuses a restored clip model linked for an entity other than self: the
    // clip world would hand that entity out after it is gone.
    static void RefuseForeignClipModel(zkRestoreGame* savefile, const zkClipModel* model, const zkEntity* self);
    virtual void SetSelf(zkEntity* self) = 0;                                                    // 3
    virtual void SetClipModel(zkClipModel* model, float density, int bodyId = 0, bool freeOld = true) = 0;  // 4
    // A box shape of the bounds, installed as body 0.
    virtual void SetClipBox(const zkBounds& bounds, float density);                             // 5
    virtual zkClipModel* GetClipModel(int bodyId = 0) const = 0;                                 // 6
    virtual int GetNumClipModels() const = 0;                                                    // 7
    virtual void SetMass(float mass, int bodyId = -1) = 0;                                       // 8
    virtual float GetMass(int bodyId = -1) const = 0;                                            // 9
    virtual void SetContents(int contents, int bodyId = -1) = 0;                                 // 10
    virtual int GetContents(int bodyId = -1) const = 0;                                          // 11
    virtual void SetClipMask(int mask, int bodyId = -1) = 0;                                     // 12
    virtual int GetClipMask(int bodyId = -1) const = 0;                                          // 13
    virtual const zkBounds& GetBounds(int bodyId = -1) const = 0;                                // 14
    virtual const zkBounds& GetAbsBounds(int bodyId = -1) const = 0;                             // 15
    virtual bool Evaluate(int timeStepMSec, int endTimeMSec) = 0;                                // 16
    virtual void UpdateTime(int endTimeMSec) = 0;                                                // 17
    virtual int GetTime() const = 0;                                                             // 18
    virtual void GetImpactInfo(int bodyId, const zkVec3& point, impactInfo_t* info) const = 0;   // 19
    virtual void ApplyImpulse(int bodyId, const zkVec3& point, const zkVec3& impulse) = 0;       // 20
    virtual void AddForce(int bodyId, const zkVec3& point, const zkVec3& force) = 0;             // 21
    virtual void Activate() = 0;                                                                 // 22
    virtual void PutToRest() = 0;                                                                // 23
    virtual bool IsAtRest() const = 0;                                                           // 24
    virtual int GetRestStartTime() const = 0;                                                    // 25
    virtual bool IsPushable() const = 0;                                                         // 26
    virtual void SaveState() = 0;                                                                // 27
    virtual void RestoreState() = 0;                                                             // 28
    virtual void SetOrigin(const zkVec3& origin, int bodyId = -1) = 0;                           // 29
    virtual void SetAxis(const zkMat3& axis, int bodyId = -1) = 0;                               // 30
    virtual void Translate(const zkVec3& translation, int bodyId = -1) = 0;                      // 31
    virtual void Rotate(const zkRotation& rotation, int bodyId = -1) = 0;                        // 32
    virtual const zkVec3& GetOrigin(int bodyId = 0) const = 0;                                   // 33
    virtual const zkMat3& GetAxis(int bodyId = 0) const = 0;                                     // 34
    virtual void SetLinearVelocity(const zkVec3& velocity, int bodyId = 0) = 0;                  // 35
    virtual void SetAngularVelocity(const zkVec3& velocity, int bodyId = 0) = 0;                 // 36
    virtual const zkVec3& GetLinearVelocity(int bodyId = 0) const = 0;                           // 37
    virtual const zkVec3& GetAngularVelocity(int bodyId = 0) const = 0;                          // 38
    virtual void SetGravity(const zkVec3& gravity) = 0;                                          // 39
    virtual const zkVec3& GetGravity() const = 0;                                                // 40
    virtual const zkVec3& GetGravityNormal() const = 0;                                          // 41
    virtual void ClipTranslation(traceResult_t& results, const zkVec3& translation,
                                 const zkClipModel* model) const = 0;                            // 42
    virtual void ClipRotation(traceResult_t& results, const zkRotation& rotation,
                              const zkClipModel* model) const = 0;                               // 43
    virtual int ClipContents(const zkClipModel* model) const = 0;                                // 44
    virtual void DisableClip() = 0;                                                              // 45
    virtual void EnableClip() = 0;                                                               // 46
    virtual void UnlinkClip() = 0;                                                               // 47
    virtual void LinkClip() = 0;                                                                 // 48
    virtual bool EvaluateContacts() = 0;                                                         // 49
    virtual int GetNumContacts() const = 0;                                                      // 50
    virtual const contactPoint_t& GetContact(int num) const = 0;                                 // 51
    virtual void ClearContacts() = 0;                                                            // 52
    virtual void AddContactEntity(zkEntity* e) = 0;                                              // 53
    virtual void RemoveContactEntity(zkEntity* e) = 0;                                           // 54
    virtual bool HasGroundContacts() const = 0;                                                  // 55
    virtual bool IsGroundEntity(int entityNum) const = 0;                                        // 56
    virtual bool IsGroundClipModel(int entityNum, int bodyId) const = 0;                         // 57
    virtual void SetMaster(zkEntity* master, bool orientated = true) = 0;                        // 58
    virtual void SetPushed(int deltaTime) = 0;                                                   // 59
    virtual const zkVec3& GetPushedLinearVelocity(int bodyId = 0) const = 0;                     // 60
    virtual const zkVec3& GetPushedAngularVelocity(int bodyId = 0) const = 0;                    // 61
    virtual const traceResult_t* GetBlockingInfo() const = 0;                                    // 62
    virtual zkEntity* GetBlockingEntity() const = 0;                                             // 63
    virtual int GetLinearEndTime() const = 0;                                                    // 64
    virtual int GetAngularEndTime() const = 0;                                                   // 65
    virtual void WriteToSnapshot(zkBitMsgDelta& msg) const = 0;                                  // 66
    virtual void ReadFromSnapshot(zkBitMsgDelta& msg) = 0;                                       // 67
    virtual void ActivateContactEntities() {}                                                    // 68

    // The time rounded up to the 16 ms physics frame.
    static int SnapTimeToPhysicsFrame(int time);
};

// The zero impact record, the answer of objects that cannot be hit.
void ClearImpactInfo(impactInfo_t* info);

// A placement relative to the bind master of the entity, in the world.
zkVec3 OriginFromMaster(const zkEntity& self, const zkVec3& localOrigin);
zkMat3 AxisFromMaster(const zkEntity& self, const zkMat3& localAxis);
// The other way: a world placement relative to the bind master, the axis only when it follows the master's.
void PlacementUnderMaster(const zkEntity& self, const zkVec3& origin, const zkMat3& axis, bool orientated,
                          zkVec3& localOrigin, zkMat3& localAxis);

// A collision where the physics now stands (first body), as a trace that went
// nowhere: the contact at the origin with the normal and the entity number.
traceResult_t CollisionAtRest(const zkPhysics& physics, const zkVec3& normal, int entityNum);

#endif
