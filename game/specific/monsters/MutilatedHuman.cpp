/*
 * Runs a monster that loses body parts when hurt and picks its enemies by its own rules. A hit
 * passes through the general damage code first, then may tear off the part it struck: debris and
 * blood spawn at the joint, and a bit in lostLimbs selects the skin that shows the loss.
 * ReactionTo filters out what can't be a target, then asks the spirit rule, then team and rank;
 * blockers met while moving go through the same test. Script events pass the enemy on to friends
 * and shed what is bound to the monster.
 */
#include "game/specific/monsters/MutilatedHuman.h"

#include <cstring>

#include "framework/DeclManager.h"
#include "game/actors/AFEntity.h"
#include "game/entity/EntityFx.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/scenery/Pod.h"
#include "game/specific/spirit/DeathProxies.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "game/specific/projectiles/Projectile.h"

extern const zkEventDef EV_ImmediateRemove;

ZK_CLASS_DECLARATION(wqMonsterAI, wqMutilatedHuman)
    ZK_EVENT(EV_Mutilated_AlertFriends, wqMutilatedHuman::Event_AlertFriends)
    ZK_EVENT(EV_Mutilated_DropBinds, wqMutilatedHuman::Event_DropBinds)
    ZK_EVENT(EV_Mutilated_DropProjectiles, wqMutilatedHuman::Event_DropProjectiles)
ZK_END_CLASS

namespace {

constexpr float DROP_PROJECTILES_DELAY_SECONDS = 0.1f;
constexpr int STUCK_PROJECTILE_REMOVE_MS = 5000;
constexpr float DEBRIS_SPIN = 60.0f;

// Reactions are bit masks, and 0 means the entity is ignored.
constexpr int ATTACK_ALWAYS = REACTION_DAMAGE | REACTION_ACTIVATE | REACTION_SIGHT;
constexpr int ATTACK_HURT_OR_ACTIVATED = REACTION_DAMAGE | REACTION_ACTIVATE;
// ReactionToPlayerOrProxy leaves the decision to the general rules.
constexpr int DECIDE_LATER = -1;

// The square root is left out because the results are only compared with each other; an offset of
// (3, 4, 0) gives 25.
float DistanceSqr(const zkEntity* a, const zkEntity* b) {
    return (a->GetPhysics()->GetOrigin() - b->GetPhysics()->GetOrigin()).LengthSqr();
}

}  // namespace

void wqMutilatedHuman::Spawn() { lostLimbs = 0; }

void wqMutilatedHuman::Save(zkSaveGame* savefile) const { savefile->WriteInt(lostLimbs); }

// The skin comes back with the render entity's own saved state.
void wqMutilatedHuman::Restore(zkRestoreGame* savefile) { savefile->ReadInt(lostLimbs); }

// The flag can be unbound, so code here tests IsBound before it reads or sets it.
void wqMutilatedHuman::LinkScriptVariables() {
    wqMonsterAI::LinkScriptVariables();
    const scriptBinding_t bindings[] = {{"AI_LIMB_FELL", &AI_LIMB_FELL, nullptr}};
    BindScriptVariables(bindings, 1);
}

// ---- losing limbs ----

