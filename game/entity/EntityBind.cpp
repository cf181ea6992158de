// Binding, bind teams, the physics hookup and movement of zkEntity.
//
// A bind team is one singly linked chain (teamNext) headed by its team
// master, ordered so that every master comes before what is bound to it:
// the team step walks the chain once and each part moves after the parts
// it follows. Every splice below keeps that order.

#include "game/entity/Entity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/entity/EntityEventDefs.h"

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "game/actors/AFEntity.h"
#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/Utils.h"
#include "game/anim/Animator.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/RenderWorld.h"

// Raised by the team step below, the first two from FinishTeamStep and the blocked pair from
// MoveTeamBack. Both methods return before raising them on a client. The argument strings must
// match the calls: "ee" takes the blocked part and then its blocker, "e" the blocker alone.
const zkEventDef EV_ReachedPos("<reachedpos>", nullptr);
const zkEventDef EV_ReachedAng("<reachedang>", nullptr);
const zkEventDef EV_TeamBlocked("<teamblocked>", "ee");
const zkEventDef EV_PartBlocked("<partblocked>", "e");

namespace {

// Bounds larger than this, or reaching past it, are not placed in areas.
constexpr float PVS_BOUNDS_LIMIT = 1e30f;
// Tested per axis as high minus low, and strictly: an extent of exactly 10000 is already too
// large.
constexpr float PVS_MAX_EXTENT = 10000.0f;
// The cube used in place of unusable bounds, and of bounds touching too many areas.
constexpr float PVS_ORIGIN_HALF_SIZE = 256.0f;
constexpr float PVS_CENTRE_HALF_SIZE = 64.0f;
// Must stay above MAX_PVS_AREAS. The spare room is how UpdatePVSAreas notices that bounds touch
// more areas than an entity can keep.
constexpr int PVS_CANDIDATE_AREAS = 32;
// The fewest sides that enclose a cross-section; smaller counts from the spawn keys are raised to
// this.
constexpr int MIN_SHAPE_SIDES = 3;

// Inverted bounds fail as well, because low must not exceed high on any axis. A flat or
// single-point box passes.
bool UsableForAreas(const zkBounds& bounds) {
    for (int axis = 0; axis < 3; axis++) {
        const float low = bounds.min[axis];
        const float high = bounds.max[axis];
        // The comparisons fail for NaN, which therefore counts as unusable.
        if (!(std::fabs(low) < PVS_BOUNDS_LIMIT && std::fabs(high) < PVS_BOUNDS_LIMIT && low <= high &&
              high - low < PVS_MAX_EXTENT)) {
            return false;
        }
    }
    return true;
}

zkVec3 CentreOf(const zkBounds& bounds) { return (bounds.min + bounds.max) * 0.5f; }

zkBounds CubeAround(const zkVec3& centre, float halfSize) {
    const zkVec3 half(halfSize, halfSize, halfSize);
    return zkBounds(centre - half, centre + half);
}

// Type numbers exist only while the class tree is built: an entity made
// before it or destroyed after it is no figure.
zkAFEntity_Base* AsFigure(zkEntity* ent) {
    return zkClass::IsInitialized() && ent->IsType(zkAFEntity_Base::Type) ? static_cast<zkAFEntity_Base*>(ent)
                                                                          : nullptr;
}

}  // namespace

// --- binding ---

bool zkEntity::StartBind(zkEntity* master) {
    if (master == this) {
        gameLocal.Error("Tried to bind an object to itself.");
    }
    if (this == gameLocal.worldEntity) {
        gameLocal.Error("Tried to bind world to another entity");
    }
    Unbind();
    if (master == nullptr) {
        return false;
    }
    // A figure keeps its bind constraints even when bound to the world, which
    // otherwise means staying unbound.
    if (zkAFEntity_Base* figure = AsFigure(this)) {
        figure->AddBindConstraints();
    }
    return master != gameLocal.worldEntity;
}

// The bind fields are filled in before FinishBind, which reads them for the physics master and,
// through IsBoundTo, for the place in the team chain. Joint and body are each -1 when unused; with
// both at -1 the entity follows the master as a whole.
void zkEntity::SetBind(zkEntity* master, int joint, int body, bool oriented) {
    BeforeBind(master);
    entityFlags.bindOriented = oriented;
    bindJoint = joint;
    bindBody = body;
    bindMaster = master;
    FinishBind();
    AfterBind();
}

