/*
 * Spawns ragdoll entities from an articulated figure, one plain and one with a separate head
 * entity bound to a joint. Both end their spawn in SettleFigure, which hands movement to the
 * figure's physics; with nodrop set the body lies still until EV_Activate reaches
 * Event_ActivateFigure. The head is held as an entity handle that GetHead resolves before use, and
 * showing, hiding, overlays, combat model links and gibbing are passed on to it when it exists.
 */
#include "framework/DeclManager.h"
#include "game/actors/AFEntity.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/standins/PushedEntities.h"

namespace {

// Shared spawn tail of the ragdolls: the figure becomes the physics, at rest unless it may drop.
void SettleFigure(zkAFEntity_Base* ent, zkAF& af) {
    ent->SetCombatModel();
    ent->SetPhysics(af.GetPhysics());
    af.GetPhysics()->PutToRest();
    // PutToRest has already run, so this decides the final state: nodrop "1" leaves the figure at
    // rest, while the default "0" wakes it to fall.
    if (!DictBool(ent->spawnArgs, "nodrop", "0")) {
        af.GetPhysics()->Activate();
    }
    ent->entityFlags.takedamage = true;
}

}  // namespace

ZK_CLASS_DECLARATION(zkAFEntity_Gibbable, zkAFEntity_Generic)
    ZK_EVENT(EV_Activate, zkAFEntity_Gibbable::Event_ActivateFigure)
ZK_END_CLASS

void zkAFEntity_Generic::Spawn() {
    if (!LoadAF()) {
        gameLocal.Error("Couldn't load af file on entity '%s'", GetName());
    }
    SettleFigure(this, af);
}

void zkAFEntity_Generic::Think() {
    zkAFEntity_Base::Think();
    // Runs after the base Think, so the physics flag is set again even if that call cleared it.
    if (keepRunningPhysics) {
        BecomeActive(THINK_PHYSICS);
    }
}

void zkAFEntity_Generic::Save(zkSaveGame* savefile) const { savefile->WriteBool(keepRunningPhysics); }

void zkAFEntity_Generic::Restore(zkRestoreGame* savefile) { savefile->ReadBool(keepRunningPhysics); }

// ---- with a head ----

ZK_CLASS_DECLARATION(zkAFEntity_Gibbable, zkAFEntity_WithAttachedHead)
    ZK_EVENT(EV_Gib, zkAFEntity_Gibbable::Event_Gib)
    ZK_EVENT(EV_Activate, zkAFEntity_Gibbable::Event_ActivateFigure)
ZK_END_CLASS

