#ifndef GAME_PHYSICS_PHYSICS_PARAMETRIC_H
#define GAME_PHYSICS_PHYSICS_PARAMETRIC_H

// The physics of movers (doors, platforms, elevators, trains): position and
// orientation are closed formulas of the game time, not the result of
// forces. The position follows a path curve, else an interpolation, else an
// extrapolation; the orientation an interpolation, else an extrapolation.
// A pusher pushes what is in its way and undoes a move that cannot push.
//
// A state owns what it refers to: the path curve is shared between states
// only through reference counting, and SaveState takes its own copy of the
// curve and of the optional path-direction records. So a saved state never
// refers to a path that SetSpline has since replaced (sharing plain
// pointers would have left `saved` pointing at a freed curve).

#include <memory>
#include <optional>

#include "baselib/math/Angles.h"
#include "baselib/math/Curve.h"
#include "game/physics/motion/Interpolate.h"
#include "game/physics/Physics_Base.h"
#include "game/physics/motion/SplineArcLength.h"

using zkPathCurve = zkCurve_Spline<zkVec3>;

// One complete motion state.
struct parametricState_t {
    int time = 0;        // ms of the last evaluation or motion setter
    int atRest = -1;     // ms at which the motion came to rest; -1 while moving
    zkVec3 origin = vec3Zero;
    zkAngles angles = zkAngles(0.0f, 0.0f, 0.0f);
    zkMat3 axis = mat3Identity;
    zkVec3 localOrigin = vec3Zero;     // in the master's frame; the world one while unbound
    zkAngles localAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkExtrapolate<zkVec3> linearExtrapolation;
    zkExtrapolate<zkAngles> angularExtrapolation;
    zkInterpolateAccelDecelLinear<zkVec3> linearInterpolation;
    zkInterpolateAccelDecelLinear<zkAngles> angularInterpolation;
    std::shared_ptr<zkPathCurve> spline;              // the path of the position, may be empty
    zkInterpolateAccelDecelLinear<float> splineDistance;  // distance along the path over time
    bool useSplineAngles = false;                      // the orientation turns with the path
    std::optional<zkAngles> splineDirection;           // path direction at the last evaluation
    std::optional<zkMat3> splineOffsetAxis;            // orientation relative to the path direction
    std::optional<zkMat3> splineOffsetAxisInverse;
};

// An independent copy of a path curve of one of the library's spline kinds;
// a kind it does not know is shared instead.
std::shared_ptr<zkPathCurve> CopySplinePath(const std::shared_ptr<zkPathCurve>& path);

class zkPhysics_Parametric : public zkPhysics_Base {
    ZK_CLASS_PROTOTYPE(zkPhysics_Parametric)

public:
    // Snapshot values a mover sends.
    static constexpr int SNAPSHOT_VALUES = 58;

    zkPhysics_Parametric();
    ~zkPhysics_Parametric() override;