void zkEntity::Bind(zkEntity* master, bool oriented) {
    if (StartBind(master)) {
        SetBind(master, -1, -1, oriented);
    }
}

void zkEntity::BindToJoint(zkEntity* master, const char* jointName, bool oriented) {
    if (!StartBind(master)) {
        return;
    }
    // StartBind has already released the old bind, so leaving here means the entity ends up
    // unbound, not back on its former master.
    zkAnimator* animator = master->GetAnimator();
    if (animator == nullptr) {
        gameLocal.Warning("zkEntity::BindToJoint: entity '%s' cannot support skeletal models.", master->GetName());
        return;
    }
    const int handle = animator->GetJointHandle(jointName);
    // An unknown joint only warns. The handle stays -1, so the bind still happens and follows the
    // master as a whole.
    if (handle == -1) {
        gameLocal.Warning("zkEntity::BindToJoint: joint '%s' not found on entity '%s'.", jointName,
                          master->GetName());
    }
    SetBind(master, handle, -1, oriented);
}

void zkEntity::BindToJointNumber(zkEntity* master, int jointHandle, bool oriented) {
    if (StartBind(master)) {
        SetBind(master, jointHandle, -1, oriented);
    }
}

void zkEntity::BindToBody(zkEntity* master, int bodyId, bool oriented) {
    if (!StartBind(master)) {
        return;
    }
    // A negative body is also bound after the warning. GetMasterTransform uses a body only from 0
    // up, so the entity then follows the master's own position.
    if (bodyId < 0) {
        gameLocal.Warning("zkEntity::BindToBody: body '%d' not found.", bodyId);
    }
    SetBind(master, -1, bodyId, oriented);
}

void zkEntity::FinishBind() {
    physics->SetMaster(bindMaster, entityFlags.bindOriented);
    JoinTeam(bindMaster);
    cinematic = bindMaster->cinematic;
    // Only the team master steps the chain in RunPhysics, so it is the one that has to be awake
    // for this entity to move.
    teamMaster->BecomeActive(THINK_PHYSICS);
}

// Takes this entity out of its master's team together with everything bound to it, directly or
// through others. That branch becomes a team of its own headed by this entity. Example: in the
// chain M, A, B, C with B bound to A and A and C bound to M, unbinding A leaves M, C and a new
// team A, B.
void zkEntity::Unbind() {
    if (zkAFEntity_Base* figure = AsFigure(this)) {
        figure->RemoveBindConstraints();
    }
    if (bindMaster == nullptr) {
        return;
    }
    if (teamMaster == nullptr) {
        bindMaster = nullptr;
        return;
    }
    BeforeUnbind();
    if (physics != nullptr) {
        physics->SetMaster(nullptr, entityFlags.bindOriented);
    }
    // Looked up while teamMaster still points at the old team, because the search walks the chain
    // from there.
    zkEntity* prev = teamMaster != this ? TeamPredecessor() : nullptr;
    zkEntity* last = CutOutBranch();
    zkEntity* next = last->teamNext;
    last->teamNext = nullptr;
    if (teamMaster != this) {
        if (prev != nullptr) {
            prev->teamNext = next;
        }
        // Nobody follows the old master any more. An entity alone has no team, which is marked by
        // a null teamMaster.
        if (next == nullptr && prev == teamMaster) {
            teamMaster->teamMaster = nullptr;
        }
    } else if (next != nullptr) {
        // This entity headed the chain, so what remains behind the cut branch needs a new head:
        // its first entity.
        next->SetTeamMasterAlongChain(next);
    }
    // The branch keeps this entity as its head, and CutOutBranch has already pointed the others at
    // it. With nothing bound to it, it goes back to having no team.
    teamMaster = teamNext != nullptr ? this : nullptr;
    bindJoint = -1;
    bindBody = -1;
    bindMaster = nullptr;
    AfterUnbind();
}

// The chain is singly linked, so the predecessor is found by walking from the head. Returns null
// when this entity is itself the head or has no team.
zkEntity* zkEntity::TeamPredecessor() const {
    for (zkEntity* ent = teamMaster; ent != nullptr; ent = ent->teamNext) {
        if (ent->teamNext == this) {
            return ent;
        }
    }
    return nullptr;
}

// Returns the last entity of this one's branch and makes this entity the team master of the rest.
// It can stop at the first entity not bound to it because JoinTeam keeps a branch contiguous. The
// link out of the branch is left for the caller to cut.
zkEntity* zkEntity::CutOutBranch() {
    zkEntity* last = this;
    while (last->teamNext != nullptr && last->teamNext->IsBoundTo(this)) {
        last->teamNext->teamMaster = this;
        last = last->teamNext;
    }
    return last;
}

