// What being hurt, hurting, dying, hiding and being pushed mean for an AI:
// the script flags its behaviour reacts to, the enemy it takes from an
// attacker, the quiet or loud death, and the figure's push on what it
// touches.

#include <vector>

#include "game/actors/AF.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/ai/AI.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_Body.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr int HEAD_CLEAR_MS = 100;
constexpr float TOUCH_PUSH_SPEED = 100.0f;

// Damage without an inflictor counts as 0, which also overwrites the value left by an earlier hit.
float SpecialDamageOf(const zkEntity* inflictor) {
    return inflictor != nullptr ? static_cast<float>(inflictor->spawnArgs.GetInt("special_damage", "0")) : 0.0f;
}

}  // namespace

// Damage from itself returns before any flag changes. Otherwise AI_DAMAGE is set for every hit,
// while AI_PAIN and the return value carry what zkActor::Pain decided.
bool zkAI::Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    if (attacker == this) {
        return false;
    }
    AI_PAIN.Set(zkActor::Pain(inflictor, attacker, damage, dir, location));
    AI_DAMAGE.Set(true);
    blinkTime = 0;
    AI_SPECIAL_DAMAGE.Set(SpecialDamageOf(inflictor));
    // The attacker becomes the enemy only if it is an actor, is not the enemy already, and
    // ReactionTo includes the REACTION_DAMAGE bit. The type test must come before the cast to
    // zkActor below.
    if (attacker != nullptr && attacker != GetEnemy() && attacker->IsType(zkActor::Type) &&
        (ReactionTo(attacker) & REACTION_DAMAGE) != 0) {
        gameLocal.AlertAI(attacker);
        SetEnemy(static_cast<zkActor*>(attacker));
    }
    return AI_PAIN.Get();
}

void zkAI::DamageFeedback(zkEntity* victim, zkEntity* inflictor, int& damage) {
    if (victim == this && inflictor != nullptr && inflictor->IsType(zkProjectile::Type)) {
        // Its own projectile does half damage, rounded up: 5 becomes 3, and 1 stays 1, so a
        // positive hit never drops to nothing. The change reaches the caller through the
        // reference.
        damage = (damage + 1) / 2;
    } else if (victim != nullptr && victim == GetEnemy()) {
        AI_HIT_ENEMY.Set(true);
    }
}

void zkAI::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)damage;
    (void)dir;
    // False means it was already dead, so the clip, sound and state steps below run once per
    // death.
    if (!BeginDeath(inflictor, attacker, location)) {
        return;
    }
    const bool noRagdoll = DictBool(spawnArgs, "no_ragdoll_on_death", "0");
    // The monster's own clip model is taken out of the world before the ragdoll starts. With
    // "no_ragdoll_on_death" it stays linked with its contents.
    if (!noRagdoll) {
        GetPhysics()->SetContents(0);
        GetPhysics()->UnlinkClip();
    }
    Unbind();
    // The order of the test matters: with "no_ragdoll_on_death" StartRagdoll is not called at all.
    // Without a ragdoll the death is silent here unless "death_sound_always" is set.
    if (noRagdoll || !StartRagdoll()) {
        if (DictBool(spawnArgs, "death_sound_always", "0")) {
            StartSound("snd_death", SOUND_CHANNEL_VOICE, 0, false, nullptr);
        }
    } else {
        StartSound("snd_death", SOUND_CHANNEL_VOICE, 0, false, nullptr);
    }
    FinishDeath();
}

bool zkAI::BeginDeath(zkEntity* inflictor, zkEntity* attacker, int location) {
    // An empty attack also makes PushTouchingEntities shove actors instead of damaging them.
    attack = "";
    if (g_debugDamage.GetBool()) {
        const char* jointName = location >= 0 ? animator.GetJointName(location) : nullptr;
        gameLocal.Printf("Damage: joint: '%s', zone '%s'\n", jointName != nullptr ? jointName : "",
                         GetDamageGroup(location));
    }
    AI_SPECIAL_DAMAGE.Set(SpecialDamageOf(inflictor));
    // A hit on a corpse still reports pain, damage and special damage to the script, but none of
    // the shutdown below is repeated.
    if (AI_DEAD.Get()) {
        AI_PAIN.Set(true);
        AI_DAMAGE.Set(true);
        return false;
    }
    StopSound(SOUND_CHANNEL_VOICE, false);
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr) {
        headEnt->StopSound(SOUND_CHANNEL_VOICE, false);
        headEnt->animator.ClearAllAnims(gameLocal.time, HEAD_CLEAR_MS);
    }
    animate_z = false;
    af_push_moveables = false;
    SetMoveType(MOVEMODE_DEAD);
    physicsObj.SetFly(false);
    physicsObj.SetForceDeltaMove(false);
    StopSound(SOUND_CHANNEL_AMBIENT, false);
    if (attacker != nullptr && attacker->IsType(zkActor::Type)) {
        gameLocal.AlertAI(attacker);
    }
    ActivateTargets(attacker);
    RemoveAttachments();
    DiscardPendingProjectile();
    StopMove(MOVERESULT_DONE);
    ClearEnemy();
    // From here on, further calls take the branch for the dead above, and UpdateChatter stays
    // quiet.
    AI_DEAD.Set(true);
    return true;
}

