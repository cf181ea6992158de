#ifndef GAME_PHYSICS_AF_AF_SLIDER_H
#define GAME_PHYSICS_AF_AF_SLIDER_H

// The slider: keeps body 1's orientation relative to the second frame and
// its origin on a line along the slide axis, leaving only the motion along
// that axis free.

#include "baselib/math/Matrix.h"
#include "game/physics/af/AF_Constraint.h"

class zkAFConstraint_Slider : public zkAFConstraint {
public:
    zkAFConstraint_Slider(const zkStr& name, zkAFBody* body1, zkAFBody* body2);

    void SetAxis(const zkVec3& worldAxis);
    const zkVec3& GetSlideAxis() const { return slideAxis; }

    void DebugDraw() override;
    void Translate(const zkVec3& translation) override;
    void Rotate(const zkRotation& rotation) override;
    // Body 1's origin: the point the slider keeps on its line.
    void GetCenter(zkVec3& center) override;
    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;
    void Evaluate(float invTimeStep) override;

private:
    zkVec3 slideAxis = vec3Zero;       // second frame
    zkVec3 targetOffset = vec3Zero;    // body 1's origin in the second frame
    zkMat3 targetAxis = mat3Identity;  // body 1's orientation relative to the second frame
};

#endif