// Covers this entity and everything after it, not the whole team, and returns the tail so that a
// caller can link more behind it.
zkEntity* zkEntity::SetTeamMasterAlongChain(zkEntity* master) {
    zkEntity* last = this;
    for (zkEntity* ent = this; ent != nullptr; ent = ent->teamNext) {
        ent->teamMaster = master;
        last = ent;
    }
    return last;
}

void zkEntity::RemoveBinds() { RemoveBindsOfType(zkEntity::Type); }

// Looks at entities bound directly to this one. Whatever is bound to them leaves with them as part
// of their branch and is not removed here.
void zkEntity::RemoveBindsOfType(const zkTypeRecord& type) {
    zkEntity* ent = teamNext;
    while (ent != nullptr) {
        if (ent->bindMaster != this || !ent->IsType(type)) {
            ent = ent->teamNext;
            continue;
        }
        ent->Unbind();
        // A flagged entity is only released and stays in the game.
        if (!ent->entityFlags.noRemoveWhenUnbound) {
            ent->PostEventMS(&EV_ImmediateRemove, 0);
            if (gameLocal.isClient) {
                ent->Hide();
            }
        }
        // Unbind took a whole branch out of the chain, so ent->teamNext may now lead into that
        // separate team. The walk starts again from this entity's own chain.
        ent = teamNext;
    }
}

bool zkEntity::SwapBinds(zkEntity* other) {
    if (bindMaster == nullptr && other->bindMaster == nullptr) {
        return false;
    }
    // Both binds are copied before either is released, since Unbind clears the master, joint and
    // body they are read from.
    const bindState_t mine = CurrentBind();
    const bindState_t theirs = other->CurrentBind();
    Unbind();
    other->Unbind();
    if (mine.master != nullptr) {
        other->Rebind(mine);
    }
    if (theirs.master != nullptr) {
        Rebind(theirs);
    }
    return true;
}

zkEntity::bindState_t zkEntity::CurrentBind() const {
    return {bindMaster, bindJoint, bindBody, entityFlags.bindOriented};
}

// A joint is passed on by name, and BindToJoint looks its number up again on the master. Without a
// joint or an animator, a body from 0 up is used, and otherwise the plain bind.
void zkEntity::Rebind(const bindState_t& bind) {
    zkAnimator* animator = bind.joint != -1 ? bind.master->GetAnimator() : nullptr;
    if (animator != nullptr) {
        BindToJoint(bind.master, animator->GetJointName(bind.joint), bind.oriented);
    } else if (bind.body >= 0) {
        BindToBody(bind.master, bind.body, bind.oriented);
    } else {
        Bind(bind.master, bind.oriented);
    }
}

// Splices this entity into teamMember's team. An entity that heads its own team brings its whole
// chain along; one that follows another head leaves that team alone, through QuitTeam.
void zkEntity::JoinTeam(zkEntity* teamMember) {
    if (teamMaster != nullptr && teamMaster != this) {
        QuitTeam();
    }
    if (teamMember == this) {
        teamMaster = this;
        return;
    }
    zkEntity* master = teamMember->teamMaster;
    if (master != nullptr) {
        zkEntity* prev = teamMember;
        zkEntity* next = teamMember->teamNext;
        // A bound entity goes behind everything already bound to teamMember, which keeps branches
        // in one piece. Example: in M, A, B, C with B bound to A, an entity D joining A lands
        // after B, giving M, A, B, D, C. An entity without a bind master goes to the end of the
        // chain.
        while (next != nullptr && (bindMaster == nullptr || next->IsBoundTo(teamMember))) {
            prev = next;
            next = next->teamNext;
        }
        zkEntity* last = SetTeamMasterAlongChain(master);
        // The tail must be found before the splice: once prev points here and the chains are
        // joined, the walk would run on into the team being joined.
        prev->teamNext = this;
        last->teamNext = next;
    } else {
        master = teamMember;
        teamMember->teamMaster = teamMember;
        teamMember->teamNext = this;
        SetTeamMasterAlongChain(teamMember);
    }
    teamMaster = master;
    gameLocal.sortActiveTeamMasters = true;
}

