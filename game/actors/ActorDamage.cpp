// How an actor is hurt: damage zones over its joints with their own
// multipliers, immunities, death by removal, gibbing or a push on the
// ragdoll, pain reactions with a debounce and a pain animation chosen by
// zone, and the ragdoll it turns into with a slow-motion start, friction
// ramps and a test that frees it from walls or gives it up as non-solid.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "baselib/math/Math.h"
#include "game/actors/Actor.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/MoveableItem.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/zones/GravityZones.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// The ragdoll starts this far above where the actor stood, against gravity.
constexpr float RAGDOLL_LIFT = 5.0f;
constexpr int FIRST_SOLID_TEST_DELAY_MS = 100;
constexpr int SOLID_TEST_INTERVAL_MS = 16;
// From this try on the ragdoll gives up and goes non-solid.
constexpr int SOLID_TEST_GIVE_UP = 61;
// Stuck under high force for more tries than this: give up at once.
constexpr int HIGH_FORCE_TRIES = 10;

// Pain sounds by remaining health: above the first bound small, and so on.
constexpr int PAIN_SMALL_ABOVE = 75;
constexpr int PAIN_MEDIUM_ABOVE = 50;
constexpr int PAIN_LARGE_ABOVE = 25;

const char* const DAMAGE_ZONE_PREFIX = "damage_zone ";
const char* const DAMAGE_SCALE_PREFIX = "damage_scale ";

// Health never goes below this, however hard the hit.
constexpr int MIN_ACTOR_HEALTH = -999;

// The key without the prefix at its start and its end.
zkStr KeyWithoutPrefix(const char* key, const char* prefix) {
    zkStr rest = key;
    rest.TrimLeadingText(prefix);
    rest.TrimTrailingText(prefix);
    return rest;
}

// True when a key of the prefix names the damage def before a key with an empty value ends the list.
bool NamedBeforeEmpty(const zkDict& args, const char* prefix, const char* damageDefName) {
    for (const zkDictPair* kv = args.MatchPrefix(prefix); kv != nullptr; kv = args.MatchPrefix(prefix, kv)) {
        if (kv->GetValue()[0] == '\0') {
            return false;
        }
        if (zkStr::CompareNoCase(kv->GetValue(), damageDefName) == 0) {
            return true;
        }
    }
    return false;
}

bool DamageIgnored(const zkDict& args, const char* damageDefName) {
    if (NamedBeforeEmpty(args, "immunity", damageDefName)) {
        return true;
    }
    return args.MatchPrefix("onlyDamagedBy") != nullptr && !NamedBeforeEmpty(args, "onlyDamagedBy", damageDefName);
}

}  // namespace

const zkEventDef EV_AFTestSolid("<afTestSolid>");

// ---- damage zones ----

void zkActor::SetupDamageGroups() {
    const int numJoints = animator.NumJoints();
    damageGroups.Clear();
    for (int i = 0; i < numJoints; i++) {
        damageGroups.Append("");
    }
    zkList<int> jointList;
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(DAMAGE_ZONE_PREFIX); kv != nullptr;
         kv = spawnArgs.MatchPrefix(DAMAGE_ZONE_PREFIX, kv)) {
        const zkStr zone = KeyWithoutPrefix(kv->GetKey(), DAMAGE_ZONE_PREFIX);
        jointList.Clear();
        animator.GetJointList(kv->GetValue(), jointList);
        for (int i = 0; i < jointList.Num(); i++) {
            if (jointList[i] >= 0 && jointList[i] < numJoints) {
                damageGroups[jointList[i]] = zone;
            }
        }
    }
    damageScale.Clear();
    for (int i = 0; i < numJoints; i++) {
        damageScale.Append(1.0f);
    }
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(DAMAGE_SCALE_PREFIX); kv != nullptr;
         kv = spawnArgs.MatchPrefix(DAMAGE_SCALE_PREFIX, kv)) {
        const float scale = static_cast<float>(std::atof(kv->GetValue()));
        const zkStr zone = KeyWithoutPrefix(kv->GetKey(), DAMAGE_SCALE_PREFIX);
        for (int i = 0; i < numJoints; i++) {
            if (damageGroups[i] == zone) {
                damageScale[i] = scale;
            }
        }
    }
}

int zkActor::GetDamageForLocation(int damage, int location) const {
    if (location < 0 || location >= damageScale.Num()) {
        return damage;
    }
    return TruncateToInt(std::ceil(static_cast<float>(damage) * damageScale[location]));
}

