#include "game/specific/props/AFEntities.h"

#include "game/entity/EntityScriptEvents.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/props/PropKeys.h"

extern const zkEventDef EV_WqDisableRagdoll;
extern const zkEventDef EV_WqEnableRagdoll;

ZK_CLASS_DECLARATION(zkAFEntity_Generic, wqAFEntity)
    ZK_EVENT(EV_WqEnableRagdoll, wqAFEntity::Event_EnableRagdoll)
    ZK_EVENT(EV_WqDisableRagdoll, wqAFEntity::Event_DisableRagdoll)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkAFEntity_WithAttachedHead, wqAFEntity_WithAttachedHead)
    ZK_EVENT(EV_WqEnableRagdoll, wqAFEntity_WithAttachedHead::Event_EnableRagdoll)
    ZK_EVENT(EV_WqDisableRagdoll, wqAFEntity_WithAttachedHead::Event_DisableRagdoll)
ZK_END_CLASS

namespace {
constexpr int RESET_GRAVITY_DELAY_MS = 100;
}  // namespace

namespace afFigure {

void Spawn(zkAFEntity_Gibbable& figure) {
    figure.entityFlags.takedamage = !PropBool(figure.spawnArgs, "noDamage", "0");
    if (figure.spawnArgs.FindKey("gravity") != nullptr) {
        figure.PostEventMS(&EV_ResetGravity, RESET_GRAVITY_DELAY_MS);
    }
}

void SetFollowMaster(zkAF& af, bool follow) { af.GetPhysics()->carriedByMaster = follow; }

}  // namespace afFigure

void wqAFEntity::Spawn() { afFigure::Spawn(*this); }
void wqAFEntity::Save(zkSaveGame* /*savefile*/) const {}
void wqAFEntity::Restore(zkRestoreGame* /*savefile*/) {}
void wqAFEntity::Event_EnableRagdoll() { afFigure::SetFollowMaster(af, false); }
void wqAFEntity::Event_DisableRagdoll() { afFigure::SetFollowMaster(af, true); }

void wqAFEntity::EnterDormancy() {
    zkAFEntity_Generic::EnterDormancy();
    afFigure::SetFollowMaster(af, true);
}

void wqAFEntity::LeaveDormancy() {
    zkAFEntity_Generic::LeaveDormancy();
    afFigure::SetFollowMaster(af, false);
}

void wqAFEntity::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                        float damageScale, int location) {
    if (!DamageCanGib(inflictor, attacker, dir, damageDefName)) {
        zkAFEntity_Gibbable::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    }
}

void wqAFEntity_WithAttachedHead::Spawn() { afFigure::Spawn(*this); }
void wqAFEntity_WithAttachedHead::Save(zkSaveGame* /*savefile*/) const {}
void wqAFEntity_WithAttachedHead::Restore(zkRestoreGame* /*savefile*/) {}
void wqAFEntity_WithAttachedHead::Event_EnableRagdoll() { afFigure::SetFollowMaster(af, false); }
void wqAFEntity_WithAttachedHead::Event_DisableRagdoll() { afFigure::SetFollowMaster(af, true); }

void wqAFEntity_WithAttachedHead::EnterDormancy() {
    zkAFEntity_WithAttachedHead::EnterDormancy();
    afFigure::SetFollowMaster(af, true);
}

void wqAFEntity_WithAttachedHead::LeaveDormancy() {
    zkAFEntity_WithAttachedHead::LeaveDormancy();
    afFigure::SetFollowMaster(af, false);
}

void wqAFEntity_WithAttachedHead::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                                         const char* damageDefName, float damageScale, int location) {
    if (!DamageCanGib(inflictor, attacker, dir, damageDefName)) {
        zkAFEntity_Gibbable::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    }
}