// Removes just this entity, unlike Unbind, which carries its branch along. The entities behind it
// stay in the old team. When it was the head, the next one takes over, or loses its team if it is
// the only one left.
void zkEntity::QuitTeam() {
    if (teamMaster == nullptr) {
        return;
    }
    if (teamMaster == this) {
        if (teamNext != nullptr && teamNext->teamNext == nullptr) {
            teamNext->teamMaster = nullptr;
        } else if (teamNext != nullptr) {
            teamNext->SetTeamMasterAlongChain(teamNext);
        }
    } else if (zkEntity* prev = TeamPredecessor()) {
        prev->teamNext = teamNext;
        if (teamMaster->teamNext == nullptr) {
            teamMaster->teamMaster = nullptr;
        }
    }
    teamMaster = nullptr;
    teamNext = nullptr;
}

// Follows bind masters upwards, so indirect binds count too. The search begins at bindMaster, so
// an unbound entity gives false even when asked about itself.
bool zkEntity::IsBoundTo(const zkEntity* master) const {
    for (const zkEntity* ent = bindMaster; ent != nullptr; ent = ent->bindMaster) {
        if (ent == master) {
            return true;
        }
    }
    return false;
}

// --- master transform and coordinates ---

bool zkEntity::GetMasterTransform(zkVec3& origin, zkMat3& axis) const {
    if (bindMaster == nullptr) {
        origin.Zero();
        axis.Identity();
        return false;
    }
    if (bindJoint == -1) {
        if (bindBody >= 0 && bindMaster->physics != nullptr) {
            origin = bindMaster->physics->GetOrigin(bindBody);
            axis = bindMaster->physics->GetAxis(bindBody);
        } else {
            GetMasterPosition(origin, axis);
        }
        return true;
    }
    zkAnimator* animator = bindMaster->GetAnimator();
    if (animator == nullptr) {
        origin.Zero();
        axis.Identity();
        return false;
    }
    // A joint the model lacks (a snapshot names joints by number) leaves the master's own transform.
    zkVec3 jointOrigin = vec3Zero;
    zkMat3 jointAxis = mat3Identity;
    animator->GetJointTransform(bindJoint, gameLocal.time, jointOrigin, jointAxis);
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    bindMaster->ComputeRenderTransform(masterOrigin, masterAxis);
    axis = jointAxis * masterAxis;
    // The joint transform is relative to the master's model, so its offset is turned by the
    // master's axis before being added. Example: a joint at (10, 0, 0) on a master at (100, 0, 0)
    // turned 90 degrees to the left ends up at (100, 10, 0).
    origin = masterOrigin + jointOrigin * masterAxis;
    return true;
}

// Needs a bind master. One with a model in the render world is followed where it is drawn, the
// others where their physics places them.
bool zkEntity::GetMasterPosition(zkVec3& origin, zkMat3& axis) const {
    if (bindMaster->modelDefHandle != -1) {
        origin = bindMaster->renderEntity.origin;
        axis = bindMaster->renderEntity.axis;
    } else {
        origin = bindMaster->physics->GetOrigin();
        axis = bindMaster->physics->GetAxis();
    }
    return true;
}

void zkEntity::GetLocalCoordinates(zkVec3& out, const zkVec3& world) const {
    zkVec3 origin;
    zkMat3 axis;
    if (!GetMasterTransform(origin, axis)) {
        out = world;
        return;
    }
    // The transpose undoes the rotation only while the axis is a pure rotation without scale. This
    // is the inverse of GetWorldCoordinates.
    out = (world - origin) * axis.Transpose();
}

void zkEntity::GetWorldCoordinates(zkVec3& out, const zkVec3& local) const {
    zkVec3 origin;
    zkMat3 axis;
    out = GetMasterTransform(origin, axis) ? origin + local * axis : local;
}

// A direction has no position, so only the master's rotation applies and its origin is left out.
void zkEntity::GetWorldDirection(zkVec3& out, const zkVec3& local) const {
    zkVec3 origin;
    zkMat3 axis;
    out = GetMasterTransform(origin, axis) ? local * axis : local;
}

// --- physics hookup ---

void zkEntity::SetPhysics(zkPhysics* phys) {
    if (physics != nullptr) {
        physics->ClearContacts();
    }
    if (phys != nullptr) {
        // The default object gives up its clip model, so that it does not keep a second shape
        // beside that of the new physics.
        defaultPhysics.SetClipModel(nullptr, 1.0f, 0, true);
        physics = phys;
        // An installed object knows its entity, so its destruction puts the default back
        // instead of leaving the entity pointing at freed memory.
        physics->SetSelf(this);
        physics->Activate();
    } else {
        physics = &defaultPhysics;
    }
    // The object may have been created earlier or been out of use, so it is given the current time
    // and the existing bind before it runs.
    physics->UpdateTime(gameLocal.time);
    physics->SetMaster(bindMaster, entityFlags.bindOriented);
}

