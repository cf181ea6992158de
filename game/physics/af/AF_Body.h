#ifndef GAME_PHYSICS_AF_AF_BODY_H
#define GAME_PHYSICS_AF_AF_BODY_H

// One rigid part of an articulated figure. Vectors are row vectors and the
// orientation matrix holds the body's axes as rows, so a body-frame vector v
// is v * axis in the world. Spatial vectors put the linear part first.
//
// The solver reaches straight into the working members (inertias, forces,
// responses): they are scratch of one step, owned by the body only so that
// a step allocates nothing once every size has been reached.

#include <cmath>

#include "baselib/containers/List.h"
#include "baselib/math/MatX.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkAFConstraint;
class zkAFTree;
class zkClipModel;
class zkRestoreGame;
class zkSaveGame;

struct AFBodyState_t {
    zkVec3 worldOrigin = vec3Zero;
    zkMat3 worldAxis = mat3Identity;
    zkVec6 spatialVelocity = zkVec6(0, 0, 0, 0, 0, 0);
    zkVec6 externalForce = zkVec6(0, 0, 0, 0, 0, 0);
};

// A response row holds 6 used floats padded to 8.
constexpr int AF_RESPONSE_STRIDE = 8;

class zkAFBody {
public:
    // A centre of mass within this of the origin on every axis counts as at the origin.
    static constexpr float CENTER_OF_MASS_EPSILON = 1e-4f;
    static bool CenterOfMassAtOrigin(const zkVec3& centerOfMass) {
        return std::fabs(centerOfMass.x) <= CENTER_OF_MASS_EPSILON &&
               std::fabs(centerOfMass.y) <= CENTER_OF_MASS_EPSILON && std::fabs(centerOfMass.z) <= CENTER_OF_MASS_EPSILON;
    }

    zkAFBody();
    // Takes ownership of the clip model; mass from the density; the pose is the model's.
    zkAFBody(const zkStr& name, zkClipModel* clipModel, float density);
    ~zkAFBody();
    zkAFBody(const zkAFBody&) = delete;
    zkAFBody& operator=(const zkAFBody&) = delete;

    // Frees a different model it owned.
    void SetClipModel(zkClipModel* model);
    zkClipModel* GetClipModel() const { return clipModel; }
    void SetDensity(float density, const zkMat3& inertiaScale = mat3Identity);
    // Rejects linear or angular outside 0..1 and negative contact friction.
    void SetFriction(float linear, float angular, float contact);
    void SetFrictionDirection(const zkVec3& worldDirection);
    void SetContactMotionDirection(const zkVec3& worldDirection);
    zkMat3 GetInverseWorldInertia() const;
    zkVec3 GetPointVelocity(const zkVec3& point) const;
    const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName; }

    // Inverse mass and inertia after a scale of the mass (the figure's forced total mass).
    void ScaleMass(float scale);
    // A product with the inverse world spatial inertia in its block-diagonal
    // form; warns and leaves `result` as it was when the inertia is not sparse.
    void InverseInertiaTimes(const float* force, float* result) const;
    // The response row of entry `index`.
    float* Response(int index) const { return responses + index * AF_RESPONSE_STRIDE; }
    // Both step slots and the saved copy take the current state.
    void SetState(const AFBodyState_t& state);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    zkStr name;
    zkAFBody* parent = nullptr;
    zkList<zkAFBody*> children;
    zkClipModel* clipModel = nullptr;
    zkAFConstraint* primaryConstraint = nullptr;
    zkList<zkAFConstraint*> constraints;
    zkAFTree* tree = nullptr;
    float linearFriction = -1.0f;
    float angularFriction = -1.0f;
    float contactFriction = -1.0f;
    float bounciness = -1.0f;
    int clipMask = 0;
    zkVec3 frictionDirection = vec3Zero;       // body frame
    zkVec3 contactMotionDirection = vec3Zero;  // body frame
    float contactMotionVelocity = 0.0f;
    float contactMotionMaxForce = 0.0f;
    float mass = 1.0f;
    float inverseMass = 1.0f;
    zkVec3 centerOfMass = vec3Zero;
    zkMat3 inertiaTensor = mat3Identity;
    zkMat3 inverseInertiaTensor = mat3Identity;
    AFBodyState_t states[2];
    AFBodyState_t* current = &states[0];
    AFBodyState_t* next = &states[1];
    AFBodyState_t saved;
    zkVec3 restOrigin = vec3Zero;
    zkMat3 restAxis = mat3Identity;
    zkMatX inverseWorldSpatialInertia;
    zkMatX articulatedInertia;
    zkMatX inverseArticulatedInertia;
    zkMatX jacobian;
    zkVecX solveVector;
    zkVecX totalForce;
    zkVecX auxiliaryForce;
    zkVecX acceleration;
    float* responses = nullptr;  // storage owned by the auxiliary solve
    int* responseIndexes = nullptr;
    int numResponses = 0;
    int maxAuxiliaryIndex = 0;
    int maxSubTreeAuxiliaryIndex = 0;

    struct Flags {
        bool clipMaskSet : 1;                // the loader stored a mask the figure must keep
        bool selfCollision : 1;              // takes part in the figure's self collision
        bool sparseSpatialInertia : 1;       // set by the step: block-diagonal inverse inertia
        bool useFrictionDirection : 1;       // contact friction along frictionDirection only
        bool useContactMotionDirection : 1;  // contacts get a surface-motion row
        bool solveVectorZero : 1;            // solveVector is known to be all zeros
    } fl;

private:
    void Init();
};

#endif
