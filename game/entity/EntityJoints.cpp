// Placing an entity on a joint of an animated entity: moving its origin
// onto the joint (all or some axes), moving one of its own joints onto the
// master's joint, or turning it to the joint's orientation. Joint positions
// are taken in model space at the current game time and carried into the
// world with the master's origin and axis.

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/anim/Animator.h"

namespace {
const char* SpawnClassOf(const zkEntity* ent) { return ent->spawnArgs.GetString("spawnclass", ""); }

// The joint's model-space transform; false when the animator has no joint of that name.
bool FindJoint(zkAnimator* animator, const char* jointName, zkVec3& offset, zkMat3& axis) {
    const int handle = animator->GetJointHandle(jointName);
    return handle != -1 && animator->GetJointTransform(handle, gameLocal.time, offset, axis);
}
}  // namespace

zkAnimator* zkEntity::JointMoveMasterAnimator(zkEntity* master, const char* what) {
    if (master == this) {
        gameLocal.Error("Tried to %s an object to itself.", what);
    }
    zkAnimator* animator = master->GetAnimator();
    if (animator == nullptr) {
        gameLocal.Error("Tried to %s %s (%s) to a joint on non animated entity %s (%s)\n", what, GetName(),
                        SpawnClassOf(this), master->GetName(), SpawnClassOf(master));
    }
    return animator;
}

void zkEntity::MoveToJointWeighted(zkEntity* master, const char* joint, const zkVec3& weights) {
    zkAnimator* animator = JointMoveMasterAnimator(master, "move");
    zkVec3 offset;
    zkMat3 axis;
    if (!FindJoint(animator, joint, offset, axis)) {
        gameLocal.Error("Bone  '%s' not found.", joint);
    }
    const zkVec3 target = master->GetOrigin() + offset * master->GetAxis();
    const zkVec3& current = GetOrigin();
    zkVec3 moved;
    for (int i = 0; i < 3; i++) {
        moved[i] = (1.0f - weights[i]) * current[i] + weights[i] * target[i];
    }
    SetOrigin(moved);
}

void zkEntity::MoveJointToJointOffset(const char* ownJoint, zkEntity* master, const char* masterJoint,
                                      const zkVec3& offset) {
    zkAnimator* masterAnimator = JointMoveMasterAnimator(master, "move");
    zkAnimator* ownAnimator = GetAnimator();
    if (ownAnimator == nullptr) {
        gameLocal.Error("Tried to move via a joint from a non animated entity %s (%s) to\n", GetName(),
                        SpawnClassOf(this));
    }
    zkVec3 masterOffset;
    zkMat3 masterJointAxis;
    if (!FindJoint(masterAnimator, masterJoint, masterOffset, masterJointAxis)) {
        gameLocal.Error("Bone '%s'  not found.", masterJoint);
    }
    zkVec3 ownOffset;
    zkMat3 ownJointAxis;
    if (!FindJoint(ownAnimator, ownJoint, ownOffset, ownJointAxis)) {
        gameLocal.Error("Bone '%s' not  found.", ownJoint);
    }
    const zkVec3 masterPoint = master->GetOrigin() + masterOffset * master->GetAxis();
    SetOrigin(masterPoint - ownOffset * GetAxis() - offset);
}

void zkEntity::MoveJointToJoint(const char* ownJoint, zkEntity* master, const char* masterJoint) {
    MoveJointToJointOffset(ownJoint, master, masterJoint, vec3Zero);
}

// A master without an animator has no joints: it stops like any other bad joint move.
void zkEntity::AlignToJoint(zkEntity* master, const char* joint) {
    zkAnimator* animator = JointMoveMasterAnimator(master, "align");
    zkVec3 offset;
    zkMat3 axis;
    if (!FindJoint(animator, joint, offset, axis)) {
        gameLocal.Error("Bone  '%s'  not found.", joint);
    }
    SetAxis(axis * master->GetAxis());
}