const char* zkActor::GetDamageGroup(int location) const {
    if (location < 0 || location >= damageGroups.Num()) {
        return "";
    }
    return damageGroups[location].c_str();
}

// ---- damage ----

void zkActor::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                     float damageScaleArg, int location) {
    // Noted as every entity notes its last hit, whatever happens to it below.
    lastDamageDef = damageDefName;
    lastDamageScale = damageScaleArg;
    lastDamageDir = dir;
    lastDamageAttacker = attacker;
    if (!entityFlags.takedamage) {
        return;
    }
    if (DamageCanGib(inflictor, attacker, dir, damageDefName)) {
        return;
    }
    lastDamageTime = gameLocal.time;
    if (DamageIgnored(spawnArgs, damageDefName)) {
        return;
    }
    zkEntity* world = gameLocal.entities[WORLD_ENTITY_NUMBER];
    inflictor = inflictor != nullptr ? inflictor : world;
    attacker = attacker != nullptr ? attacker : world;

    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        gameLocal.Error("Unknown damageDef '%s'", damageDefName);
    }
    // The scales come from scripts and spawn keys: a huge one holds the hit at the int range's end.
    const float multiplier = spawnArgs.GetFloat(damageDefName, "1");
    int damage = TruncateToInt(static_cast<float>(damageDef->GetInt("damage", "0")) * damageScaleArg * multiplier);
    if (!DictBool(*damageDef, "noscaling", "0")) {
        damage = GetDamageForLocation(damage, location);
    }
    if (attacker != nullptr) {
        attacker->DamageFeedback(this, inflictor, damage);
    }
    if (damage > 0) {
        TakeHealthDamage(*damageDef, inflictor, attacker, damage, dir, damageDefName, location);
        return;
    }
    if (af.IsLoaded()) {
        // A hit that does no harm must not pile impacts up on the figure.
        af.RestPhysics();
        BecomeActive(THINK_PHYSICS);
    }
}

void zkActor::TakeHealthDamage(const zkDict& damageDef, zkEntity* inflictor, zkEntity* attacker, int damage,
                               const zkVec3& dir, const char* damageDefName, int location) {
    // Taken wide: the biggest hit on a body already below zero must not wrap its health round.
    health = ClampToInt(static_cast<int64_t>(health) - damage);
    if (health > 0) {
        Pain(inflictor, attacker, damage, dir, location);
        return;
    }
    if (health < MIN_ACTOR_HEALTH) {
        health = MIN_ACTOR_HEALTH;
    }
    Killed(inflictor, attacker, damage, dir, location);
    if (DictBool(damageDef, "remove", "0")) {
        RemoveAfterDeath();
        return;
    }
    if (gibHealth != 0 && health < gibHealth && DictBool(damageDef, "gib", "0")) {
        Gib(dir, damageDefName);
        return;
    }
    if (af.IsActive() && pushEndTime == 0) {
        // The definition's time is any int: held to the longest period a game time may be given.
        pushEndTime =
            gameLocal.time + std::clamp(damageDef.GetInt("basePushTime", "0"), -MAX_PERIOD_MS, MAX_PERIOD_MS);
        zkVec3 push = dir;
        push.Normalize();
        pushVector = push * damageDef.GetFloat("basePush", "0");
        pushLocation = location;
    }
}

void zkActor::RemoveAfterDeath() {
    zkPhysics* body = GetPhysics();
    body->SetContents(0, -1);
    body->SetClipMask(0, -1);
    body->PutToRest();
    Hide();
    PostEventMS(&EV_ImmediateRemove, 0);
}

void zkActor::ApplyDeathPush() {
    if (gameLocal.time >= pushEndTime) {
        return;
    }
    const zkBounds& bounds = GetPhysics()->GetAbsBounds();
    GetPhysics()->ApplyImpulse(0, (bounds.min + bounds.max) * 0.5f, pushVector);
}

// ---- pain ----

bool zkActor::Pain(zkEntity* /*inflictor*/, zkEntity* /*attacker*/, int damage, const zkVec3& /*dir*/,
                   int location) {
    if (af.IsLoaded()) {
        af.RestPhysics();
        BecomeActive(THINK_PHYSICS);
    }
    if (gameLocal.time < painDebounceTime) {
        return false;
    }
    painDebounceTime = gameLocal.time + painDelay;
    PlayPainSound();
    if (!allowPain || gameLocal.time < painTime || (painThreshold != 0 && damage < painThreshold)) {
        return false;
    }
    const char* zone = GetDamageGroup(location);
    painAnim = ChoosePainAnim(zone);
    if (g_debugDamage.GetBool()) {
        gameLocal.Printf("Damage: joint: '%s', zone '%s', anim '%s'\n", animator.GetJointName(location), zone,
                         painAnim.c_str());
    }
    return true;
}