    void SetClipModel(zkClipModel* model, float density, int bodyId = 0, bool freeOld = true) override;
    zkClipModel* GetClipModel(int = 0) const override { return clipModel; }
    int GetNumClipModels() const override { return clipModel != nullptr ? 1 : 0; }
    void SetMass(float, int = -1) override {}
    void SetContents(int contents, int bodyId = -1) override;
    int GetContents(int bodyId = -1) const override;
    const zkBounds& GetBounds(int bodyId = -1) const override;
    const zkBounds& GetAbsBounds(int bodyId = -1) const override;
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    void UpdateTime(int endTimeMSec) override;
    int GetTime() const override { return current.time; }
    void ApplyImpulse(int, const zkVec3&, const zkVec3&) override {}
    void AddForce(int, const zkVec3&, const zkVec3&) override {}
    void Activate() override;
    void PutToRest() override {}
    bool IsAtRest() const override { return current.atRest >= 0; }
    int GetRestStartTime() const override { return current.atRest; }
    bool IsPushable() const override { return false; }
    void SaveState() override;
    void RestoreState() override;
    void SetOrigin(const zkVec3& newOrigin, int bodyId = -1) override;
    void SetAxis(const zkMat3& newAxis, int bodyId = -1) override;
    void Translate(const zkVec3&, int = -1) override {}
    void Rotate(const zkRotation&, int = -1) override {}
    const zkVec3& GetOrigin(int = 0) const override { return current.origin; }
    const zkMat3& GetAxis(int = 0) const override { return current.axis; }
    void SetLinearVelocity(const zkVec3& velocity, int bodyId = 0) override;
    void SetAngularVelocity(const zkVec3& velocity, int bodyId = 0) override;
    const zkVec3& GetLinearVelocity(int bodyId = 0) const override;
    const zkVec3& GetAngularVelocity(int bodyId = 0) const override;
    int ClipContents(const zkClipModel*) const override { return 0; }
    void DisableClip() override;
    void EnableClip() override;
    void UnlinkClip() override;
    void LinkClip() override;
    bool EvaluateContacts() override { return false; }
    void SetMaster(zkEntity* master, bool orientated = true) override;
    void SetPushed(int) override {}
    const traceResult_t* GetBlockingInfo() const override { return isBlocked ? &pushTrace : nullptr; }
    zkEntity* GetBlockingEntity() const override;
    int GetLinearEndTime() const override;
    int GetAngularEndTime() const override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Takes over the owner's present physics: a copy of its clip model (none
    // without one) and its placement; collides with solids and force fields.
    void TakeOver(zkEntity* owner, const zkPhysics& current);
    void SetPusher(int flags);
    bool IsPusher() const { return isPusher; }
    int GetPushFlags() const { return pushFlags; }
    void SetLinearExtrapolation(int type, int time, int duration, const zkVec3& base, const zkVec3& speed,
                                const zkVec3& baseSpeed);
    void SetAngularExtrapolation(int type, int time, int duration, const zkAngles& base, const zkAngles& speed,
                                 const zkAngles& baseSpeed);
    void SetLinearInterpolation(int time, int accelTime, int decelTime, int duration, const zkVec3& startPos,
                                const zkVec3& endPos);
    // Installs the path (null removes it); the object takes ownership of the curve.
    void SetSpline(zkPathCurve* spline, int accelTime, int decelTime, bool useSplineAngles);
    // Installs the path again after a restore, at rest at `restPosition` once it ends: the restored
    // state already says where the object is on the path and how it is turned against it, so
    // neither is taken afresh (that would turn the object by the path's bend so far a second time).
    void ResumeSpline(zkPathCurve* spline, int accelTime, int decelTime, bool useSplineAngles,
                      const zkVec3& restPosition);
    zkPathCurve* GetSpline() const { return current.spline.get(); }
    int GetSplineAcceleration() const { return static_cast<int>(current.splineDistance.GetAccelTime()); }
    int GetSplineDeceleration() const { return static_cast<int>(current.splineDistance.GetDecelTime()); }
    bool UsingSplineAngles() const { return current.useSplineAngles; }
    int GetLinearExtrapolationType() const { return current.linearExtrapolation.GetExtrapolationType(); }
    int GetAngularExtrapolationType() const { return current.angularExtrapolation.GetExtrapolationType(); }
    void GetLocalOrigin(zkVec3& out) const { out = current.localOrigin; }
    void GetLocalAngles(zkAngles& out) const { out = current.localAngles; }
    void GetAngles(zkAngles& out) const { out = current.angles; }
    const parametricState_t& GetState() const { return current; }
    const parametricState_t& GetSavedState() const { return saved; }
    bool HasMaster() const { return hasMaster; }
    // Segments whose lengths are kept for the path (0 after a key shift).
    int KeptPathSegments() const { return arcLength.KeptSegments(); }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Relink();
    void LinkAt(const zkVec3& origin, const zkMat3& axis);
    // The curve time reached at the path distance of time t.
    float PathTime(float t);
    // Turns the angular record's start value with the change of the path direction at curve time u.
    void UpdatePathDirection(float u, float t);
    // Step 5 of an evaluation: the pose carried into the master's frame.
    void ApplyMaster();
    bool HasEnded(float t) const;

    parametricState_t current;
    parametricState_t saved;
    bool isPusher = false;
    zkClipModel* clipModel = nullptr;  // owned
    int pushFlags = 0;
    traceResult_t pushTrace = {};
    bool isBlocked = false;
    bool hasMaster = false;
    bool isOrientated = false;
    zkSplineArcLength arcLength;       // kept segment lengths of the current path
    mutable zkVec3 linearVelocity = vec3Zero;
    mutable zkVec3 angularVelocity = vec3Zero;
};

// The save-game form of one motion state (the path itself is not written).
void WriteParametricState(zkSaveGame* savefile, const parametricState_t& state);
void ReadParametricState(zkRestoreGame* savefile, parametricState_t& state);

#endif
