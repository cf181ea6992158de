#ifndef GAME_PHYSICS_AF_AF_FIXED_H
#define GAME_PHYSICS_AF_AF_FIXED_H

// The fixed joint: holds body 1 at the pose relative to the second frame it
// had when the joint was made (or when a body was exchanged), removing all
// six degrees of freedom.

#include "baselib/math/Matrix.h"
#include "game/physics/af/AF_Constraint.h"

class zkAFConstraint_Fixed : public zkAFConstraint {
public:
    zkAFConstraint_Fixed(const zkStr& name, zkAFBody* body1, zkAFBody* body2);

    // Exchanging a body captures the target again from the current poses.
    void SetBody1(zkAFBody* body) override;
    void SetBody2(zkAFBody* body) override;
    const zkVec3& GetTargetOffset() const { return targetOffset; }
    const zkMat3& GetTargetAxis() const { return targetAxis; }

    void DebugDraw() override;
    void Translate(const zkVec3& translation) override;
    void Rotate(const zkRotation& rotation) override;
    void GetCenter(zkVec3& center) override;
    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;
    void Evaluate(float invTimeStep) override;

private:
    void InitOffset();

    zkVec3 targetOffset = vec3Zero;  // body 1's origin in the second frame
    zkMat3 targetAxis = mat3Identity;  // body 1's orientation relative to the second frame
};

#endif
