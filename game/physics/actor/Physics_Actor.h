#ifndef GAME_PHYSICS_ACTOR_PHYSICS_ACTOR_H
#define GAME_PHYSICS_ACTOR_PHYSICS_ACTOR_H

// The common base of character physics (players, monsters, delta-driven
// carriers): one clip model whose placement is the actor's, an orientation
// for it that follows gravity, a mass, a bind master with its yaw, the last
// ground check, the entities touched since the owner last asked, and the
// turn of the shape to a new up direction without sinking it into the
// world. It has no motion of its own; moving, binding and snapshots belong
// to the subclasses.
//
// The clip model must be installed (SetClipModel) before any clip, bounds,
// placement or contents call: those use it without a check.

#include "framework/TraceResult.h"
#include "game/physics/Physics_Base.h"

class zkMaterial;

class zkPhysics_Actor : public zkPhysics_Base {
    ZK_CLASS_PROTOTYPE(zkPhysics_Actor)

public:
    static constexpr int MAX_TOUCH_ENTITIES = 32;
    static constexpr int NUM_REORIENT_PROBES = 4;
    // Up vectors closer than this in every component count as the same.
    static constexpr float UP_EPSILON = 0.001f;
    // What an actor stands on is pushed by the actor's velocity over this times the ground's inverse mass.
    static constexpr float GROUND_IMPULSE_SCALE = 10.0f;

    zkPhysics_Actor();
    ~zkPhysics_Actor() override;
    zkPhysics_Actor(const zkPhysics_Actor&) = delete;
    zkPhysics_Actor& operator=(const zkPhysics_Actor&) = delete;

    void SetClipModel(zkClipModel* model, float density, int bodyId = 0, bool freeOld = true) override;
    zkClipModel* GetClipModel(int = 0) const override { return clipModel; }
    int GetNumClipModels() const override { return 1; }
    void SetMass(float newMass, int bodyId = -1) override;
    float GetMass(int = -1) const override { return mass; }
    void SetContents(int contents, int bodyId = -1) override;
    int GetContents(int bodyId = -1) const override;
    const zkBounds& GetBounds(int bodyId = -1) const override;
    const zkBounds& GetAbsBounds(int bodyId = -1) const override;
    const zkVec3& GetOrigin(int bodyId = 0) const override;
    const zkMat3& GetAxis(int bodyId = 0) const override;
    bool IsPushable() const override { return masterEntity == nullptr; }
    // An exactly equal vector changes nothing; the clip-model axis is not realigned here.
    void SetGravity(const zkVec3& newGravity) override;
    void ClipTranslation(traceResult_t& results, const zkVec3& translation,
                         const zkClipModel* model) const override;
    void ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const override;
    int ClipContents(const zkClipModel* model) const override;
    void DisableClip() override;
    void EnableClip() override;
    void UnlinkClip() override;
    void LinkClip() override;
    bool EvaluateContacts() override;

    // The material stood on, null without ground contacts.
    virtual const zkMaterial* GetGroundMaterial() const;
    virtual void SetWasOnGround(bool onGround) { wasOnGround = onGround; }
    // Turns the shape from the old up to the new up, pushing it out of what
    // the turn hits; false only for a degenerate or unchanged new up.
    virtual bool ReorientToUpVector(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& origin,
                                    const zkVec3& pivot, int maxTries);

    // Builds the clip-model axis from gravity, keeping its forward direction where it can.
    void SetClipModelAxis();
    const zkMat3& GetClipModelAxis() const { return clipModelAxis; }
    float GetMasterDeltaYaw() const { return masterDeltaYaw; }
    int GetNumTouchEntities() const { return numTouch; }
    // 4095 (no entity) outside 0 .. GetNumTouchEntities() - 1.
    int GetTouchEntity(int index) const;
    void SetNumTouchEntities(int count) { numTouch = count; }
    // Appends the numbers not present yet, the world excepted, while room is left.
    void AddTouchEntities(const int* entityNumbers, int count);
    bool WasOnGround() const { return wasOnGround; }
    // The last ground check's trace (fraction 1 when nothing was below).
    const traceResult_t& GetGroundTrace() const { return groundTrace; }
    // The entity stood on, null when none or gone since the ground check.
    zkEntity* GetStandEntity() const;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    // The angle in degrees between two unit up vectors.
    static float AngleBetweenUps(const zkVec3& oldUp, const zkVec3& newUp);
    // The rotation axis between the up vectors; for (anti)parallel ones the
    // first of the owner's four horizontal directions with room around the probe.
    zkVec3 ComputeReorientAxis(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& probeOrigin);
    // Owners install the clip model first; a debug build stops at a use without one.
    void AssertClipModel() const;
    // A sweep of the clip model from start to end with the axis, clip mask and owner as pass entity.
    void SweepClipModel(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkMat3& axis) const;
    // A point given relative to the bind master, in the world; while unbound the point itself.
    zkVec3 MasterToWorld(const zkVec3& localPoint) const;
    // A world point relative to the bind master; while unbound the point itself.
    zkVec3 WorldToMaster(const zkVec3& point) const;
    // Starts following the master: the origin relative to it and its yaw as the start of its
    // turn. Gives the master's axis.
    zkMat3 AttachToMaster(zkEntity* master, const zkVec3& origin, zkVec3& localOrigin);
    // One step carried by the master: the origin where the local one puts it, the velocity of
    // that move over the step and the master's turn since the last step. Gives the master's axis.
    zkMat3 FollowMasterStep(const zkVec3& localOrigin, float seconds, zkVec3& origin, zkVec3& velocity);

    zkClipModel* clipModel = nullptr;
    zkMat3 clipModelAxis;
    float mass = 100.0f;
    float invMass = 0.01f;
    zkEntity* masterEntity = nullptr;
    float masterYaw = 0.0f;
    float masterDeltaYaw = 0.0f;
    traceResult_t groundTrace{};
    int numTouch = 0;
    int touchEntities[MAX_TOUCH_ENTITIES] = {};
    bool wasOnGround = false;
    zkVec3 reorientProbeDirs[NUM_REORIENT_PROBES] = {vec3Zero, vec3Zero, vec3Zero, vec3Zero};
    int groundEntityHandle = 0;

private:
    // Finds free space after a blocked turn by stepping out along the blocking normals.
    zkVec3 RotateOutOfWorld(zkRotation& rotation, const zkVec3& origin, zkMat3& axis, int maxTries) const;
    // The stuck case: a fresh upright placement on the ground below the pivot.
    void SettleOnGround(const zkVec3& newUp, const zkVec3& pivot);
};

// A displacement over a step as a velocity; a step of zero seconds gives none.
zkVec3 VelocityOverStep(const zkVec3& displacement, float seconds);

#endif
