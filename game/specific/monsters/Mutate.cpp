/*
 * Lets a monster in combat answer a projectile launch with a sidestep: the launch event checks for
 * an enemy and the combat flag, rolls against a chance scaled by the dynamic difficulty, then
 * picks a side from the shot's direction and switches to the matching script state.
 */
#include "game/specific/monsters/Mutate.h"

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/Physics.h"

extern const zkEventDef EV_Projectile_OnProjectileLaunch;

ZK_CLASS_DECLARATION(wqMonsterAI, wqMutate)
    ZK_EVENT(EV_Projectile_OnProjectileLaunch, wqMutate::Event_OnProjectileLaunch)
ZK_END_CLASS

namespace {

zkVec3 NormalizedOrZero(zkVec3 v) {
    if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) {
        v.Normalize();
    }
    return v;
}

}  // namespace

dodgeSide_t ChooseDodgeSide(const zkVec3& monsterOrigin, const zkVec3& enemyOrigin,
                            const zkVec3& projectileVelocity) {
    // With the enemy at (0, 0, 0), the monster at (100, 0, 0) and a shot of velocity (900, -100,
    // 0), away is (1, 0, 0) and side is (0, 1, 0); the product is about -0.11, which gives RIGHT.
    // A product of exactly zero gives LEFT.
    zkVec3 away = monsterOrigin - enemyOrigin;
    away.z = 0.0f;
    away = NormalizedOrZero(away);
    const zkVec3 side = NormalizedOrZero(zkVec3(-away.y, away.x, 0.0f));
    const zkVec3 shot = NormalizedOrZero(projectileVelocity);
    return shot * side < 0.0f ? dodgeSide_t::RIGHT : dodgeSide_t::LEFT;
}

bool RollDodgeChance(const zkEntity* monster) {
    const float low = monster->spawnArgs.GetFloat("dda_dodge_min", "0.3");
    const float high = monster->spawnArgs.GetFloat("dda_dodge_max", "0.8");
    // At difficulty 0.5 the default keys give 0.3 + 0.5 * 0.5 = 0.55.
    const float chance = low + gameLocal.GetDDAValue() * (high - low);
    if (ai_debugBrain.GetBool()) {
        gameLocal.Printf("%s dodge chance %f\n", monster->GetName(), chance);
    }
    const float roll = gameLocal.RandomFraction();
    return roll <= chance;
}

void wqMutate::LinkScriptVariables() {
    wqMonsterAI::LinkScriptVariables();
    const scriptBinding_t bindings[] = {{"AI_COMBAT", &AI_COMBAT, nullptr}};
    BindScriptVariables(bindings, 1);
}

void wqMutate::Event_OnProjectileLaunch(zkEntity* projectile) {
    zkEntity* foe = GetEnemy();
    // These tests come before the roll, so a launch outside combat draws no random number.
    if (foe == nullptr || projectile == nullptr || !AI_COMBAT.IsBound() || !AI_COMBAT.Get()) {
        return;
    }
    if (!RollDodgeChance(this)) {
        return;
    }
    const dodgeSide_t side = ChooseDodgeSide(physicsObj.GetOrigin(), foe->GetPhysics()->GetOrigin(),
                                             projectile->GetPhysics()->GetLinearVelocity());
    SwitchStateIfPresent(side == dodgeSide_t::RIGHT ? "state_DodgeBackRight" : "state_DodgeBackLeft");
}
