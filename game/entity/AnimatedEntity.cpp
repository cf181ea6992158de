// The game's own layer over this code is game/specific/entity/AnimatedEntity.cpp.

#include "game/entity/AnimatedEntity.h"

#include <bit>
#include <vector>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/DeclModelDef.h"
#include "game/edit/GameEdit.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "baselib/math/Angles.h"

// Runs an entity whose visible pose comes from its animator. Each think moves the entity first,
// then services the animations, and only then presents the render entity, so that bounds and
// joints belong to the same frame. The render entity works on the joint array obtained from the
// animator, so a model change or a restored save has to fetch that array again. Joint queries
// start in model space and go through the render transform to reach world space. Damage effects
// arriving over the network are checked against the local joints and declarations, and the script
// events are thin wrappers over the animator.
const zkEventDef EV_GetJointHandle("getJointHandle", "s", 'd');
const zkEventDef EV_ClearAllJoints("clearAllJoints");
const zkEventDef EV_ClearJoint("clearJoint", "d");
// The arguments are two integers and a vector, matching the handler's joint number, transform type
// and value in that order.
const zkEventDef EV_SetJointPos("setJointPos", "ddv");
const zkEventDef EV_SetJointAngle("setJointAngle", "ddv");
const zkEventDef EV_GetJointPos("getJointPos", "d", 'v');
const zkEventDef EV_GetJointAngle("getJointAngle", "d", 'v');

ZK_CLASS_DECLARATION(wqRenderEntity, zkAnimatedEntity)
ZK_EVENT(EV_GetJointHandle, zkAnimatedEntity::Event_GetJointHandle)
ZK_EVENT(EV_ClearAllJoints, zkAnimatedEntity::Event_ClearAllJoints)
ZK_EVENT(EV_ClearJoint, zkAnimatedEntity::Event_ClearJoint)
ZK_EVENT(EV_SetJointPos, zkAnimatedEntity::Event_SetJointPos)
ZK_EVENT(EV_SetJointAngle, zkAnimatedEntity::Event_SetJointAngle)
ZK_EVENT(EV_GetJointPos, zkAnimatedEntity::Event_GetJointPos)
ZK_EVENT(EV_GetJointAngle, zkAnimatedEntity::Event_GetJointAngle)
ZK_END_CLASS

zkAnimatedEntity::zkAnimatedEntity() : damageEffects(nullptr) { animator.SetEntity(this); }

// The entity owns the linked list of damage effects. The next pointer is read before the delete,
// because the node can't be touched afterwards.
zkAnimatedEntity::~zkAnimatedEntity() {
    while (damageEffects != nullptr) {
        damageEffect_t* next = damageEffects->next;
        delete damageEffects;
        damageEffects = next;
    }
}

// A full think is this class's prediction think (not a subclass's) plus the damage effects and the
// combat model.
void zkAnimatedEntity::Think() {
    zkAnimatedEntity::ClientPredictionThink();
    UpdateDamageEffects();
    UpdateCombatModel(this, GetModelDefHandle());
}

// Animation comes after physics, ticker and triggers and before presenting, so the frame shown
// already has this frame's bounds. Think() calls this version by its qualified name, so an
// override in a subclass doesn't change what a full think runs.
void zkAnimatedEntity::ClientPredictionThink() {
    RunPhysics();
    if ((thinkFlags & THINK_TICKER) != 0) {
        Ticker();
    }
    if (entityFlags.touchTriggers) {
        TouchTriggers();
    }
    UpdateAnimation();
    PresentRenderEntity();
}

// Connects the render entity to a model the animator has just accepted. The definition's default
// skin is used only when no override is set, so a skin chosen earlier survives. The joint count
// and array come from the animator and must be fetched anew for each model.
void zkAnimatedEntity::UseAnimatorModel(zkRenderModel* model) {
    if (renderEntity.skinOverride == nullptr && animator.ModelDef() != nullptr) {
        renderEntity.skinOverride = animator.ModelDef()->GetDefaultSkin();
    }
    renderEntity.hModel = model;
    renderEntity.modelCallback = zkEntity::ModelCallback;
    animator.GetJoints(&renderEntity.numJoints, &renderEntity.joints);
    animator.GetBounds(gameLocal.time, renderEntity.bounds);
    RefreshVisuals();
}

// Releases the entities bound to one of this entity's joints; those bound to the entity as a whole
// (bind joint -1) stay attached.
void zkAnimatedEntity::UnbindJointChildren() {
    if (GetTeamMaster() == nullptr) {
        return;
    }
    // The children are collected first because Unbind() changes the team chain that the loop above
    // follows.
    std::vector<zkEntity*> jointChildren;
    for (zkEntity* ent = GetTeamMaster(); ent != nullptr; ent = ent->GetNextTeamEntity()) {
        if (ent->GetBindMaster() == this && ent->GetBindJoint() != -1) {
            jointChildren.push_back(ent);
        }
    }
    for (zkEntity* child : jointChildren) {
        child->Unbind();
    }
}