zkStr zkActor::ChoosePainAnim(const char* zone) const {
    const bool zoned = zone[0] != '\0' && zkStr::Compare(zone, "legs") != 0;
    const bool prefixed = animPrefix.Length() > 0;
    zkList<zkStr> candidates;
    if (prefixed && zoned) {
        candidates.Append(FormatTemp("%s_pain_%s", animPrefix.c_str(), zone));
    }
    if (zoned) {
        candidates.Append(FormatTemp("pain_%s", zone));
    }
    if (prefixed) {
        candidates.Append(FormatTemp("%s_pain", animPrefix.c_str()));
    }
    for (int i = 0; i < candidates.Num(); i++) {
        if (animator.HasAnim(candidates[i].c_str())) {
            return candidates[i];
        }
    }
    return "pain";
}

void zkActor::PlayPainSound() {
    const char* key = "snd_pain_huge";
    if (health > PAIN_SMALL_ABOVE) {
        key = "snd_pain_small";
    } else if (health > PAIN_MEDIUM_ABOVE) {
        key = "snd_pain_medium";
    } else if (health > PAIN_LARGE_ABOVE) {
        key = "snd_pain_large";
    }
    StartSound(key, SOUND_CHANNEL_VOICE, 0, false, nullptr);
}

// ---- the ragdoll ----

bool zkActor::LoadAF() {
    const char* fileName = spawnArgs.GetString("ragdoll", "");
    if (fileName[0] == '\0') {
        return false;
    }
    af.SetAnimator(GetAnimator());
    return af.Load(this, fileName);
}

bool zkActor::StartRagdoll() {
    if (!af.IsLoaded()) {
        return false;
    }
    if (af.IsActive()) {
        return true;
    }
    zkPhysics* body = GetPhysics();
    body->SetOrigin(body->GetOrigin() - body->GetGravityNormal() * RAGDOLL_LIFT, -1);
    UpdateModelTransform();
    body->DisableClip();
    af.StartFromAnimation(spawnArgs.GetInt("velocityTime", "0"));
    if (!gameLocal.isMultiplayer) {
        PostEventMS(&EV_AFTestSolid, FIRST_SOLID_TEST_DELAY_MS);
    }
    SetRagdollRamps();
    zkMoveableItem::DropItemsFromEntity(this, "death", nullptr);
    DropAFs(this, "death", nullptr);
    if (!g_nogore.GetBool()) {
        // The corpse can still be gibbed.
        entityFlags.takedamage = true;
    }
    RemoveAttachments();
    RunPhysics();
    return true;
}

void zkActor::SetRagdollRamps() {
    const float now = static_cast<float>(gameLocal.time) * MS_TO_SECONDS;
    zkPhysics_AF* physics = af.GetPhysics();
    physics->SetTimeScaleRamp(now + spawnArgs.GetFloat("ragdoll_slomoStart", "-1.6"),
                              now + spawnArgs.GetFloat("ragdoll_slomoEnd", "0.8"));
    physics->SetJointFrictionDent(spawnArgs.GetFloat("ragdoll_jointFrictionDent", "0.1"),
                                  now + spawnArgs.GetFloat("ragdoll_jointFrictionStart", "0.2"),
                                  now + spawnArgs.GetFloat("ragdoll_jointFrictionEnd", "1.2"));
    physics->SetContactFrictionDent(spawnArgs.GetFloat("ragdoll_contactFrictionDent", "0.1"),
                                    now + spawnArgs.GetFloat("ragdoll_contactFrictionStart", "1.0"),
                                    now + spawnArgs.GetFloat("ragdoll_contactFrictionEnd", "2.0"));
}

void zkActor::StopRagdoll() {
    if (af.IsActive()) {
        af.Stop();
    }
}

