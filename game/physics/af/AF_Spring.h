#ifndef GAME_PHYSICS_AF_AF_SPRING_H
#define GAME_PHYSICS_AF_AF_SPRING_H

// A spring between a point of body 1 and a point of the second frame: it
// pushes and pulls with stretch, compression and damping forces, and adds a
// one-row length limit while its length is outside [minimum, maximum].

#include "game/physics/af/AF_Constraint.h"

class zkAFConstraint_Spring : public zkAFConstraint {
public:
    zkAFConstraint_Spring(const zkStr& name, zkAFBody* body1, zkAFBody* body2);

    void SetAnchor(const zkVec3& worldAnchor1, const zkVec3& worldAnchor2);
    void SetSpring(float stretch, float compress, float damping, float restLength);
    // maxLength 0 means no maximum.
    void SetLimit(float minLength, float maxLength);

    void DebugDraw() override;
    void Translate(const zkVec3& translation) override;
    void Rotate(const zkRotation& rotation) override;
    // The midpoint of the two world anchors.
    void GetCenter(zkVec3& center) override;
    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;
    void Evaluate(float invTimeStep) override;

private:
    void WorldAnchors(zkVec3& a1, zkVec3& a2) const;
    // The spring force S on body 1 at its anchor and -S on body 2 at its anchor.
    void ApplyForce(const zkVec3& a1, const zkVec3& a2, const zkVec3& u, float length, float dampingForce);
    // The limit row along n with the given error, or no row.
    void SetLimitRow(const zkVec3& a1, const zkVec3& a2, const zkVec3& u, float length, float invTimeStep);

    zkVec3 anchor1 = vec3Zero;
    zkVec3 anchor2 = vec3Zero;
    float stretchStiffness = 1.0f;
    float compressStiffness = 1.0f;
    float damping = 1.0f;
    float restLength = 0.0f;
    float minLength = 0.0f;
    float maxLength = 0.0f;
};

#endif