// The animator gets the first chance at the name. If it returns no model, the base class loads the
// name as an ordinary model, and entities bound to joints are let go, as there is no animated
// skeleton left for them to follow.
void zkAnimatedEntity::SetModel(const char* modelName) {
    // The old render definition goes before the animator switches, since it was set up with the
    // previous model's joints.
    FreeModelDef();
    zkRenderModel* model = animator.SetModel(modelName);
    if (model != nullptr) {
        UseAnimatorModel(model);
        return;
    }
    zkEntity::SetModel(modelName);
    UnbindJointChildren();
}

// Does nothing unless THINK_ANIMATE is set and the animator has a model. Servicing covers the span
// from the previous game time to the current one, and the bounds are recomputed only if the frame
// has changed.
void zkAnimatedEntity::UpdateAnimation() {
    if ((thinkFlags & THINK_ANIMATE) == 0 || animator.ModelHandle() == nullptr) {
        return;
    }
    // A hidden entity skips the servicing but still reaches the frame check below, so its bounds
    // can be renewed.
    if (!entityFlags.hidden) {
        animator.ServiceAnims(gameLocal.previousTime, gameLocal.time);
    }
    if (!animator.FrameHasChanged(gameLocal.time)) {
        return;
    }
    animator.GetBounds(gameLocal.time, renderEntity.bounds);
    if (renderEntity.bounds.min.x > renderEntity.bounds.max.x && !entityFlags.hidden) {
        gameLocal.DPrintf("%d: inside out bounds\n", gameLocal.time);
    }
    RefreshVisuals();
    // The forced update is cleared only after the refresh; clearing it before FrameHasChanged()
    // would lose the request.
    animator.ClearForceUpdate();
}

// Returns false when the animator has no transform for the joint, and the outputs are then not in
// world space, so callers must test the result.
bool zkAnimatedEntity::GetJointWorldTransformAt(int jointHandle, int time, zkVec3& origin, zkMat3& axis) {
    if (!animator.GetJointTransform(jointHandle, time, origin, axis)) {
        return false;
    }
    LocalToWorldTransform(origin, axis);
    return true;
}

// Both arguments are input and output. The offset is turned by the render axis before the render
// origin is added: with an unturned axis and a render origin of (100, 0, 0), a joint at (10, 0, 0)
// ends at (110, 0, 0).
void zkAnimatedEntity::LocalToWorldTransform(zkVec3& origin, zkMat3& axis) {
    zkVec3 renderOrigin;
    zkMat3 renderAxis;
    ComputeRenderTransform(renderOrigin, renderAxis);
    origin = renderOrigin + origin * renderAxis;
    axis = axis * renderAxis;
}

// Builds a separate joint frame for the anim, so the animator's current pose is neither used nor
// disturbed. The result is in model space. It returns false for an unknown anim, a joint out of
// range or a failed allocation; these exits come before there is a frame to free.
bool zkAnimatedEntity::GetJointTransformForAnim(int jointHandle, int animNum, int frameTime, zkVec3& origin,
                                                zkMat3& axis) {
    const zkAnim* anim = animator.GetAnimPtr(animNum);
    if (anim == nullptr) {
        return false;
    }
    const int numJoints = animator.NumJoints();
    if (jointHandle < 0 || jointHandle >= numJoints) {
        return false;
    }
    // A mesh may hold any number of joints: the whole frame goes on the heap, never the stack.
    zkJointMat* frame = AnimAllocJointMats(numJoints);
    if (frame == nullptr) {
        return false;
    }
    gameEditLocal.ANIM_CreateAnimFrame(animator.ModelHandle(), anim->MD5Anim(0), numJoints, frame, frameTime,
                                       animator.ModelDef()->GetVisualOffset(), animator.GetOptionFlag());
    const zkJointMat& joint = frame[jointHandle];
    // A joint matrix keeps its translation in the fourth column. The rotation is copied with rows
    // and columns swapped, because zkMat3 holds the axes as rows.
    origin = zkVec3(joint[0][3], joint[1][3], joint[2][3]);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            axis[r][c] = joint[c][r];
        }
    }
    AnimFreeJointMats(frame);
    return true;
}

void zkAnimatedEntity::Save(zkSaveGame* savefile) const { animator.Save(savefile); }

// The callback and the joint pointer are set again from the running program instead of being taken
// from the save. If a render definition already exists, it is updated so that it doesn't keep the
// earlier joints.
void zkAnimatedEntity::Restore(zkRestoreGame* savefile) {
    animator.Restore(savefile);
    if (animator.ModelHandle() == nullptr) {
        return;
    }
    renderEntity.modelCallback = zkEntity::ModelCallback;
    animator.GetJoints(&renderEntity.numJoints, &renderEntity.joints);
    animator.GetBounds(gameLocal.time, renderEntity.bounds);
    if (modelDefHandle != -1 && gameRenderWorld != nullptr) {
        RenderWorldUpdateEntityDef(gameRenderWorld, modelDefHandle, &renderEntity);
    }
}

bool zkAnimatedEntity::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    if (event == EVENT_ADD_DAMAGE_EFFECT) {
        return ReceiveDamageEffect(msg);
    }
    return wqRenderEntity::ClientReceiveEvent(event, time, msg);
}

