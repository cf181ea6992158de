#ifndef GAME_PHYSICS_FORCES_FORCE_CONVERGE_H
#define GAME_PHYSICS_FORCES_FORCE_CONVERGE_H

// Pulls one point of an entity's body towards a world target: a critically
// damped spring for ordinary bodies, a velocity set-point for articulated
// figures (actors and players). With a reference entity it instead holds
// the entity aligned to that entity. Bind controllers, tractor beams and
// docks own one each and evaluate it while they hold something.

#include "baselib/math/Vector.h"
#include "game/physics/forces/Force.h"

class zkEntity;

class wqForce_Converge : public zkForce {
    ZK_CLASS_PROTOTYPE(wqForce_Converge)

public:
    static constexpr float DEFAULT_CONVERGE_TIME = 0.1f;
    static constexpr float MIN_CONVERGE_TIME = 0.02f;
    static constexpr float LOW_MASS_LIMIT = 1500.0f;
    static constexpr float LOW_MASS_TENSION_SCALE = 0.0002f;

    void SetEntity(zkEntity* ent, int newBodyId, const zkVec3& newBodyPoint);
    void SetReferenceEntity(zkEntity* ent);
    void SetTarget(const zkVec3& newTarget) { target = newTarget; }
    // Raised to MIN_CONVERGE_TIME when smaller.
    void SetConvergeTime(float time);
    // Bodies lighter than LOW_MASS_LIMIT then follow a softer law scaled by their mass.
    void SetLowMassLaw(bool on) { lowMassLaw = on; }
    void Evaluate(int time) override;
    void RemovePhysics(const zkPhysics* phys) override;

    float GetConvergeTime() const { return convergeTime; }
    zkPhysics* GetPhysics() const { return physics; }
    int GetEntityHandle() const { return entityHandle; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // Owners set these directly: the spring constant and the factor on the displacement.
    float tension = 1.0f;
    float slack = 1.0f;

private:
    // Holds the entity side by side with the reference entity.
    void EvaluateAligned(const zkEntity* ent, const zkEntity* reference);
    // Sets the velocity of an articulated figure so that its point reaches the target in time.
    void ConvergeFigure(const zkEntity* ent, const zkVec3& displacement);

    int entityHandle = 0;
    int referenceHandle = 0;
    zkPhysics* physics = nullptr;
    zkVec3 target = vec3Zero;
    zkVec3 bodyPoint = vec3Zero;
    int bodyId = 0;
    float convergeTime = DEFAULT_CONVERGE_TIME;
    bool lowMassLaw = false;
};

#endif
