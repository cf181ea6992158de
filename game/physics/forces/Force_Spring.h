#ifndef GAME_PHYSICS_FORCES_FORCE_SPRING_H
#define GAME_PHYSICS_FORCES_FORCE_SPRING_H

// A spring between two points, each on a body of an entity or fixed in the
// world. The ends are kept as entity handles and resolved every evaluation,
// so an end whose entity went away acts as a fixed point.

#include "baselib/math/Vector.h"
#include "game/physics/forces/Force.h"

class zkEntity;

class zkForce_Spring : public zkForce {
    ZK_CLASS_PROTOTYPE(zkForce_Spring)

public:
    static constexpr float DEFAULT_STIFFNESS = 100.0f;

    void InitSpring(float newKstretch, float newKcompress, float newDamping, float newRestLength);
    // Points are in the body space of their body, or world space for an end without an entity.
    void SetEndpoints(zkEntity* ent1, int body1, const zkVec3& point1, zkEntity* ent2, int body2,
                      const zkVec3& point2);
    void Evaluate(int time) override;
    // Frees every end that resolves to the entity (with null, every end that no longer resolves).
    virtual void RemoveEntity(zkEntity* ent);

    int GetHandle(int end) const { return ends[end].handle; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    struct end_t {
        int handle = 0;  // entity handle, 0 for none
        int body = 0;
        zkVec3 point = vec3Zero;
    };
    // The end's world position and velocity; false for an end without a live entity.
    bool Place(const end_t& end, zkVec3& position, zkVec3& velocity) const;

    float Kstretch = DEFAULT_STIFFNESS;
    float Kcompress = DEFAULT_STIFFNESS;
    float damping = 0.0f;
    float restLength = 0.0f;
    end_t ends[2];
};

#endif
