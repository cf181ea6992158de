#ifndef GAME_PHYSICS_FORCES_FORCE_FIELD_H
#define GAME_PHYSICS_FORCES_FORCE_FIELD_H

// A force that acts on every body inside a volume: a uniform push, a push
// away from the field's origin (explosion) or towards it (implosion),
// applied as a force, a velocity or an impulse, optionally with a random
// twist, and optionally only on player or only on monster bodies.

#include "baselib/math/Vector.h"
#include "game/physics/forces/Force.h"

class zkClipModel;
class zkEntity;

class zkForce_Field : public zkForce {
    ZK_CLASS_PROTOTYPE(zkForce_Field)

public:
    enum forceFieldType { FORCEFIELD_UNIFORM, FORCEFIELD_EXPLOSION, FORCEFIELD_IMPLOSION };
    enum forceFieldApplyType { FORCEFIELD_APPLY_FORCE, FORCEFIELD_APPLY_VELOCITY, FORCEFIELD_APPLY_IMPULSE };

    zkForce_Field() = default;
    ~zkForce_Field() override;

    // Direction and length of the vector; a zero vector gives magnitude 0.
    void SetUniform(const zkVec3& force);
    void SetExplosion(float newMagnitude);
    void SetImplosion(float newMagnitude);
    void SetRandomTorque(float torque) { randomTorque = torque; }
    // Takes ownership; the previous model is deleted unless it is the same.
    void SetClipModel(zkClipModel* model);
    zkClipModel* GetClipModel() const { return clipModel; }
    // Pushes every selected body that overlaps the volume; nothing without a volume.
    void Evaluate(int time) override;

    int GetFieldType() const { return type; }
    float GetMagnitude() const { return magnitude; }
    const zkVec3& GetDir() const { return dir; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int applyType = FORCEFIELD_APPLY_FORCE;  // set by the owner from its spawn keys
    bool playerOnly = false;
    bool monsterOnly = false;

private:
    // Whether the field acts on the entity, by its physics class and noclip.
    bool Selects(const zkEntity* ent) const;
    // The push direction for a body at the origin.
    zkVec3 DirectionFor(const zkVec3& bodyOrigin) const;
    void Push(zkEntity* ent, const zkClipModel* body);

    int type = FORCEFIELD_UNIFORM;
    float magnitude = 0.0f;
    zkVec3 dir = zkVec3(0.0f, 0.0f, 1.0f);
    float randomTorque = 0.0f;
    zkClipModel* clipModel = nullptr;
};

#endif