// The clip model comes from the first source that works: the "clipmodel" key, then the bounds
// keys, then the render model. If none does, the entity gets default physics without a shape.
void zkEntity::InitDefaultPhysics(const zkVec3& origin, const zkMat3& axis) {
    zkClipModel* clipModel = nullptr;
    const char* clipModelName = spawnArgs.GetString("clipmodel");
    if (clipModelName[0] != '\0' && zkClipModel::CheckModel(clipModelName) != nullptr) {
        clipModel = new zkClipModel(clipModelName);
    }
    // "noclipmodel" leaves out the shapes of the bounds keys and of the render model, as the map's inlined
    // statics do; only a "clipmodel" named on purpose is still taken.
    if (clipModel == nullptr && spawnArgs.GetInt("noclipmodel") == 0) {
        clipModel = ClipModelFromBoundsKeys();
        const char* modelName = spawnArgs.GetString("model");
        if (clipModel == nullptr && modelName[0] != '\0' && zkClipModel::CheckModel(modelName) != nullptr) {
            clipModel = new zkClipModel(modelName);
        }
    }
    defaultPhysics.SetSelf(this);
    defaultPhysics.SetClipModel(clipModel, 1.0f, 0, true);
    defaultPhysics.SetOrigin(origin, -1);
    defaultPhysics.SetAxis(axis, -1);
    physics = &defaultPhysics;
}

// The "mins" and "maxs" pair wins over "size", and null means that neither was given.
zkClipModel* zkEntity::ClipModelFromBoundsKeys() const {
    zkBounds bounds;
    zkVec3 size;
    if (spawnArgs.FindKey("mins") != nullptr && spawnArgs.FindKey("maxs") != nullptr) {
        spawnArgs.GetVector("mins", nullptr, bounds.min);
        spawnArgs.GetVector("maxs", nullptr, bounds.max);
        if (bounds.min.x > bounds.max.x || bounds.min.y > bounds.max.y || bounds.min.z > bounds.max.z) {
            gameLocal.Error("Invalid bounds '%s'-'%s' on entity '%s'", bounds.min.ToString(2),
                            bounds.max.ToString(2), name.c_str());
        }
    } else if (spawnArgs.GetVector("size", nullptr, size)) {
        if (size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
            gameLocal.Error("Invalid size '%s' on entity '%s'", size.ToString(2), name.c_str());
        }
        // A size is centred in x and y but stands on the origin in z: "32 32 64" gives (-16, -16,
        // 0) to (16, 16, 64).
        bounds = zkBounds(zkVec3(-size.x * 0.5f, -size.y * 0.5f, 0.0f), zkVec3(size.x * 0.5f, size.y * 0.5f, size.z));
    } else {
        return nullptr;
    }
    zkTraceModel trm;
    const int cylinderSides = spawnArgs.GetInt("cylinder", "0");
    const int coneSides = spawnArgs.GetInt("cone", "0");
    if (cylinderSides > 0) {
        // A cylinder is taken before a cone if both keys are set. A count of 1 or 2 becomes 3
        // sides, while 0 or less means the shape is not wanted.
        trm.SetupCylinder(bounds, std::max(cylinderSides, MIN_SHAPE_SIDES), 0);
    } else if (coneSides >= 1) {
        trm.SetupCone(bounds, std::max(coneSides, MIN_SHAPE_SIDES));
    } else {
        trm.SetupBox(bounds);
    }
    return new zkClipModel(trm);
}

// Steps the whole team from its master and returns true only if the step went through unblocked.
// Clip is switched off and state saved before any part moves, so that parts do not collide with
// each other and the step can be undone.
bool zkEntity::RunPhysics() {
    if ((thinkFlags & THINK_PHYSICS) == 0) {
        if (UpdateJointControllers()) {
            BecomeActive(THINK_ANIMATE);
        }
        return false;
    }
    // A bound part is moved by its team master's walk along the chain; stepping it here too would
    // move it twice in a frame.
    if (teamMaster != nullptr && teamMaster != this) {
        return false;
    }
    const int startTime = gameLocal.previousTime;
    const int endTime = gameLocal.time;
    gameLocal.push.ResetRemembered();
    DisableTeamClipAndSave();
    zkEntity* blockedPart = EvaluateTeam(startTime, endTime);
    // Comes before the result is examined, so clip is back on both after a finished step and after
    // a blocked one.
    EnableTeamClip();
    if (blockedPart == nullptr) {
        return FinishTeamStep(startTime, endTime);
    }
    MoveTeamBack(blockedPart, endTime);
    return false;
}