void wqMutilatedHuman::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                              const char* damageDefName, float damageScale, int location) {
    if (!entityFlags.takedamage) {
        return;
    }
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    // LoseLimb runs further down, so a limb taken by this very hit does not show in the flag yet.
    if (AI_LIMB_FELL.IsBound() && AI_LIMB_FELL.Get()) {
        PostEventSec(&EV_Mutilated_DropProjectiles, DROP_PROJECTILES_DELAY_SECONDS);
    }
    // A monster that is dead after the hit loses no part here.
    if (AI_DEAD.Get()) {
        return;
    }
    const char* group = GetDamageGroup(location);
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName != nullptr ? damageDefName : "", false);
    // Damage marked "ice" never tears anything off, not even the head.
    if (damageDef != nullptr && damageDef->GetInt("ice", "0") != 0) {
        return;
    }
    const int damage = damageDef != nullptr ? damageDef->GetInt("damage", "0") : 0;
    // Compares the def's own damage, before damageScale. With the default key a head hit of 70
    // takes the head for certain, while one of 69 still needs the roll below.
    const bool headBlownOff = std::strcmp(group, "head") == 0 &&
                              spawnArgs.GetFloat("head_falloff_damage", "70") <= static_cast<float>(damage);
    if (!headBlownOff) {
        const float roll = gameLocal.RandomFraction();
        // The default 0.1 lets about one hit in ten take a part, provided the roll is spread
        // evenly from 0 to 1.
        if (roll >= spawnArgs.GetFloat("chanceLimbsWillFallOff", "0.1")) {
            return;
        }
    }
    LoseLimb(group);
    ShowLostLimbs();
}

// Each arm and the chest can go once, because the bit is set before the debris spawns and stays
// set even if none does. The head has no bit: its entity being hidden is the record, so its loss
// alone leaves lostLimbs and the skin as they were. Other damage groups lose nothing.
void wqMutilatedHuman::LoseLimb(const char* group) {
    if (std::strcmp(group, "left_arm") == 0 && (lostLimbs & LOST_LEFT_ARM) == 0) {
        lostLimbs |= LOST_LEFT_ARM;
        TearOff("def_debris_arm", "bone_arm_left", "debris_arm_velocity", "fx_left_arm_blood");
    } else if (std::strcmp(group, "right_arm") == 0 && (lostLimbs & LOST_RIGHT_ARM) == 0) {
        lostLimbs |= LOST_RIGHT_ARM;
        TearOff("def_debris_arm", "bone_arm_right", "debris_arm_velocity", "fx_right_arm_blood");
    } else if (std::strcmp(group, "chest") == 0 && (lostLimbs & LOST_CHEST) == 0) {
        lostLimbs |= LOST_CHEST;
        TearOff("def_debris_chest", "bone_chest", "debris_chest_velocity", "fx_chest_blood");
    } else if (std::strcmp(group, "head") == 0) {
        zkEntity* headEnt = GetHeadEntity();
        if (headEnt != nullptr && !headEnt->IsHidden()) {
            TearOff("def_debris_head", "bone_head", "debris_head_velocity", "fx_head_blood");
            headEnt->Hide();
        }
    }
}

// The debris flies off from the joint with the key's velocity in the monster's own axes.
void wqMutilatedHuman::TearOff(const char* debrisKey, const char* jointKey, const char* velocityKey,
                               const char* fxKey) {
    const char* debrisDef = spawnArgs.GetString(debrisKey, "");
    // Without a debris definition there is no blood either, and the script flag stays untouched;
    // the same holds when the spawn fails.
    if (debrisDef[0] == '\0') {
        return;
    }
    zkEntity* debris = gameLocal.SpawnObject(debrisDef);
    if (debris == nullptr) {
        return;
    }
    if (AI_LIMB_FELL.IsBound()) {
        AI_LIMB_FELL.Set(true);
    }
    const char* joint = spawnArgs.GetString(jointKey, "");
    // Origin and axis start as the monster's own, so both hold usable values before the joint
    // lookup.
    zkVec3 origin = physicsObj.GetOrigin();
    zkMat3 axis = physicsObj.GetAxis();
    GetJointWorldTransformByName(joint, origin, axis);
    debris->SetOrigin(origin);
    const zkVec3 local = DictVector(spawnArgs, velocityKey, "0 0 0");
    const zkMat3& own = viewAxis;
    // For a monster turned to face +y, a key of "100 0 50" becomes the world velocity (0, 100,
    // 50).
    debris->GetPhysics()->SetLinearVelocity(own[0] * local.x + own[1] * local.y + own[2] * local.z);
    debris->GetPhysics()->SetAngularVelocity(wqUtils::RandomVector() * DEBRIS_SPIN);
    SpawnFxAtJointSimple(spawnArgs.GetString(fxKey, ""), joint, nullptr, nullptr, true);
}

