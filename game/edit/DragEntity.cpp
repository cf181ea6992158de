/*
 * Lets a player grab the entity in view by holding attack, pull it about, and pin ragdolls to the
 * world. Update runs the cycle: StartDrag traces from the eye and stores the hit entity, joint,
 * body and grab point, ContinueDrag moves a cursor entity along with the view, and StopDrag ends
 * it on release. The cursor carries the drag force and applies it in its own Think while its
 * general flag is set. Dragged entity and selection are separate handles, so the selection
 * outlasts the drag.
 */
#include "game/edit/DragEntity.h"

#include <cstdio>
#include <cstring>

#include "baselib/parse/Lexer.h"
#include "framework/TraceResult.h"
#include "framework/input/UsercmdGen.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/actors/AFEntity.h"
#include "game/anim/Animator.h"
#include "game/specific/player/Player.h"
#include "game/world/WorldSpawn.h"
#include "game/ai/AI.h"
#include "game/physics/Physics_RigidBody.h"
#include "game/physics/actor/Physics_Monster.h"
#include "game/physics/af/Physics_AF.h"

namespace {

constexpr float DRAG_TEXT_SCALE = 0.1f;

// Accepts null, so callers can pass a handle lookup straight in and test only the result.
zkAFEntity_Base* ActiveRagdoll(zkEntity* ent) {
    if (ent == nullptr || !ent->IsType(zkAFEntity_Base::Type)) {
        return nullptr;
    }
    auto* af = static_cast<zkAFEntity_Base*>(ent);
    return af->IsActiveAF() ? af : nullptr;
}

// The key without the prefix at its start and end.
zkStr StripBindPrefix(const char* key) {
    zkStr name = key;
    name.TrimLeadingText(AF_BIND_CONSTRAINT_PREFIX);
    name.TrimTrailingText(AF_BIND_CONSTRAINT_PREFIX);
    return name;
}

// The body a constraint value names: its second token.
zkStr ConstraintBody(const char* value) {
    // From "ballAndSocket pelvis hips", the form BindSelected writes, this gives "pelvis". A value
    // with fewer than two tokens gives an empty string.
    zkLexer lexer(value, static_cast<int>(std::strlen(value)), "bindConstraint", LexFlag_NoErrors);
    zkToken type;
    zkToken bodyToken;
    if (!lexer.ReadToken(&type) || !lexer.ReadToken(&bodyToken)) {
        return zkStr();
    }
    return zkStr(bodyToken.text.c_str());
}

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, zkCursor3D)
ZK_END_CLASS

void zkCursor3D::Think() {
    // StartDrag sets this flag and StopDrag clears it, which is what switches the pull on and off.
    if ((thinkFlags & THINK_GENERAL) != 0) {
        drag.Evaluate(gameLocal.time);
    }
    PresentRenderEntity();
}

