#ifndef GAME_AF_H
#define GAME_AF_H

// The articulated figure an animated entity embeds: the bodies and
// constraints of an articulated-figure declaration, built into a physics
// object it owns, and the links between those bodies and the skeleton's
// joints. While the owner is animation-driven the bodies follow the
// animation; once started, the figure's physics drives the owner and every
// frame the body transforms become the animator's figure pose.
//
// Vectors are row vectors (v * M, the rows of a rotation matrix its axes).

#include <functional>
#include <utility>

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/physics/af/Physics_AF.h"

class zkAnimator;
class zkClipModel;
class zkDeclAF;
class zkDeclAFBody;
class zkDeclAFConstraint;
class zkDict;
class zkEntity;
class zkJointMat;
class zkRestoreGame;
class zkSaveGame;
struct impactInfo_t;

struct zkAFJointLink {
    int bodyId;
    int joint;
    int mode;          // 0 orientation, 1 position, 2 both
    zkVec3 origin;     // body origin in the joint's frame
    zkMat3 axis;       // body axis in the joint's frame
};

struct zkAFTouch {
    zkEntity* touchedEnt;
    zkClipModel* touchedClipModel;
    zkAFBody* touchedByBody;
};

// The spawn-key prefix of a figure's extra constraints that bind a body to
// another entity ("bindConstraint <name>" "<kind> <joint>...").
inline constexpr const char* AF_BIND_CONSTRAINT_PREFIX = "bindConstraint ";

class zkAF {
public:
    static constexpr int MAX_TOUCHES = 4096;
    static constexpr float HIGH_FORCE = 300000.0f;
    static constexpr float STUCK_CLEARANCE = 8.0f;
    static constexpr float POSE_BOUNDS_MARGIN = 5.0f;
    // A figure is posed from this animation's frame at this time; its bodies' poses are keyed by this
    // prefix and the body's name.
    static constexpr const char* POSE_ANIM = "af_pose";
    static constexpr int POSE_FRAME_TIME = 1;
    static constexpr const char* BODY_POSE_PREFIX = "body ";

    zkAF();
    ~zkAF();
    zkAF(const zkAF&) = delete;
    zkAF& operator=(const zkAF&) = delete;

    bool Load(zkEntity* ent, const char* fileName);
    void Start();
    void StartFromAnimation(int inheritVelocityTime);
    void Stop();
    void RestPhysics();

    void PoseBodiesFromAnimation(zkEntity* ent, int time, bool respectPhysicsDriven);
    void PoseBodiesWithVelocity(zkEntity* ent, int time);
    bool UpdateAnimatorPose();
    zkBounds GetPoseBounds();
    void GetVisualOffset(zkVec3& origin, zkMat3& axis) const;
    int BodyForClipModelId(int id) const;

    void ApplyImpulse(int id, const zkVec3& point, const zkVec3& impulse);
    void AddForce(int id, const zkVec3& point, const zkVec3& force);
    void GetImpactInfo(int id, const zkVec3& point, impactInfo_t* info);
    // Fills `touches` (room for MAX_TOUCHES); the number filled.
    int CollectTouchingEntities(zkAFTouch* touches);

    void AddBindConstraints();
    void RemoveBindConstraints();
    void SetConstraintPosition(const char* name, const zkVec3& position);
    void ReadBodyPoses(const zkDict& args);
    void WriteBodyPoses(zkDict& args) const;
    bool TestStuckBodies(bool& highForce);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    // Constraints the owner adds to the figure itself are not in its declaration, and rebuilding the
    // figure drops them: this re-adds them in spawn order, at restore after the figure is rebuilt and
    // before the saved constraints are matched, and after every later load of a loaded figure.
    void SetOwnConstraintsRestorer(std::function<void()> restorer) { ownConstraintsRestorer = std::move(restorer); }

    static bool JointTransformFromFrame(void* model, const zkJointMat* frame, const char* jointName, zkVec3& origin,
                                        zkMat3& axis);

    void SetAnimator(zkAnimator* newAnimator) { animator = newAnimator; }
    zkPhysics_AF* GetPhysics() { return &physicsObj; }
    const zkPhysics_AF* GetPhysics() const { return &physicsObj; }
    bool IsLoaded() const { return loaded && owner != nullptr; }
    bool IsActive() const { return IsLoaded() && active; }
    const char* GetName() const { return figureName.c_str(); }
    const zkList<zkAFJointLink>& JointLinks() const { return jointLinks; }
    const zkList<int>& JointToBody() const { return jointToBody; }
    const char* GetBodyName(int id) const;

    zkStr figureName;
    zkPhysics_AF physicsObj;
    zkEntity* owner = nullptr;
    zkAnimator* animator = nullptr;
    int poseAnim = 0;
    zkVec3 rootOrigin = vec3Zero;
    zkMat3 rootAxis = mat3Identity;
    zkList<zkAFJointLink> jointLinks;
    zkList<int> jointToBody;
    int lastPoseTime = -1;
    int lastRestTime = -1;
    bool loaded = false;
    bool active = false;
    bool bindConstraintsAdded = false;

private:
    std::function<void()> ownConstraintsRestorer;

    void LoadFailed(const char* fmt, ...) const;
    const char* OwnerPlace() const;
    void ApplyDeclSettings(const zkDeclAF& decl);
    void DeleteUndeclaredParts(const zkDeclAF& decl);
    void BuildBody(const zkDeclAFBody& fb, const zkJointMat* frame);
    void BuildConstraint(const zkDeclAFConstraint& fc);
    void AddBodyJointLink(const zkAFBody* body, const zkJointMat* frame, const char* jointName, int mode);
    void ContainJoints(const zkAFBody* body, const char* containedJoints);
    void WarnUncontainedJoints();
    // The render transform the bodies put the owner at.
    void RenderTransform(zkMat3& renderAxis, zkVec3& renderOrigin) const;
    void PlaceLinkedBodies(zkEntity* ent, int time, bool withVelocity, float inverseDelta);
    // Moves the body out of what it is stuck in; true when it was stuck.
    bool PushOutOfSolid(zkAFBody* body);
    // Where a push of a body from the origin to the pushed place stops on the world.
    zkVec3 WorldStopOfPush(const zkAFBody* body, const zkVec3& origin, const zkVec3& pushed) const;
};

#endif