void wqMutilatedHuman::ShowLostLimbs() {
    if (lostLimbs <= 0) {
        return;
    }
    // The whole mask is appended as a decimal number, so every combination of lost parts needs a
    // skin of its own: "hurt" with a mask of 3 looks for "hurt3".
    const char* skinName = FormatTemp("%s%d", spawnArgs.GetString("damage_skin", ""), lostLimbs);
    SetSkin(declManager->FindSkin(skinName, true));
    UpdateVisuals();
}

// ---- whom it attacks ----

int wqMutilatedHuman::ReactionTo(const zkEntity* ent) const {
    // The order of the tests matters: the actor check must pass before the later casts to zkActor,
    // and the spirit rule is settled before "never_target" is read.
    if (ent == nullptr || ent->IsType(wqDeathProxy::Type)) {
        return 0;
    }
    if (ent->health <= 0 || ent->IsHidden() || !ent->IsType(zkActor::Type)) {
        return 0;
    }
    if (ent->IsType(zkPlayer::Type) && static_cast<const zkPlayer*>(ent)->noclip) {
        return 0;
    }
    const int spiritRule = ReactionToPlayerOrProxy(ent);
    if (spiritRule != DECIDE_LATER) {
        return spiritRule;
    }
    if (ent->spawnArgs.GetInt("never_target", "0") != 0) {
        return 0;
    }
    // Once wounded, even by a single point, the monster attacks a player whatever the team, rank
    // or notarget flag.
    if (ent->IsType(zkPlayer::Type) && health < GetMaxHealth()) {
        return ATTACK_ALWAYS;
    }
    return ReactionByTeamAndRank(ent);
}

// A spirit-walking player is first only noticed; its proxy is attacked once the delay has run,
// unless the monster already fights a player no farther away than the proxy.
int wqMutilatedHuman::ReactionToPlayerOrProxy(const zkEntity* ent) const {
    // A playerReactionTime of 0 means no delay is running. Asking about a spirit-walking player
    // starts the delay, so this query changes state although it is const; while the delay runs,
    // the player falls under the general rules.
    if (ent->IsType(wqPlayer::Type) && playerReactionTime == 0 &&
        static_cast<const wqPlayer*>(ent)->IsSpiritWalking()) {
        playerReactionTime = gameLocal.time + SPIRIT_REACTION_DELAY_MS;
        return REACTION_DAMAGE;
    }
    if (!ent->IsType(wqSpiritProxy::Type)) {
        return DECIDE_LATER;
    }
    if (gameLocal.time <= playerReactionTime) {
        return 0;
    }
    // Clearing the time lets the next spirit walk start a new delay.
    playerReactionTime = 0;
    const zkEntity* foe = GetEnemy();
    if (foe != nullptr && foe->IsType(wqPlayer::Type) && DistanceSqr(this, foe) <= DistanceSqr(this, ent)) {
        return DECIDE_LATER;
    }
    return REACTION_SIGHT;
}

// Expects an actor, which ReactionTo has made sure of. Actors of another team that are neither
// players nor AI fall through to the rank test, as do teammates.
int wqMutilatedHuman::ReactionByTeamAndRank(const zkEntity* ent) const {
    const auto* actor = static_cast<const zkActor*>(ent);
    if (actor->GetTeam() != team) {
        const bool isPlayer = ent->IsType(zkPlayer::Type);
        if (ent->entityFlags.notarget) {
            return isPlayer ? REACTION_DAMAGE : ATTACK_HURT_OR_ACTIVATED;
        }
        if (isPlayer) {
            return ATTACK_HURT_OR_ACTIVATED;
        }
        if (ent->IsType(zkAI::Type)) {
            return ATTACK_ALWAYS;
        }
    }
    // A monster of rank 2 reacts to damage from rank 1 but ignores rank 2 and above; a monster of
    // rank 0 skips the comparison.
    if (rank != 0) {
        return actor->GetRank() < rank ? REACTION_DAMAGE : 0;
    }
    return 0;
}