void zkAI::FinishDeath() {
    if (const zkDictPair* deathModel = spawnArgs.FindKey("model_death"); deathModel != nullptr) {
        StartSound("snd_death", SOUND_CHANNEL_VOICE, 0, false, nullptr);
        // The time of death goes to the material in seconds and negated: 12500 ms becomes -12.5.
        renderEntity.materialParms[4] = -static_cast<float>(gameLocal.time) / 1000.0f;
        SetModel(deathModel->GetValue());
        // The replacement model is left at rest, with no leftover velocity and no reaction to
        // impacts.
        physicsObj.SetLinearVelocity(vec3Zero);
        physicsObj.PutToRest();
        physicsObj.DisableImpact();
    }
    particlesRestart = false;
    SetOptionalState("state_Killed");
    animPrefix = "";
}

void zkAI::Hide() {
    zkActor::Hide();
    entityFlags.takedamage = false;
    GetPhysics()->SetContents(0);
    GetPhysics()->UnlinkClip();
    StopSound(SOUND_CHANNEL_AMBIENT, false);
    // This must follow zkActor::Hide, since SelectChatterSound looks at IsHidden to drop the
    // sound.
    SelectChatterSound();
    AI_ENEMY_IN_FOV.Set(false);
    AI_ENEMY_VISIBLE.Set(false);
    // A body that was never set up has no move to stop.
    if (physicsObj.GetClipModel() != nullptr) {
        StopMove(MOVERESULT_DONE);
    }
}

// Undoes Hide: contents are restored before the clip is linked again, and damage is allowed unless
// "noDamage" is set. AdvanceCinematic calls this on every step, so each step also redraws the
// chatter delay.
void zkAI::Show() {
    zkActor::Show();
    // A "big_monster" is linked with empty contents, while others get CONTENTS_BODY, plus
    // CONTENTS_SOLID when useCombatBBox is set.
    if (DictBool(spawnArgs, "big_monster", "0")) {
        GetPhysics()->SetContents(0);
    } else {
        GetPhysics()->SetContents(useCombatBBox ? CONTENTS_BODY | CONTENTS_SOLID : CONTENTS_BODY);
    }
    GetPhysics()->LinkClip();
    entityFlags.takedamage = !DictBool(spawnArgs, "noDamage", "0");
    SelectChatterSound();
    StartSound("snd_ambient", SOUND_CHANNEL_AMBIENT, 0, false, nullptr);
}

void zkAI::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    // In these two move modes outside impulses are dropped, so pushes do not reach the base class.
    if (move.type == MOVEMODE_STATIC || move.type == MOVEMODE_SLIDE) {
        return;
    }
    zkActor::ApplyImpulse(ent, id, point, impulse);
}

void zkAI::PoseFigureWhereAnimated() {
    // Bodies are posed first and their clip models updated after, so that the touch query in
    // PushTouchingEntities works from the current animation frame.
    af.PoseBodiesFromAnimation(this, gameLocal.time, false);
    af.GetPhysics()->UpdateClipModels();
}

void zkAI::PushTouchingEntities() {
    static zkAFTouch touches[zkAF::MAX_TOUCHES];
    PoseFigureWhereAnimated();
    const int count = af.CollectTouchingEntities(touches);
    // Indexed by entity number, so an entity touched by several bodies is damaged or pushed once
    // per call, using the first touch listed.
    std::vector<bool> handled(MAX_GENTITIES, false);
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touches[i].touchedEnt;
        if (ent == nullptr || ent->IsType(zkProjectile::Type) || handled[ent->entityNumber]) {
            continue;
        }
        handled[ent->entityNumber] = true;
        const zkBounds& bounds = ent->GetPhysics()->GetAbsBounds();
        // Points from the touching body to the centre of the entity's bounds. Bounds from (0,0,0)
        // to (32,32,64) have their centre at (16,16,32).
        zkVec3 dir = (bounds.min + bounds.max) * 0.5f - touches[i].touchedByBody->current->worldOrigin;
        // If the two points coincide there is no direction to normalize, and dir stays zero.
        if (dir != vec3Zero) {
            dir.Normalize();
        }
        // A named attack turns the touch into damage for actors. Everything else has its velocity
        // set, not added to, at 100 units along dir, on the clip model that was touched.
        if (attack.Length() > 0 && ent->IsType(zkActor::Type)) {
            ent->Damage(this, this, dir, attack.c_str(), 1.0f, -1);
        } else {
            ent->GetPhysics()->SetLinearVelocity(dir * TOUCH_PUSH_SPEED, touches[i].touchedClipModel->GetId());
        }
    }
}