namespace {
// A server's declaration index in local numbering, -1 when it names nothing
// here. The remap table is consulted first, so that a bad index is refused
// instead of ending the map.
int LocalDeclIndex(zkDeclType type, int serverIndex) {
    if (serverIndex < 0) {
        return -1;
    }
    // Materials are looked up in this client's remap table first: an index past its end or an
    // entry of -1 is refused before ClientRemapDecl() sees it.
    if (type == DECL_MATERIAL) {
        const zkList<int>& remap = gameLocal.clientDeclRemap[gameLocal.localClientNum][type];
        if (serverIndex >= remap.Num() || remap[serverIndex] == -1) {
            return -1;
        }
    }
    // The remapped index is checked against the local declaration count too, so the caller can
    // pass it straight to the declaration manager.
    const int index = gameLocal.ClientRemapDecl(type, serverIndex);
    return index >= 0 && index < declManager->GetNumDecls(type) ? index : -1;
}

}  // namespace

// The peer's values are checked before anything is looked up: a bad joint
// or declaration drops the effect with a warning rather than ending the map;
// a place that is no usable number fails the snapshot, as its own floats do.
bool zkAnimatedEntity::ReceiveDamageEffect(zkBitMsg& msg) {
    // All fields are read before any is judged, in the order they were written, so a rejected
    // effect still consumes its whole message. The negative bit count reads a signed value, which
    // is why the joint is tested against zero below.
    const int jointNum = msg.ReadBits(-16);
    zkVec3 localOrigin;
    for (int i = 0; i < 3; i++) {
        localOrigin[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    const zkVec3 localNormal = BitsToDir(msg.ReadBits(24), 24);
    const zkVec3 localDir = BitsToDir(msg.ReadBits(24), 24);
    const int damageDefIndex = LocalDeclIndex(DECL_ENTITYDEF, msg.ReadBits(32));
    const int materialIndex = LocalDeclIndex(DECL_MATERIAL, msg.ReadBits(32));
    if (jointNum < 0 || jointNum >= renderEntity.numJoints || renderEntity.joints == nullptr) {
        gameLocal.Warning("zkAnimatedEntity::ClientReceiveEvent : joint %d out of range on '%s'", jointNum, GetName());
        // True means that the event was recognised, not that an effect was created; a dropped
        // effect is still a handled event.
        return true;
    }
    if (damageDefIndex < 0 || materialIndex < 0) {
        gameLocal.Warning("zkAnimatedEntity::ClientReceiveEvent : unknown declaration in a damage effect on '%s'",
                          GetName());
        return true;
    }
    const zkDecl* damageDef = declManager->DeclByIndex(DECL_ENTITYDEF, damageDefIndex, true);
    const zkMaterial* material = declManager->MaterialByIndex(materialIndex, true);
    if (damageDef != nullptr) {
        ApplySurfaceDamageEffect(jointNum, localOrigin, localNormal, localDir, damageDef, material);
    }
    return true;
}

// --- script events on joints ---

void zkAnimatedEntity::Event_GetJointHandle(const char* jointName) {
    zkThread::ReturnInt(animator.GetJointHandle(jointName));
}

void zkAnimatedEntity::Event_ClearAllJoints() { animator.ClearAllJoints(); }

void zkAnimatedEntity::Event_ClearJoint(int jointNum) { animator.ClearJoint(jointNum); }

void zkAnimatedEntity::Event_SetJointPos(int jointNum, int transformType, const zkVec3* pos) {
    animator.SetJointPos(jointNum, static_cast<jointModTransform_t>(transformType), *pos);
}

// The vector holds pitch, yaw and roll in x, y and z, the same order in which Event_GetJointAngle
// returns them.
void zkAnimatedEntity::Event_SetJointAngle(int jointNum, int transformType, const zkVec3* angles) {
    const zkAngles turn(angles->x, angles->y, angles->z);
    animator.SetJointAxis(jointNum, static_cast<jointModTransform_t>(transformType), turn.ToMat3());
}

bool zkAnimatedEntity::JointNow(int jointNum, zkVec3& origin, zkMat3& axis) {
    if (!GetJointWorldTransformAt(jointNum, gameLocal.time, origin, axis)) {
        gameLocal.Warning("Joint # %d out of range on entity '%s'", jointNum, GetName());
        return false;
    }
    return true;
}

// The result of JointNow() isn't needed: the starting values ensure that the script thread gets a
// return value even after the out-of-range warning.
void zkAnimatedEntity::Event_GetJointPos(int jointNum) {
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    JointNow(jointNum, origin, axis);
    zkThread::ReturnVector(origin);
}

// The world axis of the joint is converted to angles, so the entity's own rotation is included in
// what the script gets.
void zkAnimatedEntity::Event_GetJointAngle(int jointNum) {
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    JointNow(jointNum, origin, axis);
    const zkAngles angles = axis.ToAngles();
    zkThread::ReturnVector(zkVec3(angles.pitch, angles.yaw, angles.roll));
}