void zkEntity::DisableTeamClipAndSave() {
    for (zkEntity* part = this; part != nullptr; part = part->teamNext) {
        if (part->physics == nullptr) {
            continue;
        }
        // Parts marked solidForTeam keep their clip and can still be hit by the rest of the team.
        // EnableTeamClip tests the same flag so that it restores just what was disabled here.
        if (!part->entityFlags.solidForTeam) {
            part->physics->DisableClip();
        }
        part->physics->SaveState();
    }
}

void zkEntity::EnableTeamClip() {
    for (zkEntity* part = this; part != nullptr; part = part->teamNext) {
        if (part->physics != nullptr && !part->entityFlags.solidForTeam) {
            part->physics->EnableClip();
        }
    }
}

// Returns the first blocked part, or null. The walk ends there, so the parts behind it have not
// been evaluated, which MoveTeamBack relies on.
zkEntity* zkEntity::EvaluateTeam(int startTime, int endTime) {
    for (zkEntity* part = this; part != nullptr; part = part->teamNext) {
        if (part->physics == nullptr) {
            continue;
        }
        const bool moved = part->physics->Evaluate(endTime - startTime, endTime);
        if (part->physics->GetBlockingEntity() != nullptr) {
            return part;
        }
        // Refreshed before the next part is evaluated, because a part bound to this one may read
        // its render transform in GetMasterPosition.
        if (moved || part->entityFlags.forcePhysicsUpdate) {
            part->UpdateFromPhysics(false);
        }
        if (part->UpdateJointControllers()) {
            part->BecomeActive(THINK_ANIMATE);
        }
    }
    return nullptr;
}

bool zkEntity::FinishTeamStep(int startTime, int endTime) {
    for (int i = 0; i < gameLocal.push.GetNumPushedEntities(); i++) {
        gameLocal.push.GetPushedEntity(i)->physics->SetPushed(endTime - startTime);
    }
    if (gameLocal.isClient) {
        return true;
    }
    for (zkEntity* part = this; part != nullptr; part = part->teamNext) {
        if (part->physics == nullptr) {
            continue;
        }
        const int linearEnd = part->physics->GetLinearEndTime();
        // The window leaves out its start and includes its end, so consecutive steps report an end
        // time once. With steps 100 to 116 and 116 to 132, a move ending at 116 is reported by the
        // first only.
        if (startTime < linearEnd && linearEnd <= endTime) {
            part->ProcessEvent(&EV_ReachedPos);
        }
        const int angularEnd = part->physics->GetAngularEndTime();
        if (startTime < angularEnd && angularEnd <= endTime) {
            part->ProcessEvent(&EV_ReachedAng);
        }
    }
    return true;
}

void zkEntity::MoveTeamBack(zkEntity* blockedPart, int endTime) {
    // Stops short of the blocked part; those after it never moved in this step and have nothing to
    // restore.
    for (zkEntity* part = this; part != blockedPart; part = part->teamNext) {
        if (part->physics != nullptr) {
            part->physics->RestoreState();
            part->UpdateFromPhysics(true);
        }
    }
    // Positions go back but time does not: all parts, including the blocked one and those behind
    // it, are brought to the end of the step.
    for (zkEntity* part = this; part != nullptr; part = part->teamNext) {
        if (part->physics != nullptr) {
            part->physics->UpdateTime(endTime);
        }
    }
    // Entities the team had already pushed are put back as well, before the blocked events run, so
    // handlers see the restored positions.
    gameLocal.push.RestoreRemembered();
    if (gameLocal.isClient) {
        return;
    }
    zkEntity* blocker = blockedPart->physics->GetBlockingEntity();
    Signal(SIGNAL_BLOCKED);
    ProcessEvent(&EV_TeamBlocked, blockedPart, blocker);
    blockedPart->ProcessEvent(&EV_PartBlocked, blocker);
}

