#ifndef GAME_ANIM_WALKIK_H
#define GAME_ANIM_WALKIK_H

// Inverse kinematics on an animated entity. zkIK holds what every solver
// needs (the entity, its animator, the pose animation, the model offset)
// and the two-bone geometry; zkIK_Walk plants the feet of a walking
// character on the floor below them: each frame it traces down from every
// foot, moves each ankle to its floor, moves the waist so that the legs can
// reach, bends every leg as a thigh and shin towards its own direction and
// hands the result to the animator as joint modifications. Heights are
// measured along the up vector (against the physics' gravity), so walls and
// ceilings work as floors.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/anim/Animator.h"
#include "renderer/material/ContentsFlags.h"

class zkAnimator;
class zkClipModel;
class zkEntity;
class zkSaveGame;
class zkRestoreGame;

class zkIK {
public:
    zkIK() = default;
    virtual ~zkIK() = default;
    zkIK(const zkIK&) = delete;
    zkIK& operator=(const zkIK&) = delete;

    virtual bool Init(zkEntity* self, const char* animName, const zkVec3& offset);
    virtual void Evaluate() {}
    virtual void ClearJoints() { jointModsActive = false; }

    bool IsInitialized() const { return initialized; }
    bool IsReady() const;
    bool JointModsActive() const { return jointModsActive; }
    int PoseAnim() const { return poseAnim; }

    // The bone's frame (row 0 along it, row 1 towards the bend direction) and its length.
    static float BoneAxis(const zkVec3& start, const zkVec3& end, const zkVec3& dir, zkMat3& axis);
    // The middle joint of a two-bone chain bending towards dir; false (and the
    // joint halfway) when the end is out of reach.
    static bool SolveTwoBoneChain(const zkVec3& startPos, const zkVec3& endPos, const zkVec3& dir, float len0,
                                  float len1, zkVec3& jointPos);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    bool initialized = false;
    bool jointModsActive = false;
    zkEntity* self = nullptr;
    zkAnimator* animator = nullptr;
    int poseAnim = 0;
    zkVec3 modelOffset = vec3Zero;
    zkVec3 lastUpNormal = vec3Zero;

private:
    // The origin of the entity's physics, for messages.
    zkStr OriginText() const;
    void RestorePoseAnim(const zkStr& animName);
};

class zkIK_Walk : public zkIK {
public:
    static constexpr int MAX_LEGS = 8;
    // Contents the foot traces stop at: solid and IK clip.
    static constexpr int FOOT_TRACE_MASK = CONTENTS_SOLID | CONTENTS_IKCLIP;
    // A pivot foot is kept while the model has turned no further than this, in degrees.
    static constexpr float PIVOT_YAW_LIMIT = 30.0f;

    zkIK_Walk();
    ~zkIK_Walk() override;

    bool Init(zkEntity* self, const char* animName, const zkVec3& offset) override;
    void Evaluate() override;
    void ClearJoints() override;
    virtual bool HasEnabledLegs() const { return enabledLegs != 0; }

    void EnableAll();
    void DisableAll();
    // Bit (leg modulo 32) of the enabled-leg mask.
    void EnableLeg(int leg) { enabledLegs |= 1 << (leg & 31); }
    void DisableLeg(int leg) { enabledLegs &= ~(1 << (leg & 31)); }
    // The remembered heights are stale: the next evaluation only records new ones.
    void InvalidateHeights() { prevHeightsValid = false; }

    int NumLegs() const { return numLegs; }
    int EnabledLegs() const { return enabledLegs; }
    int PivotFoot() const { return pivotFoot; }
    float PivotYaw() const { return pivotYaw; }
    const zkVec3& PivotPosition() const { return pivotPos; }
    bool HeightsValid() const { return prevHeightsValid; }
    const zkVec3& WaistOffset() const { return waistOffset; }
    float ThighLength(int leg) const { return thighLength[leg]; }
    float ShinLength(int leg) const { return shinLength[leg]; }
    const zkClipModel* FootModel() const { return footModel; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    struct frame_t;
    // Per leg: where the ankle goes and the animation's own ankle axis; the
    // smallest shift before smoothing and the highest ankle after it.
    struct legs_t {
        zkVec3 targets[MAX_LEGS];
        zkMat3 ankleAxes[MAX_LEGS];
        float smallestShift;
        float largestAnkleHeight;
    };
    using heldMod_t = jointMod_t;
    // The waist and three joints of every leg.
    static constexpr int MAX_HELD_MODS = 1 + 3 * MAX_LEGS;

    // The IK's modifications as the animator holds them, to put back after a
    // frame was built without them; RestoreJointMods puts them back.
    bool IsIKJoint(int joint) const;
    int HoldJointMods(heldMod_t held[MAX_HELD_MODS]) const;
    void RestoreJointMods(const heldMod_t held[MAX_HELD_MODS], int count);

    void ReadLegJoints(int leg, zkVec3 dirs[MAX_LEGS]);
    void MeasureLegs(const zkVec3 dirs[MAX_LEGS]);
    void ReadSettings();
    void CreateFootModel();
    void FreeFootModel();
    int LowestFoot(const zkVec3 footPos[MAX_LEGS], const zkVec3& up) const;
    void UpdatePivot(zkVec3 footPos[MAX_LEGS], int lowest, const zkMat3& modelAxis);
    float FloorHeight(const zkVec3& footPos, const zkVec3& up);
    bool StandsOnPlat() const;
    frame_t CurrentFrame() const;
    void PlaceAnkles(const frame_t& frame, const float floorHeights[MAX_LEGS], bool onGround, bool onPlat,
                     legs_t& legs);
    void PlaceWaist(const frame_t& frame, const legs_t& legs, const zkVec3& waistPos);
    void RaiseWaistAboveFloor(const zkVec3& waistPos, const zkVec3& up, const zkMat3& modelAxis);
    void RefuseMissingJoints(zkRestoreGame* savefile) const;
    // The hip and knee axes (in model space) that bring each ankle to its target.
    void SolveLegs(const frame_t& frame, const zkVec3 targets[MAX_LEGS], zkMat3 hipAxes[MAX_LEGS],
                   zkMat3 kneeAxes[MAX_LEGS]) const;

    zkClipModel* footModel = nullptr;
    int numLegs = 0;
    int enabledLegs = 0;
    int footJoints[MAX_LEGS];
    int ankleJoints[MAX_LEGS];
    int kneeJoints[MAX_LEGS];
    int hipJoints[MAX_LEGS];
    int dirJoints[MAX_LEGS];
    int waistJoint = -1;
    zkVec3 hipBendDir[MAX_LEGS];
    zkVec3 kneeBendDir[MAX_LEGS];
    float thighLength[MAX_LEGS];
    float shinLength[MAX_LEGS];
    zkMat3 thighToHip[MAX_LEGS];
    zkMat3 shinToKnee[MAX_LEGS];
    float smoothing = 0.75f;
    float waistSmoothing = 0.5f;
    float footShift = 0.0f;
    float waistShift = 0.0f;
    float minWaistFloorDist = 0.0f;
    float minWaistAnkleDist = 0.0f;
    float footUpTrace = 32.0f;
    float footDownTrace = 32.0f;
    bool tiltWaist = false;
    bool usePivot = false;
    int pivotFoot = -1;
    float pivotYaw = 0.0f;
    zkVec3 pivotPos = vec3Zero;
    bool prevHeightsValid = false;
    float prevWaistHeight = 0.0f;
    float prevAnkleHeights[MAX_LEGS];
    zkVec3 waistOffset = vec3Zero;
    int lastEvalFrame = 0;
};

#endif
