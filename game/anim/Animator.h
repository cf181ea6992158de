#ifndef GAME_ANIM_ANIMATOR_H
#define GAME_ANIM_ANIMATOR_H

// The animation state of one skeletal entity: its model definition, five
// channels of three blend slots (slot 0 the newest), per-joint
// modifications, an articulated-figure pose, and the joint matrices of the
// last built frame. Frames are built lazily (CreateFrame) and only when a
// blend changed, something was forced, or the animator just stopped.
//
// The game's own layer over this code is game/specific/anim/Animator.h.

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Matrix.h"
#include "game/anim/AnimTypes.h"
#include "game/specific/anim/AnimBlend.h"

class zkAnim;
class zkDeclModelDef;
class zkEntity;
class zkRenderModel;
class zkSaveGame;
class zkRestoreGame;

// How a joint modification combines with the animated joint.
enum jointModTransform_t : int {
    JMOD_NONE = 0,            // the animation's value
    JMOD_LOCAL = 1,           // applied in the joint's own frame, on top of the animation
    JMOD_LOCAL_OVERRIDE = 2,  // replaces the animation's value, relative to the parent
    JMOD_WORLD = 3,           // applied in model space, on top of the animation
    JMOD_WORLD_OVERRIDE = 4,  // replaces the model-space value
};

struct jointMod_t {
    int jointnum;
    zkMat3 mat;
    zkVec3 pos;
    jointModTransform_t transform_pos;
    jointModTransform_t transform_axis;
};

// How the articulated-figure pose drives a joint.
enum AFJointModType_t : int {
    AFPOSE_AXIS = 0,
    AFPOSE_ORIGIN = 1,
    AFPOSE_BOTH = 2,
};

struct AFPoseJointMod_t {
    AFJointModType_t mod = AFPOSE_AXIS;
    zkMat3 axis = mat3Identity;
    zkVec3 origin = vec3Zero;
};

class zkAnimator {
public:
    zkAnimator();
    virtual ~zkAnimator();
    zkAnimator(const zkAnimator&) = delete;
    zkAnimator& operator=(const zkAnimator&) = delete;

    virtual bool IsAnimating(int currentTime) const;
    virtual bool FrameHasChanged(int currentTime) const;

    size_t Allocated() const;
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void SetEntity(zkEntity* ent) { entity = ent; }
    zkEntity* GetEntity() const { return entity; }
    zkRenderModel* SetModel(const char* modelname);
    void FreeData();
    zkRenderModel* ModelHandle() const;
    const zkDeclModelDef* ModelDef() const { return modelDef; }

    void ForceUpdate();
    void ClearForceUpdate() { forceUpdate = false; }
    bool CreateFrame(int currentTime, bool force);
    void GetJoints(int* numJoints, zkJointMat** jointsPtr);
    int NumJoints() const { return numJoints; }
    int GetFirstChild(const char* name) const;
    int GetJointHandle(const char* name) const;
    const char* GetJointName(int handle) const;
    int GetChannelForJoint(int joint) const;
    bool GetJointTransform(int jointHandle, int currentTime, zkVec3& offset, zkMat3& axis);
    bool GetJointLocalTransform(int jointHandle, int currentTime, zkVec3& offset, zkMat3& axis);
    bool GetBounds(int currentTime, zkBounds& bounds);

    void SetJointPos(int jointnum, jointModTransform_t transform_type, const zkVec3& pos);
    void SetJointAxis(int jointnum, jointModTransform_t transform_type, const zkMat3& mat);
    void ClearJoint(int jointnum);
    void ClearAllJoints();
    void ResetJointMods();

    void InitAFPose();
    void SetAFPoseJointMod(int jointNum, AFJointModType_t mod, const zkMat3& axis, const zkVec3& origin);
    void FinishAFPose(int animnum, const zkBounds& bounds, int time);
    void SetAFPoseBlendWeight(float blendWeight) { AFPoseBlendWeight = blendWeight; }
    void ClearAFPose();