// A bound actor's model offset ("offsetModel") is a position, not an angle: the master's turn is
// not added to it, or the model would slide sideways as the master turns.
void zkEntity::UpdateFromPhysics(bool /*moveBack*/) { RefreshVisuals(); }

// --- what physics objects and movers ask of an entity ---

bool zkEntity::AllowCollision(const traceResult_t& /*trace*/) { return true; }

bool zkEntity::Collide(const traceResult_t& /*trace*/, const zkVec3& /*velocity*/) { return false; }

bool zkEntity::CheckPortalClip(const zkClipModel* /*mdl*/, int /*contentMask*/) { return false; }

void zkEntity::CollideWithPortalClip(const zkClipModel* /*mdl*/) {}

void zkEntity::BlockedByMover(zkEntity* mover) { blockedBy = mover; }

// --- forwarders ---

void zkEntity::GetImpactInfo(zkEntity* /*ent*/, int id, const zkVec3& point, impactInfo_t* info) {
    physics->GetImpactInfo(id, point, info);
}

void zkEntity::ApplyImpulse(zkEntity* /*ent*/, int id, const zkVec3& point, const zkVec3& impulse) {
    physics->ApplyImpulse(id, point, impulse);
}

void zkEntity::AddForce(zkEntity* /*ent*/, int id, const zkVec3& point, const zkVec3& force) {
    physics->AddForce(id, point, force);
}

void zkEntity::ActivatePhysics(zkEntity* /*activator*/) { physics->Activate(); }

bool zkEntity::IsAtRest() const { return physics->IsAtRest(); }

int zkEntity::GetRestStartTime() const { return physics->GetRestStartTime(); }

void zkEntity::AddContactEntity(zkEntity* ent) { physics->AddContactEntity(ent); }

void zkEntity::RemoveContactEntity(zkEntity* ent) {
    if (physics != nullptr) {
        physics->RemoveContactEntity(ent);
    }
}

// --- movement ---

void zkEntity::SetOrigin(const zkVec3& origin) {
    physics->SetOrigin(origin, -1);
    RefreshVisuals();
}

void zkEntity::SetAxis(const zkMat3& axis) {
    physics->SetAxis(axis, -1);
    RefreshVisuals();
}

void zkEntity::SetAngles(const zkAngles& angles) { SetAxis(angles.ToMat3()); }

// Sets origin and axis together and refreshes once, so the visuals are never updated with a new
// origin and an old axis.
void zkEntity::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* /*destination*/) {
    physics->SetOrigin(origin, -1);
    physics->SetAxis(angles.ToMat3(), -1);
    RefreshVisuals();
}

const zkVec3& zkEntity::GetOrigin(int id) const { return physics->GetOrigin(id); }

const zkMat3& zkEntity::GetAxis(int id) const { return physics->GetAxis(id); }

const zkVec3& zkEntity::GetViewOrigin() { return physics->GetOrigin(0); }

void zkEntity::SetGravity(const zkVec3& gravity) { physics->SetGravity(gravity); }

const zkVec3& zkEntity::GetGravity() const { return physics->GetGravity(); }

void zkEntity::GetAimPosition(zkVec3& out) {
    zkVec3 offset;
    spawnArgs.GetVector("offset_aim", "0 0 0", offset);
    // The offset is given in the entity's own frame and turns with it. For an upright entity at
    // (100, 0, 0), "0 0 40" gives (100, 0, 40).
    out = physics->GetOrigin() + offset * physics->GetAxis();
}

// An entity already on the ground answers with its own origin, without a trace. Otherwise it
// traces up to maxDistance along gravity. When nothing is hit the result is false, but floorPos
// still receives the origin.
bool zkEntity::GetFloorPos(float maxDistance, zkVec3& floorPos) const {
    if (physics->HasGroundContacts()) {
        floorPos = physics->GetOrigin();
        return true;
    }
    traceResult_t result;
    physics->ClipTranslation(result, physics->GetGravityNormal() * maxDistance, nullptr);
    if (result.fraction < 1.0f) {
        floorPos = result.endpos;
        return true;
    }
    floorPos = physics->GetOrigin();
    return false;
}