zkAFEntity_WithAttachedHead::~zkAFEntity_WithAttachedHead() {
    // The head is a separate entity that would outlast this one. ClearBody cuts its tie to the
    // body first, because the removal is only posted and the head exists until that event runs.
    if (zkAFAttachment* headEnt = GetHead(); headEnt != nullptr) {
        headEnt->ClearBody();
        headEnt->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

// Returns null when no head was made (multiplayer, or no model_head), when the head entity has
// gone, or when the handle leads to something other than an attachment.
zkAFAttachment* zkAFEntity_WithAttachedHead::GetHead() const {
    zkEntity* ent = gameLocal.EntityForHandle(head);
    return ent != nullptr && ent->IsType(zkAFAttachment::Type) ? static_cast<zkAFAttachment*>(ent) : nullptr;
}

void zkAFEntity_WithAttachedHead::Spawn() {
    SetupHead();
    LoadAF();
    SettleFigure(this, af);
    zkAFAttachment* headEnt = GetHead();
    if (headEnt != nullptr) {
        zkAnimator* headAnimator = headEnt->GetAnimator();
        const int deadAnim = headAnimator->GetAnim("dead");
        // GetAnim gives 0 when the head has no "dead" animation; its pose is then left alone.
        if (deadAnim != 0) {
            headAnimator->SetFrame(ANIMCHANNEL_ALL, deadAnim, 0, gameLocal.time, 0);
        }
    }
}

void zkAFEntity_WithAttachedHead::SetupHead() {
    if (gameLocal.isMultiplayer) {
        return;
    }
    const char* headModel = spawnArgs.GetString("model_head", "");
    if (headModel[0] == '\0') {
        return;
    }
    const char* jointName = spawnArgs.GetString("head_joint", "");
    const int joint = animator.GetJointHandle(jointName);
    if (joint == -1) {
        gameLocal.Error("Joint '%s' not found for 'head_joint' on '%s'", jointName, GetName());
    }
    auto* headEnt = static_cast<zkAFAttachment*>(gameLocal.SpawnEntityType(zkAFAttachment::Type));
    headEnt->SetName(FormatTemp("%s_head", GetName()));
    headEnt->SetBody(this, headModel, joint);
    headEnt->SetCombatModel();
    head = gameLocal.HandleOf(headEnt);

    // The scale applies to the joint offset, not to the body's origin. With body origin (100, 0,
    // 0), an unrotated axis, joint offset (0, 0, 60) and scale 0.5 the head is placed at (100, 0,
    // 30).
    const float scale = headEnt->TakeBodyScale(spawnArgs);
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    animator.GetJointTransform(joint, gameLocal.time, jointOrigin, jointAxis);
    const zkVec3 origin = renderEntity.origin + (jointOrigin * renderEntity.axis) * scale;
    headEnt->SetOrigin(origin);
    headEnt->SetAxis(renderEntity.axis);
    headEnt->BindToJointNumber(this, joint, true);
    headEnt->SetSkin(GetSkin());
}

void zkAFEntity_WithAttachedHead::Think() { zkAFEntity_Base::Think(); }

void zkAFEntity_WithAttachedHead::Hide() {
    zkEntity::Hide();
    if (zkAFAttachment* headEnt = GetHead(); headEnt != nullptr) {
        headEnt->Hide();
    }
    // This override also unlinks the head's combat model, so the head needs no separate call.
    UnlinkCombatModel();
}

void zkAFEntity_WithAttachedHead::Show() {
    zkEntity::Show();
    if (zkAFAttachment* headEnt = GetHead(); headEnt != nullptr) {
        headEnt->Show();
    }
    LinkCombatModel();
}

void zkAFEntity_WithAttachedHead::ProjectOverlay(const zkVec3& origin, const zkVec3& dir, float size,
                                                 const char* material) {
    zkEntity::ProjectOverlay(origin, dir, size, material);
    if (zkAFAttachment* headEnt = GetHead(); headEnt != nullptr) {
        headEnt->ProjectOverlay(origin, dir, size, material);
    }
}

void zkAFEntity_WithAttachedHead::LinkCombatModel() {
    zkAFEntity_Base::LinkCombatModel();
    if (zkAFAttachment* headEnt = GetHead(); headEnt != nullptr) {
        headEnt->LinkCombatModel();
    }
}

void zkAFEntity_WithAttachedHead::UnlinkCombatModel() {
    zkAFEntity_Base::UnlinkCombatModel();
    if (zkAFAttachment* headEnt = GetHead(); headEnt != nullptr) {
        headEnt->UnlinkCombatModel();
    }
}

void zkAFEntity_WithAttachedHead::Gib(const zkVec3& dir, const char* damageDefName) {
    zkAFEntity_Gibbable::Gib(dir, damageDefName);
    // The base Gib returns early for a body already gibbed; the head is hidden in either case.
    if (zkAFAttachment* headEnt = GetHead(); headEnt != nullptr) {
        headEnt->Hide();
    }
}

// Only the handle is stored; GetHead resolves it again after a load.
void zkAFEntity_WithAttachedHead::Save(zkSaveGame* savefile) const { savefile->WriteInt(head); }

void zkAFEntity_WithAttachedHead::Restore(zkRestoreGame* savefile) { savefile->ReadInt(head); }
