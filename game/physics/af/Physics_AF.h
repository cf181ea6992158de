#ifndef GAME_PHYSICS_AF_PHYSICS_AF_H
#define GAME_PHYSICS_AF_PHYSICS_AF_H

// The physics object of an entity made of rigid bodies joined by
// constraints (ragdolls, jointed props). The figure owns its bodies,
// constraints, trees and contact pool. One step: gather contacts, evaluate
// the constraint rows, solve the primary constraints inside the trees in
// linear time and everything else (loops, contacts, friction) as one LCP
// built from the trees' responses, integrate, and sweep the bodies.
//
// The LCP's working storage (responses, the n x n matrix, its vectors)
// lives in an arena owned by the figure, grown and kept: n grows with the
// contacts the map makes, and a per-call stack block of n^2 floats would
// overflow the stack of a 20-body pile. Rows beyond AUXILIARY_ROW_CAP are
// left out of that step with one warning.

#include "baselib/containers/List.h"
#include "framework/TraceResult.h"
#include "game/physics/Physics_Base.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_Constraint.h"

class zkAFConstraint_Contact;
class zkAFTree;
class zkLCP;

struct AFCollision_t {
    traceResult_t trace;
    zkAFBody* body;
};

struct AFPState_t {
    int atRest = -1;              // game time in ms of coming to rest, -1 while active
    float noMoveTime = 0.0f;      // seconds into the current no-move period, 0 = not started
    float activateTime = 0.0f;    // seconds simulated since the last wake
    // Seconds. Before the first evaluation the contact search weighs the
    // external force over one 16 ms frame, like every later search.
    float lastTimeStep = 0.016f;
    zkVec6 pushVelocity = zkVec6(0, 0, 0, 0, 0, 0);
};

// A friction scale that falls from 1 to `dent` over the first half of a
// window of game seconds and rises back over the second half.
struct AFFrictionDent_t {
    float dent = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    float scale = 0.0f;  // computed each step

    // The scale at time t (seconds); 0 outside the window.
    float ScaleAt(float t) const;
};

class zkPhysics_AF : public zkPhysics_Base {
    ZK_CLASS_PROTOTYPE(zkPhysics_AF)

public:
    static constexpr int AUXILIARY_ROW_CAP = 1024;
    static constexpr int MAX_BODY_CONTACTS = 10;

    zkPhysics_AF();
    ~zkPhysics_AF() override;

    // --- building ---
    int AddBody(zkAFBody* body);
    int AddConstraint(zkAFConstraint* constraint);
    // A constraint needs a first body: every constraint kind reads it as it is built.
    static void RequireFirstBody(const zkAFBody* body1, const char* constraintName);
    int AddFrameConstraint(zkAFConstraint* constraint);
    void DeleteBody(int id);
    void DeleteConstraint(int id);
    void DeleteConstraint(const char* constraintName);
    zkAFBody* GetBody(int id) const;
    zkAFBody* FindBody(const char* bodyName) const;
    int GetBodyId(const zkAFBody* body) const;
    int GetBodyIdByName(const char* bodyName) const;
    int GetNumBodies() const { return bodies.Num(); }
    zkAFConstraint* GetConstraint(int id) const;
    zkAFConstraint* FindConstraint(const char* constraintName) const;
    int GetNumConstraints() const { return constraints.Num(); }
    int GetBodyContactConstraints(int id, zkAFConstraint_Contact* list[], int maxContacts) const;
    void ForceBodyId(zkAFBody* body, int newId);
    void UpdateClipModels();
    void SetChanged() { changed = true; }

    // --- settings ---
    void SetDefaultFriction(float linear, float angular, float contact);
    void SetRestSpeedLimits(float linearVelocity, float angularVelocity, float linearAcceleration,
                            float angularAcceleration);
    void SetRestTolerance(float period, float translation, float rotation);
    void SetMoveTimeLimits(float minimum, float maximum);
    void SetTimeScaleRamp(float start, float end);
    // The seconds of simulation a step of this length ending at that time takes: slowed inside the time-scale
    // ramp, else scaled by the figure's and the cvar's time scale.
    float StepSeconds(int timeStepMSec, int endTimeMSec) const;
    void SetJointFrictionDent(float dent, float start, float end);
    void SetContactFrictionDent(float dent, float start, float end);
    void IgnoreImpacts() { noImpact = true; }
    void AcceptImpacts() { noImpact = false; }