void zkEntity::ResetGravity() {
    zkVec3 gravity;
    wqUtils::GetLocalGravity(gravity, physics->GetOrigin(), physics->GetBounds(-1), gameLocal.GetGravity());
    const float length = gravity.Length();
    // Zero gravity has no direction, and dividing by its length would produce NaN. The zero vector
    // is kept, so a "gravity" key has no effect there.
    const zkVec3 direction = length != 0.0f ? gravity / length : gravity;
    const char* magnitude = spawnArgs.GetString("gravity", FormatTemp("%.2f", length));
    // The key replaces only the strength, not the direction: local gravity (0, 0, -1000) with
    // "gravity" set to 500 becomes (0, 0, -500). Without the key, the local strength is used,
    // rounded to two decimals by the formatted default.
    physics->SetGravity(direction * static_cast<float>(std::atof(magnitude)));
    physics->Activate();
}

// --- PVS areas ---

int zkEntity::GetNumPVSAreas() {
    // A negative count means the areas have not been worked out yet. Zero is a valid result and
    // does not trigger another update.
    if (numPVSAreas < 0) {
        UpdatePVSAreas();
    }
    return numPVSAreas;
}

const int* zkEntity::GetPVSAreas() {
    if (numPVSAreas < 0) {
        UpdatePVSAreas();
    }
    return pvsAreas;
}

void zkEntity::UpdatePVSAreas() {
    zkBounds bounds;
    // The model bounds are turned and moved into world space; the box around a rotated model can
    // be larger than its own.
    bounds.FromTransformedBounds(renderEntity.bounds, renderEntity.origin, renderEntity.axis);
    if (!UsableForAreas(bounds)) {
        bounds = CubeAround(renderEntity.origin, PVS_ORIGIN_HALF_SIZE);
        if (!UsableForAreas(bounds)) {
            // Even a cube at the origin is unusable, so the origin itself is NaN or out of range.
            // Storing zero areas, not a negative count, keeps later queries from repeating the
            // work.
            StoreAreas(nullptr, 0);
            return;
        }
    }
    int areas[PVS_CANDIDATE_AREAS];
    int count = gameLocal.pvs.GetPVSAreas(bounds, areas, PVS_CANDIDATE_AREAS);
    if (count > MAX_PVS_AREAS) {
        // Too many areas to keep, so a cube of 128 units around the centre of the bounds is tried
        // instead, favouring the areas near the middle.
        count = gameLocal.pvs.GetPVSAreas(CubeAround(CentreOf(bounds), PVS_CENTRE_HALF_SIZE), areas,
                                          PVS_CANDIDATE_AREAS);
        if (gameLocal.isMultiplayer) {
            if (count == 0) {
                count = gameLocal.pvs.GetPVSAreas(CubeAround(renderEntity.origin, PVS_ORIGIN_HALF_SIZE), areas,
                                                  PVS_CANDIDATE_AREAS);
            }
            if (count > MAX_PVS_AREAS) {
                const zkVec3& origin = physics->GetOrigin();
                gameLocal.Warning("Entity '%s' at (%f %f %f) would exceed bordering 4 areas even with a tiny bounds!",
                                  name.c_str(), origin.x, origin.y, origin.z);
            }
        }
    }
    // If the smaller cube still touches too many areas, the surplus is dropped.
    StoreAreas(areas, std::min(count, MAX_PVS_AREAS));
}

void zkEntity::StoreAreas(const int* areas, int count) {
    numPVSAreas = count;
    for (int i = 0; i < MAX_PVS_AREAS; i++) {
        pvsAreas[i] = i < count ? areas[i] : 0;
    }
}

// Stores the areas of a single point, passed as a box of no size, in place of those of the render
// bounds. The result is kept until the count goes negative or the areas are updated again.
void zkEntity::UpdatePVSAreasAt(const zkVec3& point) {
    int areas[MAX_PVS_AREAS];
    const int count = gameLocal.pvs.GetPVSAreas(zkBounds(point, point), areas, MAX_PVS_AREAS);
    StoreAreas(areas, count);
}

// A team counts as visible as soon as one of its parts is. The walk starts at the team master, so
// the answer is the same whichever part is asked.
bool zkEntity::PhysicsTeamInPVS(pvsHandle_t pvsHandle) {
    if (teamMaster == nullptr) {
        // Both getters refresh outdated areas themselves, so it does not matter which argument is
        // evaluated first.
        return gameLocal.pvs.InCurrentPVS(pvsHandle, GetPVSAreas(), GetNumPVSAreas());
    }
    for (zkEntity* part = teamMaster; part != nullptr; part = part->teamNext) {
        if (gameLocal.pvs.InCurrentPVS(pvsHandle, part->GetPVSAreas(), part->GetNumPVSAreas())) {
            return true;
        }
    }
    return false;
}