    void ClearAllAnims(int currentTime, int cleartime);
    void Clear(int channelNum, int currentTime, int cleartime);
    void SetFrame(int channelNum, int animnum, int frame, int currenttime, int blendtime);
    void CycleAnim(int channelNum, int animnum, int currenttime, int blendtime);
    void PlayAnim(int channelNum, int animnum, int currenttime, int blendtime);
    void SyncToChannel(int channelNum, int fromChannelNum, int currenttime, int blendtime);
    zkAnimBlend* CurrentAnim(int channelNum);
    void ServiceAnims(int fromtime, int totime);
    void SetOptionFlag(bool flag) { removeOriginOffset = flag; }
    bool GetOptionFlag() const { return removeOriginOffset; }

    void GetOriginDelta(int fromtime, int totime, zkVec3& delta) const;
    bool GetOriginRotationDelta(int fromtime, int totime, zkMat3& delta) const;

    int NumAnims() const;
    int GetAnim(const char* name) const;
    const zkAnim* GetAnimPtr(int animnum) const;
    bool HasAnim(const char* name) const;
    const char* AnimFullName(int animnum) const;
    int AnimLength(int animnum) const;
    int NumFrames(int animnum) const;
    unsigned char GetAnimFlags(int animnum) const;
    const zkVec3& TotalMovementDelta(int animnum) const;
    void GetJointList(const char* jointnames, zkList<int>& jointList) const;

    const zkBounds& FrameBounds() const { return frameBounds; }
    const zkList<jointMod_t*>& JointMods() const { return jointMods; }
    int LastTransformTime() const { return lastTransformTime; }
    bool ForceUpdateSet() const { return forceUpdate; }
    const zkList<int>& AFPoseJoints() const { return AFPoseJointsList; }

private:
    void PushAnims(int channel, int currentTime, int blendTime);
    void StartAnim(int channelNum, int animnum, int currenttime, int blendtime, bool cycle);
    void CheckChannel(int channelNum, const char* operation) const;
    bool AnimNumValid(int animnum) const;
    jointMod_t* FindOrInsertJointMod(int jointnum);
    bool JointModGuard(int jointnum) const;
    void BlendChannels(int currentTime, zkJointQuat* frame, bool debugInfo, bool& animated) const;
    void ApplyJointMods(int numJointsToBuild);
    void ApplyAFPoseMods(zkJointMat* mats, int numJointsToBuild) const;
    bool DebugAnimOn() const;

protected:
    // Whether there is a model with a render handle to animate.
    bool HasModelHandle() const;
    bool AFPoseActive(int currentTime) const { return AFPoseJointsList.Num() > 0 && currentTime <= AFPoseTime; }
    // Whether any blend of any channel shows a new frame at the time.
    bool AnyBlendFrameChanged(int currentTime) const;
    // Whether an AF pose or an unfinished blend still moves the model. With `freezeHolds` each
    // blend answers with its own test, under which a frozen blend is never done (and its times
    // catch up); without it, with the base blend's timing alone.
    bool PoseOrBlendRunning(int currentTime, bool freezeHolds) const;

    const zkDeclModelDef* modelDef;
    zkEntity* entity;
    wqAnimBlend channels[ANIM_NUM_CHANNELS][ANIM_BLENDS_PER_CHANNEL];
    zkList<jointMod_t*> jointMods;
    int numJoints;
    zkJointMat* joints;
    mutable int lastTransformTime;
    mutable bool stoppedAnimatingUpdate;
    bool removeOriginOffset;
    bool forceUpdate;
    zkBounds frameBounds;
    float AFPoseBlendWeight;
    zkList<int> AFPoseJointsList;
    zkList<AFPoseJointMod_t> AFPoseJointMods;
    zkList<zkJointQuat> AFPoseJointFrame;
    zkBounds AFPoseBounds;
    int AFPoseTime;
};

#endif