    // --- what the constraints read ---
    // The joint friction coefficient of a joint's own friction (the cvar, dent and scale chain).
    float JointFrictionCoefficient(float jointFriction) const;
    // The factor on contact friction (dent scale, figure scale, cvar, else 1).
    float ContactFrictionScale() const;
    const zkAFBody* GetMasterBody() const { return masterBody; }
    float GetTotalMass() const { return totalMass; }
    float GetLastTimeStep() const { return current.lastTimeStep; }
    int GetNumPrimaryConstraints() const { return primaryConstraints.Num(); }
    int GetNumAuxiliaryConstraints() const { return auxiliaryConstraints.Num(); }
    zkAFConstraint* GetPrimaryConstraint(int i) const { return primaryConstraints[i]; }
    zkAFConstraint* GetAuxiliaryConstraint(int i) const { return auxiliaryConstraints[i]; }
    int GetNumTrees() const { return trees.Num(); }
    zkAFTree* GetTree(int i) const { return trees[i]; }
    int GetNumContactConstraints() const { return numContactConstraints; }
    zkAFConstraint_Contact* GetContactConstraint(int i) const { return contactConstraints[i]; }
    int GetNumCollisions() const { return collisions.Num(); }
    const AFPState_t& GetState() const { return current; }
    // Rebuilds the trees now (the step does it when the figure changed).
    void BuildTrees();
    // Rows the last auxiliary solve used, and the floats its arena holds.
    int GetLastAuxiliaryRows() const { return lastAuxiliaryRows; }
    int GetAuxiliaryArenaFloats() const { return arenaFloats; }

    // --- interface slots ---
    zkClipModel* GetClipModel(int id = 0) const override;
    // The bodies keep their own shapes and a figure takes none handed to it, so a box asked for is never made:
    // it would belong to no one.
    void SetClipBox(const zkBounds&, float) override {}
    int GetNumClipModels() const override { return bodies.Num(); }
    void SetMass(float mass, int id = -1) override;
    float GetMass(int id = -1) const override;
    // A body's clip-model bounds; for another identifier every body's bounds
    // in the first body's frame (shared storage, valid until the next call).
    const zkBounds& GetBounds(int id = -1) const override;
    const zkBounds& GetAbsBounds(int id = -1) const override;
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    void Activate() override;
    void PutToRest() override;
    bool IsAtRest() const override { return current.atRest >= 0; }
    int GetRestStartTime() const override { return current.atRest; }
    const zkVec3& GetOrigin(int id = 0) const override;
    const zkMat3& GetAxis(int id = 0) const override;
    void SetLinearVelocity(const zkVec3& velocity, int id = 0) override;
    void SetAngularVelocity(const zkVec3& velocity, int id = 0) override;
    const zkVec3& GetLinearVelocity(int id = 0) const override;
    const zkVec3& GetAngularVelocity(int id = 0) const override;
    void DisableClip() override;
    void EnableClip() override;
    void LinkClip() override { UpdateClipModels(); }
    void SaveState() override;
    // Gathers the contacts again at the restored poses.
    void RestoreState() override;
    bool EvaluateContacts() override;
    void SetContents(int contents, int id = -1) override;
    int GetContents(int id = -1) const override;
    int GetTime() const override;
    void GetImpactInfo(int id, const zkVec3& point, impactInfo_t* info) const override;
    // Below the impulse threshold nothing; an impulse on an articulated-figure
    // entity that it did not cause itself moves the figure by its total mass.
    void ApplyImpulse(int id, const zkVec3& point, const zkVec3& impulse) override;
    void AddForce(int id, const zkVec3& point, const zkVec3& force) override;
    bool IsPushable() const override;
    // The figure moves so that its first body reaches the origin (in the master's frame when bound).
    void SetOrigin(const zkVec3& origin, int id = -1) override;
    void SetAxis(const zkMat3& axis, int id = -1) override;
    void Translate(const zkVec3& translation, int id = -1) override;
    void Rotate(const zkRotation& rotation, int id = -1) override;
    // The smallest fraction over the bodies; the end pose is the first body's.
    void ClipTranslation(traceResult_t& results, const zkVec3& translation,
                         const zkClipModel* model) const override;
    void ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const override;
    int ClipContents(const zkClipModel* model) const override;
    void UnlinkClip() override;
    // Binding keeps world-anchored constraints in the master's frame while bound.
    void SetMaster(zkEntity* master, bool orientated = true) override;
    void SetPushed(int deltaTime) override;
    const zkVec3& GetPushedLinearVelocity(int id = 0) const override;
    const zkVec3& GetPushedAngularVelocity(int id = 0) const override;
    // A figure too large for an entity's state buffer sends no bodies (and warns once).
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    // A snapshot for another number of bodies, or with a pose that is not
    // finite or an axis that is no rotation, leaves the figure as it was.
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void Save(zkSaveGame* savefile) const;
    // Into the figure the owner rebuilt; fails the load when the saved body or
    // constraint count differs from it.
    void Restore(zkRestoreGame* savefile);
    void RestoreConstraintForces(zkRestoreGame* savefile);