void zkCursor3D::PresentRenderEntity() {
    if ((thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    // The flag lasts for one drawing; ContinueDrag raises it again on each update, so the arrows
    // vanish once the drag ends.
    BecomeInactive(THINK_PRESENT);
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3& origin = physics->GetOrigin();
    const zkMat3& axis = physics->GetAxis();
    RenderWorldDebugArrow(gameRenderWorld, DEBUG_YELLOW, origin + (axis[2] - axis[1]) * YELLOW_ARROW_OFFSET, origin,
                          ARROW_SIZE);
    RenderWorldDebugArrow(gameRenderWorld, DEBUG_RED, origin, draggedPosition, ARROW_SIZE);
}

zkDragEntity::~zkDragEntity() {
    // Must precede the deletion, since it looks the cursor up to clear its flag.
    StopDrag();
    selected = 0;
    delete GetCursor();
    cursor = 0;
}

zkCursor3D* zkDragEntity::GetCursor() const {
    // The cast holds because StartDrag, which spawns a zkCursor3D, is where the handle gets its
    // nonzero value.
    return static_cast<zkCursor3D*>(gameLocal.EntityForHandle(cursor));
}

zkEntity* zkDragEntity::GetSelected() const { return gameLocal.EntityForHandle(selected); }

zkEntity* zkDragEntity::GetDragged() const { return gameLocal.EntityForHandle(dragEnt); }

void zkDragEntity::Clear() {
    dragEnt = 0;
    // Joint 0 is a valid joint, so -1 stands for none. The cursor handle is left alone and a
    // cursor already spawned is used again.
    joint = -1;
    body = 0;
    localEntityPoint = vec3Zero;
    localPlayerPoint = vec3Zero;
    bodyName = "";
    selected = 0;
}

void zkDragEntity::StopDrag() {
    // The selection stays, so its box is still drawn and UnbindSelected still has a target after
    // the button is released.
    dragEnt = 0;
    if (zkCursor3D* cursorEnt = GetCursor(); cursorEnt != nullptr) {
        cursorEnt->BecomeInactive(THINK_GENERAL);
    }
}

void zkDragEntity::SetSelected(zkEntity* ent) {
    selected = gameLocal.HandleOf(ent);
    StopDrag();
}

void zkDragEntity::DeleteSelected() {
    // The lookup needs the handle, so it is cleared only after the deletion.
    delete GetSelected();
    selected = 0;
    StopDrag();
}

void zkDragEntity::Update(zkPlayer* player) {
    zkVec3 viewPoint;
    zkMat3 viewAxis;
    player->GetEyeTransform(viewPoint, viewAxis);
    const bool attack = (gameLocal.usercmds[player->entityNumber].buttons & BUTTON_ATTACK) != 0;
    // Four cases: nothing held and no button only draws the selection; a press tries to grab; a
    // held button continues; a release stops and skips the selection box for this update.
    if (GetDragged() == nullptr) {
        if (attack) {
            StartDrag(player, viewPoint, viewAxis);
        }
    } else if (!attack) {
        StopDrag();
        return;
    } else {
        ContinueDrag(viewPoint, viewAxis);
    }
    DrawSelection();
}

void zkDragEntity::StartDrag(zkPlayer* player, const zkVec3& viewPoint, const zkMat3& viewAxis) {
    traceResult_t trace;
    // A point swept through the clip world: the world and every linked shape.
    gameLocal.clip.Translation(trace, viewPoint, viewPoint + viewAxis[0] * MAX_DRAG_TRACE_DISTANCE, nullptr,
                               mat3Identity, DRAG_CONTENTS, player);
    // A fraction of 1 means the sweep reached its end without a hit.
    if (trace.fraction >= 1.0f) {
        return;
    }
    zkEntity* ent = gameLocal.entities[trace.c.entityNum];
    if (ent == nullptr) {
        return;
    }
    int newBody = trace.c.contactId;
    // A hit on a bound entity grabs its master instead, at the joint or body the entity hangs on.
    // Joints are coded as negative ids: bindJoint 4 becomes -5, and the next step turns -5 back
    // into 4, while body 2 yields joint -1.
    if (ent->GetBindMaster() != nullptr) {
        newBody = ent->bindJoint >= 0 ? -1 - ent->bindJoint : ent->bindBody;
        ent = ent->GetBindMaster();
    }
    int newJoint = newBody < 0 ? -1 - newBody : -1;
    zkStr newBodyName;
    if (zkAFEntity_Base* af = ActiveRagdoll(ent); af != nullptr) {
        // Replaces the id by the figure's body index. The joint has to be worked out before this,
        // as the negative code is lost here.
        newBody = af->BodyForClipModelId(newBody);
        newBodyName = af->GetBodyName(newBody);
    } else if (ent->IsType(zkWorldspawn::Type)) {
        return;
    }
    // Members are written only from here on, so a grab refused above leaves the previous selection
    // as it was.
    dragEnt = gameLocal.HandleOf(ent);
    selected = dragEnt;
    joint = newJoint;
    body = newBody;
    bodyName = newBodyName;
    zkCursor3D* cursorEnt = GetCursor();
    if (cursorEnt == nullptr) {
        cursorEnt = static_cast<zkCursor3D*>(gameLocal.SpawnEntityType(zkCursor3D::Type));
        cursor = gameLocal.HandleOf(cursorEnt);
    }
    // The transpose undoes the view rotation. A hit 100 units straight ahead is stored as (100, 0,
    // 0), and ContinueDrag multiplies by the current view axis, so the point stays 100 units ahead
    // when the player turns.
    localPlayerPoint = (trace.c.point - viewPoint) * viewAxis.Transpose();
    zkPhysics* physics = ent->GetPhysics();
    // In the grabbed body's own frame, where the drag force finds the point again.
    localEntityPoint = (trace.c.point - physics->GetOrigin(body)) * physics->GetAxis(body).Transpose();
    cursorEnt->drag.Init(physics, body, localEntityPoint);
    cursorEnt->drag.SetDamping(g_dragDamping.GetFloat());
    cursorEnt->Show();
    // Articulated-figure, rigid-body and monster physics are the ones a drag force can pull.
    if (physics->IsType(zkPhysics_AF::Type) || physics->IsType(zkPhysics_RigidBody::Type) ||
        physics->IsType(zkPhysics_Monster::Type)) {
        // Entities with other physics are still held and selected, with cursor and text shown, but
        // no force is evaluated for them.
        cursorEnt->BecomeActive(THINK_GENERAL);
    }
}

void zkDragEntity::ContinueDrag(const zkVec3& viewPoint, const zkMat3& viewAxis) {
    // Not tested for null here: Update calls this only after GetDragged has returned an entity.
    zkEntity* ent = GetDragged();
    zkCursor3D* cursorEnt = GetCursor();
    if (cursorEnt == nullptr) {
        return;
    }
    cursorEnt->SetOrigin(viewPoint + localPlayerPoint * viewAxis);
    cursorEnt->SetAxis(viewAxis);
    // Reads the cursor's physics origin, so it has to follow SetOrigin.
    cursorEnt->drag.SetDragPosition(cursorEnt->GetPhysics()->GetOrigin());
    cursorEnt->BecomeActive(THINK_PRESENT);
    zkAnimator* animator = ent->GetAnimator();
    const renderEntity_t* renderEntity = ent->GetRenderEntity();
    zkStr text;
    if (joint >= 0 && animator != nullptr && renderEntity != nullptr) {
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        animator->GetJointTransform(joint, gameLocal.time, jointOrigin, jointAxis);
        cursorEnt->draggedPosition = renderEntity->origin + jointOrigin * renderEntity->axis;
        zkStr::FormatTo(text, "%s\n%s\n%s, %s", ent->GetName(), ent->GetClassname(), animator->GetJointName(joint),
                        bodyName.c_str());
    } else {
        // Without a joint to point at, the target equals the cursor's origin and the red arrow has
        // no length.
        cursorEnt->draggedPosition = cursorEnt->GetPhysics()->GetOrigin();
        zkStr::FormatTo(text, "%s\n%s\n%s", ent->GetName(), ent->GetClassname(), bodyName.c_str());
    }
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugText(gameRenderWorld, text.c_str(), cursorEnt->GetPhysics()->GetOrigin(), DRAG_TEXT_SCALE,
                             DEBUG_WHITE, viewAxis);
    }
}

void zkDragEntity::DrawSelection() const {
    const zkEntity* ent = GetSelected();
    if (ent == nullptr || !g_dragShowSelection.GetBool() || gameRenderWorld == nullptr) {
        return;
    }
    const renderEntity_t* renderEntity = const_cast<zkEntity*>(ent)->GetRenderEntity();
    RenderWorldDebugPlacedBounds(gameRenderWorld, DEBUG_YELLOW, renderEntity->bounds, renderEntity->origin,
                                 renderEntity->axis);
}

void zkDragEntity::BindSelected() {
    zkAFEntity_Base* af = ActiveRagdoll(GetDragged());
    if (af == nullptr) {
        return;
    }
    const zkStr bindBody = af->GetBodyName(body);
    // Finds a number above those in use: bind1 and bind3 lead to bind4, no keys to bind1. A key is
    // counted before it may be deleted, so replacing bind2 as the highest gives bind3.
    int largest = 1;
    const zkDictPair* pair = af->spawnArgs.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX);
    while (pair != nullptr) {
        const zkStr name = StripBindPrefix(pair->GetKey());
        int number = 0;
        if (std::sscanf(name.c_str(), "bind%d", &number) == 1 && number >= largest) {
            largest = number + 1;
        }
        if (zkStr::CompareNoCase(ConstraintBody(pair->GetValue()).c_str(), bindBody.c_str()) == 0) {
            af->spawnArgs.Delete(pair->GetKey());
            // The deleted pair can't serve as the place to go on from, so the search restarts at
            // the front. It still ends, as each restart has one key fewer, and keys seen twice
            // don't change the number.
            pair = af->spawnArgs.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX);
            continue;
        }
        pair = af->spawnArgs.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX, pair);
    }
    const zkAnimator* animator = af->GetAnimator();
    const char* jointName = animator != nullptr && joint >= 0 ? animator->GetJointName(joint) : "";
    af->spawnArgs.Set(FormatTemp("%sbind%d", AF_BIND_CONSTRAINT_PREFIX, largest),
                      FormatTemp("ballAndSocket %s %s", bindBody.c_str(), jointName));
    af->spawnArgs.Set("bind", "worldspawn");
    af->Bind(gameLocal.worldEntity, true);
}

void zkDragEntity::UnbindSelected() {
    zkAFEntity_Base* af = ActiveRagdoll(GetSelected());
    if (af == nullptr) {
        return;
    }
    af->Unbind();
    // Searches from the front each time because the pair just found is deleted; the loop ends when
    // no key with the prefix remains.
    for (const zkDictPair* pair = af->spawnArgs.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX); pair != nullptr;
         pair = af->spawnArgs.MatchPrefix(AF_BIND_CONSTRAINT_PREFIX)) {
        af->spawnArgs.Delete(pair->GetKey());
    }
    af->spawnArgs.Delete("bind");
    af->spawnArgs.Delete("bindToJoint");
    af->spawnArgs.Delete("bindToBody");
}
