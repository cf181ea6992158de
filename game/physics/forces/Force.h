#ifndef GAME_PHYSICS_FORCES_FORCE_H
#define GAME_PHYSICS_FORCES_FORCE_H

// Forces push on physics objects whenever their owner evaluates them. Every
// live force is listed, so that a physics object being destroyed can be
// removed from all of them at once.

#include <vector>

#include "baselib/math/Vector.h"
#include "game/gamesys/Class.h"

class zkPhysics;

class zkForce : public zkClass {
    ZK_CLASS_PROTOTYPE(zkForce)

public:
    zkForce();
    ~zkForce() override;

    virtual void Evaluate(int /*time*/) {}
    // Forgets the physics object when the force acts on it.
    virtual void RemovePhysics(const zkPhysics* /*phys*/) {}

    static void RemovePhysicsFromAll(const zkPhysics* phys);
    static void ClearForceList();
    static int NumForces() { return static_cast<int>(forceList.size()); }

private:
    static std::vector<zkForce*> forceList;
};

// A world-space force on a body-space point of one body.
class zkForce_Constant : public zkForce {
    ZK_CLASS_PROTOTYPE(zkForce_Constant)

public:
    void SetPosition(zkPhysics* newPhysics, int newBodyId, const zkVec3& newPoint);
    void SetForce(const zkVec3& newForce) { force = newForce; }
    void Evaluate(int time) override;
    void RemovePhysics(const zkPhysics* phys) override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    zkVec3 force = vec3Zero;
    zkPhysics* physics = nullptr;
    int bodyId = 0;
    zkVec3 point = vec3Zero;
};

// Pulls a body-space point of one body towards a world position, one
// 16 ms frame at a time, by setting the body's velocities.
class zkForce_Drag : public zkForce {
    ZK_CLASS_PROTOTYPE(zkForce_Drag)

public:
    static constexpr float DEFAULT_DAMPING = 0.5f;

    void Init(zkPhysics* newPhysics, int newBodyId, const zkVec3& newPoint);
    void SetDragPosition(const zkVec3& pos) { dragPosition = pos; }
    // Taken only when 0 <= d < 1.
    void SetDamping(float d);
    void Evaluate(int time) override;
    void RemovePhysics(const zkPhysics* phys) override;

    float GetDamping() const { return damping; }
    zkPhysics* GetPhysics() const { return physics; }
    int GetBodyId() const { return bodyId; }
    const zkVec3& GetPoint() const { return point; }
    const zkVec3& GetDragPosition() const { return dragPosition; }

private:
    float damping = DEFAULT_DAMPING;
    zkPhysics* physics = nullptr;
    int bodyId = 0;
    zkVec3 point = vec3Zero;
    zkVec3 dragPosition = vec3Zero;
};

#endif