    // Plain settings the owners store directly.
    float defaultBounciness = 0.4f;
    float impulseThreshold = 500.0f;
    float timeScale = 1.0f;
    float jointFrictionScale = 0.0f;
    float contactFrictionScale = 0.0f;
    bool enableCollision = true;
    bool selfCollision = true;
    bool comeToRest = true;
    bool worldConstraintsLocked = false;
    bool forcePushable = false;
    bool carriedByMaster = false;

private:
    bool IsBodyId(int id) const;
    // Takes a constraint about to be deleted out of its bodies' lists and the
    // primary and auxiliary lists: a contact search or a state restore may
    // read them before the next step rebuilds the trees.
    void ForgetConstraint(zkAFConstraint* constraint);
    // Whether an impulse is scaled to the whole figure (an outside hit on a figure entity).
    bool IsOutsideImpulse() const;
    void MoveWorldConstraintsIntoMaster(const zkVec3& masterOrigin, const zkMat3& masterAxis);
    void MoveWorldConstraintsOutOfMaster();
    // Bodies a snapshot can carry: 0 when the figure does not fit.
    int SnapshotBodyCount() const;

    // --- one step ---
    void TrackMaster(bool& carried);
    void Simulate(float timeStep, int endTimeMSec);
    void FinishStep(float timeStep);
    void PrepareBodies();
    void SetupContactConstraints();
    void SetupConstraintEquations(float timeStep);
    void ApplyFriction(float timeStep, int endTimeMSec);
    void AppendFrameConstraints();
    void RemoveFrameConstraints();
    void SolveAuxiliaryConstraints(float timeStep);
    void Integrate(float timeStep);
    bool NextStateIsFinite() const;
    void DiscardStep();
    void AddGravityForces();
    void AddPushVelocity(const zkVec6& velocity);
    void SwapStates();
    void ClearExternalForces();

    // --- contacts and collisions ---
    void GatherBodyContacts(int bodyIndex);
    bool IsDuplicateContact(int bodyIndex, const contactPoint_t& contact) const;
    void DetectCollisions(float timeStep);
    zkEntity* PrepareBodyCollision(const zkAFBody* body);
    bool ApplyCollisionImpulse(float timeStep, zkAFBody* body, const traceResult_t& collision);
    void ProcessCollisions(float timeStep);

    // --- the auxiliary LCP ---
    int CountAuxiliaryRows();
    void ReserveArena(int rows);
    void AssignResponseStorage(int rows);
    void NumberAuxiliaryRows();
    void ComputeResponses();
    void FillAuxiliaryMatrix(int rows);
    void FillAuxiliaryBounds(float timeStep);
    void ApplyAuxiliaryForcesFrom(const zkVecX& lm);

    // --- trees ---
    void BuildLinearTimeTrees();
    void BuildOneTreePerBody();
    void ApplyForcedTotalMass();
    void DeleteTrees();

    // --- rest ---
    bool TestRest(float timeStep);
    bool HardlyMoved();
    bool MovingFast() const;

    // --- debug drawing ---
    void DebugDraw();
    void DrawBodies();
    void DrawConstraints();
    void DrawTrees();
    void PrintTimings(int endTimeMSec);

    zkList<zkAFTree*> trees;
    zkList<zkAFBody*> bodies;
    zkList<zkAFConstraint*> constraints;
    zkList<zkAFConstraint*> primaryConstraints;
    zkList<zkAFConstraint*> auxiliaryConstraints;
    zkList<zkAFConstraint*> frameConstraints;
    zkList<zkAFConstraint_Contact*> contactConstraints;
    int numContactConstraints = 0;
    zkList<int> contactBodies;
    zkList<AFCollision_t> collisions;
    bool changed = true;

    float linearFriction = 0.005f;
    float angularFriction = 0.005f;
    float contactFriction = 0.8f;
    float totalMass = 0.0f;
    float forceTotalMass = -1.0f;
    zkVec2 suspendVelocity = zkVec2(10.0f, 15.0f);
    zkVec2 suspendAcceleration = zkVec2(20.0f, 20.0f);
    float noMoveTime = 1.0f;
    float noMoveTranslation = 10.0f;
    float noMoveRotation = 10.0f;
    float minMoveTime = -1.0f;
    float maxMoveTime = -1.0f;
    float timeScaleRampStart = 0.0f;
    float timeScaleRampEnd = 0.0f;
    AFFrictionDent_t jointFrictionDent;
    AFFrictionDent_t contactFrictionDent;

    bool linearTime = true;
    bool noImpact = false;

    AFPState_t current;
    AFPState_t saved;

    zkAFBody* masterBody = nullptr;
    zkLCP* lcp = nullptr;
    float impulseMassInverse = 1.0f;

    // The auxiliary solve's arena: response rows, their indexes, the matrix
    // and the LCP vectors, sized for the largest step so far.
    float* arena = nullptr;
    int arenaFloats = 0;
    int* arenaIndexes = nullptr;
    int arenaIndexCount = 0;
    int lastAuxiliaryRows = 0;
    int auxiliaryConstraintsUsed = 0;
    mutable bool snapshotTooLargeWarned = false;
    // The auxiliary row cap was reported and the figure has not come under it since.
    bool rowCapWarned = false;
};

#endif