// ---- moving ----

// The stride is the animation's own, whatever the model modifier.
float wqMutilatedHuman::StrideScale() const { return 1.0f; }

bool wqMutilatedHuman::TestAnimMoveMelee() { return TestMeleeBounds(); }

// Reports true for any blocker, including null and those HandleBlocker leaves alone.
bool wqMutilatedHuman::ReactToAnimMoveBlocker(zkEntity* blocker) {
    HandleBlocker(blocker);
    return true;
}

// A foe in the way becomes the enemy; a pod in the way is kicked and hurt; any other loose moveable
// is kicked aside, even while the monster stands still.
void wqMutilatedHuman::HandleBlocker(zkEntity* blocker) {
    if (blocker == nullptr) {
        return;
    }
    if (blocker->IsType(zkActor::Type)) {
        // An actor is never kicked, even when it is no foe.
        if (ReactionTo(blocker) != 0) {
            SetEnemy(static_cast<zkActor*>(blocker));
        }
        return;
    }
    if (!blocker->IsType(zkMoveable::Type) || !blocker->GetPhysics()->IsPushable()) {
        return;
    }
    // Damage may lead to the pod's removal, so the entity is looked up again through its handle
    // before the last kick instead of trusting the old pointer.
    const int handle = gameLocal.HandleOf(blocker);
    if (blocker->IsType(wqPod::Type)) {
        KickObstacles(viewAxis[0], kick_force, blocker);
        blocker->Damage(this, this, vec3Zero, spawnArgs.GetString("kick_damage", ""), 1.0f, -1);
    }
    if (zkEntity* still = gameLocal.EntityForHandle(handle); still != nullptr) {
        KickObstacles(viewAxis[0], kick_force, still);
    }
}

// ---- script events ----

void wqMutilatedHuman::Event_AlertFriends() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr || !foe->IsType(zkActor::Type)) {
        return;
    }
    // Targets are kept as handles, and one whose entity is gone yields null. Friends take over the
    // enemy directly, without asking their own ReactionTo.
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* friendEnt = gameLocal.EntityForHandle(targets[i]);
        if (friendEnt != nullptr && !friendEnt->IsHidden() && friendEnt->IsType(wqMutilatedHuman::Type)) {
            static_cast<wqMutilatedHuman*>(friendEnt)->SetEnemy(static_cast<zkActor*>(foe));
        }
    }
}

// What hangs on the monster falls off: everything bound to it but projectiles, effects and its head.
void wqMutilatedHuman::Event_DropBinds() {
    zkEntity* headEnt = GetHeadEntity();
    // Unbinding changes the team chain, so the walk starts again from teamMaster after each one.
    // It still ends, because an unbound entity no longer matches. Only entities bound directly to
    // this monster qualify.
    for (zkEntity* ent = teamMaster; ent != nullptr;) {
        if (ent->GetBindMaster() == this && !ent->IsType(wqProjectile::Type) && !ent->IsType(zkEntityFx::Type) &&
            ent != headEnt) {
            ent->Unbind();
            ent = teamMaster;
            continue;
        }
        ent = ent->teamNext;
    }
}

// Projectiles stuck anywhere on the monster fall off and go a little later.
void wqMutilatedHuman::Event_DropProjectiles() {
    for (zkEntity* ent = teamMaster; ent != nullptr;) {
        // Looks only for a projectile that is bound, not what it is bound to, so one stuck to
        // another member of the team falls off too.
        if (ent->IsType(wqProjectile::Type) && ent->IsBound()) {
            ent->Unbind();
            // Hidden at once but removed five seconds later; having been unbound first, it is not
            // picked again when the walk restarts.
            ent->Hide();
            ent->PostEventMS(&EV_ImmediateRemove, STUCK_PROJECTILE_REMOVE_MS);
            ent = teamMaster;
            continue;
        }
        ent = ent->teamNext;
    }
}
