/*
 * Implements the shared ragdoll behaviour once, as a template over two engine figures, and
 * registers the two concrete classes with their script events. Script switches and dormancy both
 * end in the same physics flag, so the latest of them wins.
 */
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

template <class Figure>
void wqRagdollFigure<Figure>::SpawnFigure() {
    // The whole immunity is this flag, set once at spawn.
    this->entityFlags.takedamage = !PropBool(this->spawnArgs, "noDamage", "0");
    if (this->spawnArgs.FindKey("gravity") != nullptr) {
        // Gravity is reset 100 ms after spawning, and only for figures that carry a "gravity" key.
        this->PostEventMS(&EV_ResetGravity, RESET_GRAVITY_DELAY_MS);
    }
}

template <class Figure>
void wqRagdollFigure<Figure>::EnterDormancy() {
    Figure::EnterDormancy();
    SetFollowMaster(true);
}

template <class Figure>
void wqRagdollFigure<Figure>::LeaveDormancy() {
    Figure::LeaveDormancy();
    SetFollowMaster(false);
}

template <class Figure>
void wqRagdollFigure<Figure>::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                                     const char* damageDefName, float damageScale, int location) {
    // A gibbing hit has done its work inside this test. Otherwise the gibbable base is called
    // directly, passing over any Damage of Figure itself.
    if (!this->DamageCanGib(inflictor, attacker, dir, damageDefName)) {
        zkAFEntity_Gibbable::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    }
}

// The template bodies live in this source file, so each figure type used elsewhere needs an
// instantiation here or linking fails.
template class wqRagdollFigure<zkAFEntity_Generic>;
template class wqRagdollFigure<zkAFEntity_WithAttachedHead>;