void zkActor::Event_AFTestSolid() {
    solidTestCount++;
    if (solidTestCount >= SOLID_TEST_GIVE_UP) {
        GiveUpStuckRagdoll();
        return;
    }
    bool highForce = false;
    if (af.TestStuckBodies(highForce)) {
        if (highForce && solidTestCount > HIGH_FORCE_TRIES) {
            gameLocal.DWarning("%s going nonsolid because of high force after 10 frames.\n", GetName());
            solidTestCount = SOLID_TEST_GIVE_UP;
        }
        PostEventMS(&EV_AFTestSolid, SOLID_TEST_INTERVAL_MS);
        return;
    }
    if (solidTestCount > 1) {
        gameLocal.DPrintf("Cleared solid after %d tries.\n", solidTestCount);
    }
}

void zkActor::GiveUpStuckRagdoll() {
    gameLocal.DWarning("%s STILL STUCK, going nonsolid.\n", GetName());
    entityFlags.takedamage = false;
    zkPhysics_AF* physics = af.GetPhysics();
    physics->UnlinkClip();
    physics->IgnoreImpacts();
    physics->SetContents(0, -1);
    physics->SetClipMask(0, -1);
    physics->PutToRest();
    BecomeInactive(THINK_PHYSICS);
    const zkVec3 origin = GetPhysics()->GetOrigin();
    SetPhysics(nullptr);
    GetPhysics()->SetOrigin(origin);
    if (!DictBool(spawnArgs, "no_gib_in_solid", "0")) {
        PostEventMS(&EV_Dispose, 0);
    }
}

// ---- gibbing ----

void zkActor::Gib(const zkVec3& dir, const char* damageDefName) {
    if (gameLocal.isMultiplayer || gibbed) {
        return;
    }
    zkAFEntity_Gibbable::Gib(dir, damageDefName);
    zkAFAttachment* headEnt = GetHeadEntity();
    if (headEnt != nullptr) {
        headEnt->Hide();
    }
    StopSound(SOUND_CHANNEL_VOICE, false);
}

void zkActor::SpawnGibs(const zkVec3& dir, const char* damageDefName) {
    zkAFEntity_Gibbable::SpawnGibs(dir, damageDefName);
    RemoveAttachments();
}

void zkActor::RemoveAttachments() {
    for (int i = 0; i < attachments.Num(); i++) {
        zkEntity* ent = gameLocal.EntityForHandle(attachments[i].ent);
        if (ent != nullptr && DictBool(ent->spawnArgs, "remove", "0")) {
            ent->PostEventMS(&EV_ImmediateRemove, 0);
        }
    }
}

// ---- clip models ----

void zkActor::SetCombatModel() {
    if (useCombatBBox) {
        return;
    }
    zkAFEntity_Base::SetCombatModel();
    zkAFAttachment* headEnt = GetHeadEntity();
    if (headEnt != nullptr) {
        // Hits on the head count as hits on the actor.
        headEnt->SetCombatModel();
    }
}

void zkActor::LinkCombatModel() {
    if (IsHidden() || useCombatBBox) {
        return;
    }
    zkAFEntity_Base::LinkCombatModel();
    zkAFAttachment* headEnt = GetHeadEntity();
    if (headEnt != nullptr) {
        headEnt->LinkCombatModel();
    }
}

void zkActor::UnlinkCombatModel() {
    zkAFEntity_Base::UnlinkCombatModel();
    zkAFAttachment* headEnt = GetHeadEntity();
    if (headEnt != nullptr) {
        headEnt->UnlinkCombatModel();
    }
}

void zkActor::CreateBodyClipModel() {
    if (GetPhysics() == &defaultPhysics) {
        // This physics' own clip model was the body, and a vehicle seat's
        // box has replaced it: the spawn keys that made the body make it again.
        InitDefaultPhysics(defaultPhysics.GetOrigin(), defaultPhysics.GetAxis());
        return;
    }
    zkTraceModel trm;
    trm.SetupBox(defaultPhysics.GetBounds());
    GetPhysics()->SetClipModel(new zkClipModel(trm), 1.0f, 0, true);
}

bool zkActor::TestBodyBounds() {
    const zkBounds& local = GetPhysics()->GetBounds();
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkBounds bounds(local.min + origin, local.max + origin);
    std::vector<zkEntity*> touching(zkClip::MAX_GATHERED, nullptr);
    const int count =
        gameLocal.clip.EntitiesTouchingBounds(bounds, CONTENTS_TRIGGER, touching.data(), zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        if (touching[i] == nullptr || !touching[i]->IsType(wqGravityZoneBase::Type)) {
            continue;
        }
        const auto* zone = static_cast<const wqGravityZoneBase*>(touching[i]);
        if (zone->IsEnabled() && zone->IsTriggered()) {
            return true;
        }
    }
    return false;
}
