// The game projectile's contacts: every contact is turned into the matter
// events of what was hit, the allow event first and then the collision
// event; the default handlers damage, push and remove the projectile after
// its impact sound, and explosions add light, effects, debris and splash
// damage. The server tells the clients of each contact with event 7.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Random.h"
#include "baselib/message/BitMsg.h"
#include "framework/DeclManager.h"
#include "game/actors/AFEntity.h"
#include "game/actors/Actor.h"
#include "game/props/Debris.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/entity/MatterTypes.h"
#include "game/gamesys/Utils.h"
#include "game/script/Program.h"
#include "game/script/Thread.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "game/net/NetworkState.h"
#include "renderer/material/Material.h"
#include "game/specific/entity/SpawnKeys.h"
#include "game/specific/vehicles/Vehicle.h"

namespace {
// Collision events carry the trace and the incoming velocity ("tv") and return an integer. A
// handler bound to one must have that signature, because the arguments are passed on by this
// format.
const zkEventDef EV_CollisionFlesh("<collision_flesh>", "tv", 'd');
const zkEventDef EV_CollisionMetal("<collision_metal>", "tv", 'd');
const zkEventDef EV_CollisionAltMetal("<collision_altmetal>", "tv", 'd');
const zkEventDef EV_CollisionWood("<collision_wood>", "tv", 'd');
const zkEventDef EV_CollisionStone("<collision_stone>", "tv", 'd');
const zkEventDef EV_CollisionGlass("<collision_glass>", "tv", 'd');
const zkEventDef EV_CollisionLiquid("<collision_liquid>", "tv", 'd');
const zkEventDef EV_CollisionSpirit("<collision_spirit>", "tv", 'd');
const zkEventDef EV_CollisionCardboard("<collision_cardboard>", "tv", 'd');
const zkEventDef EV_CollisionTile("<collision_tile>", "tv", 'd');
const zkEventDef EV_CollisionForceField("<collision_forcefield>", "tv", 'd');
const zkEventDef EV_CollisionPipe("<collision_pipe>", "tv", 'd');
const zkEventDef EV_CollisionWallWalk("<collision_wallwalk>", "tv", 'd');
const zkEventDef EV_CollisionChaff("<collision_chaff>", "tv", 'd');
// Allow events get the trace alone: they answer whether the contact counts, before anything is
// done about it.
const zkEventDef EV_AllowCollisionFlesh("<collision_allow_flesh>", "t", 'd');
const zkEventDef EV_AllowCollisionMetal("<collision_allow_metal>", "t", 'd');
const zkEventDef EV_AllowCollisionAltMetal("<collision_allow_altmetal>", "t", 'd');
const zkEventDef EV_AllowCollisionWood("<collision_allow_wood>", "t", 'd');
const zkEventDef EV_AllowCollisionStone("<collision_allow_stone>", "t", 'd');
const zkEventDef EV_AllowCollisionGlass("<collision_allow_glass>", "t", 'd');
const zkEventDef EV_AllowCollisionLiquid("<collision_allow_liquid>", "t", 'd');
const zkEventDef EV_AllowCollisionSpirit("<collision_allow_spirit>", "t", 'd');
const zkEventDef EV_AllowCollisionCardboard("<collision_allow_cardboard>", "t", 'd');
const zkEventDef EV_AllowCollisionTile("<collision_allow_tile>", "t", 'd');
const zkEventDef EV_AllowCollisionForceField("<collision_allow_forcefield>", "t", 'd');
const zkEventDef EV_AllowCollisionPipe("<collision_allow_pipe>", "t", 'd');
const zkEventDef EV_AllowCollisionWallWalk("<collision_allow_wallwalk>", "t", 'd');
const zkEventDef EV_AllowCollisionChaff("<collision_allow_chaff>", "t", 'd');

// Debris starts this far out along the surface normal, so that pieces do not begin inside what was
// hit.
constexpr float DEBRIS_LIFT = 10.0f;
constexpr float BOUNCE_DECAL_DEPTH = 16.0f;
constexpr int IMPULSE_ARROW_SIZE = 25;
const zkVec4 IMPULSE_ARROW_COLOUR(1.0f, 1.0f, 0.0f, 1.0f);
constexpr int IMPULSE_ARROW_MS = 2000;
// Below this speed a computed bounce counts as no motion, and ComputeBounceVelocity returns the
// normal instead.
constexpr float BOUNCE_EPSILON = 0.0001f;

// The script return value the handlers set, read after a dispatch.
float ScriptReturnValue() {
    const zkVarDef* returnDef = gameLocal.program.GetReturnDef();
    // The slot is read as a float, which is why the dispatchers compare with 0.0f. Without a
    // return slot the answer is 0, the same as from a missing handler.
    return returnDef != nullptr ? *returnDef->value.floatPtr : 0.0f;
}

// Sets the return value before a dispatch, since a class without a handler leaves it alone.
void ClearScriptReturnValue() {
    // Otherwise the answer of an earlier, unrelated call could be taken for this one's.
    if (gameLocal.program.GetReturnDef() != nullptr) {
        zkThread::ReturnInt(0);
    }
}

// Reads "low high" from a key or its default. A null text leaves the range unwritten, so callers
// that pass a null default must check the result. With a single number the second end stays 0: "5"
// gives 5 and 0.
bool ReadRange(const zkDict& args, const char* key, const char* defaultValue, float range[2]) {
    const zkDictPair* pair = args.FindKey(key);
    const char* text = pair != nullptr ? pair->GetValue() : defaultValue;
    if (text == nullptr) {
        return false;
    }
    range[0] = range[1] = 0.0f;
    return std::sscanf(text, "%f %f", &range[0], &range[1]) >= 1;
}

void WriteRawFloat(zkBitMsg& msg, float value) {
    // Copies the bit pattern instead of converting the number, so the value arrives exact; the
    // reader has to turn the bits back the same way.
    msg.WriteBits(std::bit_cast<int>(value), zkProjectile::IMPACT_FLOAT_BITS);
}

zkVec3 Normalised(zkVec3 v) {
    // A zero vector is returned as it is, so callers can get a direction of length 0.
    if (v.LengthSqr() != 0.0f) {
        v.Normalize();
    }
    return v;
}

// With g_nogore on, an actor is spared if it takes no damage anyway, or if it is an active ragdoll
// not marked "not_gory". An actor that can be damaged and is not a ragdoll is hit as usual.
bool IsGoreSpared(zkEntity* hit) {
    if (!g_nogore.GetBool() || hit == nullptr || !hit->IsType(zkActor::Type)) {
        return false;
    }
    if (!hit->entityFlags.takedamage) {
        return true;
    }
    const auto* actor = static_cast<zkActor*>(hit);
    return actor->IsActiveAF() && hit->spawnArgs.GetInt("not_gory", "0") == 0;
}
}  // namespace

const zkEventDef EV_Projectile_CollisionRemove("<collision_remove>", "tv", 'd');

// ---------------------------------------------------------------------------
// Contacts

bool wqProjectile::AllowCollision(const traceResult_t& trace) { return DispatchAllowCollision(trace); }

bool wqProjectile::DispatchAllowCollision(const traceResult_t& trace) {
    const int matter = gameLocal.GetMatterType(gameLocal.GetTraceEntity(trace), trace.c.material, "impact");
    // The matter number is used as an index without a range check, so the event table must have an
    // entry for each value GetMatterType can return.
    const zkEventDef* ev = MatterCollisionAllowEvents()[matter];
    ClearScriptReturnValue();
    if (ev != nullptr) {
        ProcessEvent(ev, &trace);
    }
    // False both when a handler refuses and when no handler exists, so a new matter without an
    // allow handler lets the shot pass through.
    return ScriptReturnValue() != 0.0f;
}

// Works like DispatchAllowCollision, but hands over the velocity too. The result is what the
// handler set: 1 from the default handlers, 0 from those that bounce.
bool wqProjectile::DispatchCollision(const traceResult_t& trace, const zkVec3& velocity) {
    const int matter = gameLocal.GetMatterType(gameLocal.GetTraceEntity(trace), trace.c.material, "impact");
    const zkEventDef* ev = MatterCollisionEvents()[matter];
    ClearScriptReturnValue();
    if (ev != nullptr) {
        ProcessEvent(ev, &trace, velocity);
    }
    return ScriptReturnValue() != 0.0f;
}

bool wqProjectile::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    // A shot waiting for its sound or light to end still exists; this keeps it from hitting a
    // second time.
    if (state == FIZZLED || state == EXPLODED || state == COLLIDED) {
        return false;
    }
    // While the portal entity exists, contacts are ignored without changing the shot.
    if (gameLocal.EntityForHandle(portalEntity) != nullptr) {
        return false;
    }
    // Such a surface swallows the shot: it goes at once, with no damage, sound or matter event.
    if (trace.c.material != nullptr && (MaterialSurfaceFlags(trace.c.material) & SURF_NOIMPACT) != 0) {
        gameLocal.DPrintf("removing projectile that hit noimpact surface: mat=[%s]\n", MaterialName(trace.c.material));
        RemoveProjectile(0);
        return false;
    }
    // True when the shot is synchronised but clients do not simulate it in full; they then wait
    // for the server's contact event instead of acting on their own trace.
    const bool replayedByClients = entityFlags.networkSync && !fullNetPhysics;
    if (gameLocal.isServer && replayedByClients) {
        uint8_t buffer[MAX_EVENT_PARAM_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        // Sent before the local dispatch, whose handlers can move, stop or remove the shot.
        WriteCollisionEvent(msg, trace, velocity);
        ServerSendEventToPVS(EVENT_COLLISION, &msg, trace.c.point);
    }
    if (gameLocal.isClient) {
        if (replayedByClients) {
            // The client's own contact just hides the shot. Damage effects and sound follow when
            // the server's event arrives, so they are not played twice.
            HideAndRemoveFx();
            return false;
        }
    } else if (!gameLocal.isMultiplayer) {
        // In single player, a monster's shot alerts entities around the impact. The radius
        // defaults to 0, so a def has to ask for it.
        zkEntity* shooter = GetOwner();
        if (shooter != nullptr && shooter->IsType(wqMonsterAI::Type)) {
            gameLocal.NotifyEntitiesNear(this, GetPhysics()->GetOrigin(), spawnArgs.GetFloat("ai_notify_yes", "0"),
                                         &EV_Projectile_OnProjectileHit);
        }
    }
    return DispatchCollision(trace, velocity);
}

// The order and width of these fields are the message format; the reading side must change
// together with any line here. A negative bit count marks a signed field, needed for contactId and
// the material, which can both be below zero.
void wqProjectile::WriteCollisionEvent(zkBitMsg& msg, const traceResult_t& trace, const zkVec3& velocity) const {
    msg.WriteBits(trace.c.contents, IMPACT_CONTENTS_BITS);
    WriteRawFloat(msg, trace.c.dist);
    msg.WriteBits(trace.c.entityNum, IMPACT_ENTITY_BITS);
    msg.WriteBits(trace.c.contactId, -IMPACT_ID_BITS);
    // Declaration indices can differ between machines, so the server's index is remapped before
    // sending; -1 stands for no material.
    const int material =
        trace.c.material != nullptr ? gameLocal.ServerRemapDecl(-1, DECL_MATERIAL, trace.c.material->GetIndex()) : -1;
    msg.WriteBits(material, -IMPACT_MATERIAL_BITS);
    msg.WriteBits(trace.c.modelFeature, IMPACT_FEATURE_BITS);
    // Directions are packed into few bits and lose precision, while the contact point goes out as
    // raw floats. The normal is brought to unit length first because the packing works on
    // directions.
    msg.WriteBits(DirToBits(Normalised(trace.c.normal), IMPACT_DIR_BITS), IMPACT_DIR_BITS);
    WriteRawFloat(msg, trace.c.point.x);
    WriteRawFloat(msg, trace.c.point.y);
    WriteRawFloat(msg, trace.c.point.z);
    msg.WriteBits(trace.c.trmFeature, IMPACT_FEATURE_BITS);
    msg.WriteBits(trace.c.type, IMPACT_TYPE_BITS);
    WriteRawFloat(msg, trace.fraction);
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(PackVelocity(velocity[i]), IMPACT_VELOCITY_BITS);
    }
    // Only the first row of the axis is sent, so roll around it does not reach the client.
    msg.WriteBits(DirToBits(Normalised(trace.endAxis[0]), IMPACT_DIR_BITS), IMPACT_DIR_BITS);
}

// ---------------------------------------------------------------------------
// Impact

int wqProjectile::ProcessCollision(const traceResult_t& trace, const zkVec3& velocity) {
    // The entity number is checked before it is used as an index. Out of range means no entity:
    // damage is skipped, but the shot still stops and sounds.
    zkEntity* hit = trace.c.entityNum >= 0 && trace.c.entityNum < MAX_GENTITIES ? gameLocal.entities[trace.c.entityNum]
                                                                                  : nullptr;
    // The shot is moved to the contact first, so the sound and whatever follows start from there.
    SetProjectileOrigin(trace.endpos);
    SetAxis(trace.endAxis);
    RemoveFlyFx();
    FreeLightDef();
    // A fizzle still pending from the flight would otherwise go off on a shot that has already
    // hit.
    CancelEvents(&EV_Fizzle);
    // A client gets here for replayed shots, and ApplyHitDamage then leaves out health and push
    // and adds just the visible effects.
    if (hit != nullptr && (!gameLocal.isClient || (entityFlags.networkSync && !fullNetPhysics))) {
        ApplyHitDamage(trace, velocity, hit);
    }
    entityFlags.takedamage = false;
    // Without contents the resting shot no longer blocks or touches others. A subclass that wants
    // to linger, like the bug trigger, must set its contents again after this call.
    rigidBody.SetContents(0);
    rigidBody.PutToRest();
    const int matter = gameLocal.GetMatterType(hit, trace.c.material, "wqProjectile::ProcessCollision");
    return PlayImpactSound(DamageDef(), trace.endpos, matter);
}

// Returns null for an empty or unknown def name, so callers must check. It reads "def_damage" in
// multiplayer too, so the impact sound does not follow "def_damage_mp".
const zkDict* wqProjectile::DamageDef() const {
    return gameLocal.FindEntityDefDict(spawnArgs.GetString("def_damage", ""), false);
}

// Returns how long the sound lasts, 0 if it could not be started, and -1 if there is no damage def
// or no key for the matter. Callers that use the result as a delay clamp it to 0.
int wqProjectile::PlayImpactSound(const zkDict* damageDef, const zkVec3&, int matter) {
    if (damageDef == nullptr) {
        return -1;
    }
    const char* key = wqGameLocal::MatterKey("snd_impact", matter);
    if (key == nullptr || key[0] == '\0') {
        return -1;
    }
    int length = 0;
    const zkSoundShader* shader = declManager->FindSoundShader(damageDef->GetString(key, ""), true);
    if (!StartSoundShader(shader, SOUND_CHANNEL_BODY, 0, true, &length)) {
        return 0;
    }
    return length;
}

// Credits the pilot for shots fired by a vehicle. An empty vehicle is itself the attacker, and the
// result is null when the owner is gone.
zkEntity* wqProjectile::AttackerOfOwner() const {
    zkEntity* shooter = GetOwner();
    if (shooter != nullptr && shooter->IsType(wqVehicle::Type)) {
        zkEntity* pilot = static_cast<wqVehicle*>(shooter)->GetPilot();
        if (pilot != nullptr) {
            return pilot;
        }
    }
    return shooter;
}

void wqProjectile::ApplyHitDamage(const traceResult_t& trace, const zkVec3& velocity, zkEntity* hit) {
    if (IsGoreSpared(hit)) {
        return;
    }
    const char* damageName = spawnArgs.GetString("def_damage", "");
    // The multiplayer def replaces the normal one only when it is set.
    if (gameLocal.isMultiplayer && spawnArgs.GetString("def_damage_mp", "")[0] != '\0') {
        damageName = spawnArgs.GetString("def_damage_mp", "");
    }
    float scale = 1.0f;
    const zkVec3 direction = Normalised(velocity);
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageName, false);
    // Taken before Damage runs, so a target that turns into a ragdoll through this very hit is
    // still pushed by "push" and not by "push_ragdoll".
    const float push = DamagePush(damageDef, hit);
    if (!gameLocal.isClient) {
        wqPlayer* hitPlayer = hit->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(hit) : nullptr;
        if (hitPlayer != nullptr) {
            hitPlayer->playerView.SetDamageOrigin(trace.c.point);
        }
        // The scale is worked out first, as the call also writes it. The hit counts for the owner
        // even when the damage name is empty.
        if (ComputeDamageScale(trace, scale) && hit->entityFlags.takedamage) {
            NotifyOwnerOfHit(trace, hit);
            if (damageName[0] != '\0') {
                // A negative contact id encodes a body part: -1 becomes location 0 and -3 becomes
                // 2. An id of 0 or more names no part and gives -1.
                const int location = trace.c.contactId < 0 ? -1 - trace.c.contactId : -1;
                hit->Damage(this, AttackerOfOwner(), direction, damageName, scale, location);
                const int freezeSeconds = damageDef != nullptr ? damageDef->GetInt("freeze_duration", "0") : 0;
                if (hitPlayer != nullptr && freezeSeconds > 0) {
                    hitPlayer->Freeze(static_cast<float>(freezeSeconds));
                }
            }
        }
        // Outside the damage test on purpose of reach: entities that take no damage can still be
        // pushed.
        PushHitEntity(trace, hit, direction, push);
    }
    // Runs on clients as well, since the marks are visual.
    if (hit->entityFlags.applyDamageEffects) {
        ApplyDamageEffect(hit, trace, velocity, damageName);
    }
}

// Projectiles are never pushed by other projectiles, and a missing damage def means no push. The
// key depends on whether the target is a ragdoll right now.
float wqProjectile::DamagePush(const zkDict* damageDef, const zkEntity* hit) {
    if (damageDef == nullptr || hit->IsType(wqProjectile::Type)) {
        return 0.0f;
    }
    const bool ragdoll = hit->IsType(zkAFEntity_Base::Type) && static_cast<const zkAFEntity_Base*>(hit)->IsActiveAF();
    return damageDef->GetFloat(ragdoll ? "push_ragdoll" : "push", "0");
}

void wqProjectile::PushHitEntity(const traceResult_t& trace, zkEntity* hit, const zkVec3& direction, float push) {
    // Zero and negative pushes do nothing, so a def cannot pull its target.
    if (push > 0.0f) {
        if (g_debugimpulse.GetBool() && gameRenderWorld != nullptr) {
            RenderWorldDebugArrow(gameRenderWorld, IMPULSE_ARROW_COLOUR, trace.c.point,
                                  trace.c.point + direction * push, IMPULSE_ARROW_SIZE, IMPULSE_ARROW_MS);
        }
        hit->ApplyImpulse(this, trace.c.contactId, trace.c.point, direction * push);
    }
}

bool wqProjectile::ComputeDamageScale(const traceResult_t&, float& scale) {
    // Returning false here would skip the damage and the hit count in ApplyHitDamage, but not the
    // push.
    scale = GetScaleFactor();
    return true;
}

void wqProjectile::NotifyOwnerOfHit(const traceResult_t&, zkEntity* hit) {
    zkEntity* shooter = GetOwner();
    // Tests the direct owner, not AttackerOfOwner, so shots owned by a vehicle add no hits to its
    // pilot.
    if (shooter == nullptr || !shooter->IsType(wqPlayer::Type) || hit == nullptr || !hit->IsType(zkActor::Type)) {
        return;
    }
    auto* player = static_cast<wqPlayer*>(shooter);
    player->lastHitTime = gameLocal.time;
    player->AddProjectileHits(1);
}

void wqProjectile::ApplyDamageEffect(zkEntity* hit, const traceResult_t& trace, const zkVec3& velocity,
                                     const char* damageDefName) {
    // When clients replay the contact, they add the effect themselves, so it is not broadcast as
    // well.
    const bool broadcast = !(entityFlags.networkSync && !fullNetPhysics);
    hit->AddDamageEffect(trace, velocity, damageDefName, broadcast);
}

// ---------------------------------------------------------------------------
// Explosion

void wqProjectile::Explode(const traceResult_t* trace, const zkVec3& velocity, int removeDelayMs) {
    // Ensures a shot explodes once, and not after it has fizzled or collided. A trace is required,
    // because the effects and debris need its normal.
    if (state == FIZZLED || state == EXPLODED || state == COLLIDED || trace == nullptr) {
        return;
    }
    int delay = removeDelayMs;
    int soundLength = 0;
    StartSound("snd_explode", SOUND_CHANNEL_BODY, 0, true, &soundLength);
    // The entity must outlive its sound and its light, so the longest of the three times wins: a
    // requested 0 ms, a 1200 ms sound and a 500 ms fade give 1200.
    delay = std::max(delay, soundLength);
    const float intensity = spawnArgs.GetFloat("explode_light_intensity", "1.0");
    const int fade = CreateProjectileLight(
        spawnArgs.GetString("mtr_explode_light_shader", ""), VectorKey(spawnArgs, "explode_light_size", "0 0 0"),
        VectorKey(spawnArgs, "explode_light_color", "1 1 1") * intensity,
        VectorKey(spawnArgs, "explode_light_offset", "0 0 0"), spawnArgs.GetFloat("explode_light_fadetime", "0"));
    delay = std::max(delay, fade);
    SpawnExplosionFx(trace);
    SpawnDebris(trace->c.normal, Normalised(velocity));
    // Set before the splash damage, so that if the blast leads back to this shot, the state test
    // above ends the second call.
    state = EXPLODED;
    if (!gameLocal.isClient) {
        ApplySplashDamage(GetPhysics()->GetOrigin(), AttackerOfOwner(), this, this,
                          spawnArgs.GetString("def_splash_damage", ""));
    }
    RemoveProjectile(delay);
}

void wqProjectile::ApplySplashDamage(const zkVec3& origin, zkEntity* attacker, zkEntity* inflictor, zkEntity* ignore,
                                     const char* damageDefName) {
    if (damageDefName == nullptr || damageDefName[0] == '\0') {
        return;
    }
    // The ignored entity is passed twice: it is left out of both the damage and the push.
    gameLocal.RadiusDamage(origin, inflictor, attacker, ignore, ignore, damageDefName, 1.0f);
}

void wqProjectile::SpawnExplosionFx(const traceResult_t* trace) {
    const zkDict* fxDef = gameLocal.FindEntityDefDict(spawnArgs.GetString("def_detonateFx", ""), false);
    // A fraction of 1 means the trace hit nothing, so a shot that goes off in mid-air spawns no
    // surface effect here.
    if (fxDef == nullptr || trace == nullptr || trace->fraction >= 1.0f) {
        return;
    }
    zkEntity* hit = gameLocal.GetTraceEntity(*trace);
    wqFxInfo info;
    info.SetNormal(trace->c.normal);
    zkVec3 bounce;
    // Uses the body's current velocity. If the shot has already been put to rest, the result is
    // simply the surface normal.
    ComputeBounceVelocity(bounce, rigidBody.GetLinearVelocity(), trace->c.normal, this, hit);
    info.SetBounceVector(bounce);
    info.SetRemoveWhenDone(true);
    const int matter = gameLocal.GetMatterType(hit, trace->c.material, "wqProjectile::SpawnExplosionFx");
    // The game's seed is lent to a local generator and written back after the pick; without the
    // write-back, the next pick would start from the same seed.
    zkRandom random(static_cast<int>(gameLocal.random));
    const zkStr fxName = fxDef->CollectPrefixedValues(wqGameLocal::MatterKey("fx", matter), random, "");
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    SpawnFxAndNotify(fxName.c_str(), GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, nullptr, true);
}

// In multiplayer the "debris_count_mp" key is tried first, and a result of 0 falls through to the
// common key, so it cannot be used to turn debris off. The count is cut down to a whole number: a
// range of "2 5" with a random 0.5 gives 3.5, so 3.
int wqProjectile::DebrisCount(const char* suffix) {
    float range[2];
    if (gameLocal.isMultiplayer) {
        const zkStr mpKey = zkStr(FormatTemp("%s_mp%s", "debris_count", suffix));
        if (ReadRange(spawnArgs, mpKey.c_str(), nullptr, range)) {
            const int count = static_cast<int>(range[0] + gameLocal.RandomFraction() * (range[1] - range[0]));
            if (count != 0) {
                return count;
            }
        }
    }
    const zkStr key = zkStr("debris_count") + suffix;
    if (!ReadRange(spawnArgs, key.c_str(), nullptr, range)) {
        return 0;
    }
    return static_cast<int>(range[0] + gameLocal.RandomFraction() * (range[1] - range[0]));
}

void wqProjectile::SpawnDebris(const zkVec3& normal, const zkVec3&) {
    const char* prefix = "def_debris";
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix); kv != nullptr; kv = spawnArgs.MatchPrefix(prefix, kv)) {
        // An unknown def name skips that kind of debris and goes on with the next key.
        if (gameLocal.FindEntityDefDict(kv->GetValue(), false) == nullptr) {
            continue;
        }
        zkDict debrisArgs;
        debrisArgs.Set("classname", kv->GetValue());
        // The rest of the key ties the settings together: "def_debris_big" goes with
        // "debris_count_big" and "debris_spread_big".
        const zkStr suffix = kv->GetKey() + prefixLength;
        const int count = DebrisCount(suffix.c_str());
        const float spread = zkMath::DEG2RAD * (spawnArgs.GetFloat((zkStr("debris_spread") + suffix).c_str(), "0"));
        for (int i = 0; i < count; i++) {
            // Each piece gets its own random direction within the spread around the surface
            // normal; a spread of 0 sends them all along it.
            const zkMat3 axis = wqUtils::RandomSpreadDir(normal.ToMat3(), spread).ToMat3();
            zkEntity* ent = nullptr;
            // On a client the piece is spawned as a client-side entity, which fits with network
            // sync being switched off below.
            gameLocal.SpawnEntityDef(debrisArgs, &ent, true, gameLocal.isClient);
            if (ent == nullptr || !ent->IsType(zkDebris::Type)) {
                gameLocal.Error("wqProjectile: 'projectile_debris' is not an zkDebris");
            }
            auto* debris = static_cast<zkDebris*>(ent);
            // Create gives the piece its owner, place and direction, and must come before Launch.
            debris->Create(GetOwner(), GetPhysics()->GetOrigin() + normal * DEBRIS_LIFT, axis);
            debris->Launch();
            debris->entityFlags.networkSync = false;
            debris->entityFlags.clientEvents = true;
        }
    }
}

// Splits the velocity at the surface: friction slows the part along it, and the part along the
// normal is reversed and scaled by bounce. Both entities' factors multiply, and a null entity
// counts as bounce 1 and friction 0. With (100, 0, -50), normal (0, 0, 1), bounce 0.5 and friction
// 0.2 the result is (80, 0, 25). The normal must have unit length.
void wqProjectile::ComputeBounceVelocity(zkVec3& out, const zkVec3& velocity, const zkVec3& normal,
                                         const wqProjectile* projectile, const zkEntity* other) {
    const float bounce = (projectile != nullptr ? projectile->spawnArgs.GetFloat("bounce", "1") : 1.0f) *
                         (other != nullptr ? other->spawnArgs.GetFloat("bounce", "1") : 1.0f);
    const float ownFriction = projectile != nullptr ? projectile->spawnArgs.GetFloat("contact_friction", "0") : 0.0f;
    const float otherFriction = other != nullptr ? other->spawnArgs.GetFloat("contact_friction", "0") : 0.0f;
    const float along = velocity * normal;
    out = (velocity - normal * along) * ((1.0f - ownFriction) * (1.0f - otherFriction)) - normal * (bounce * along);
    if (out.Length() < BOUNCE_EPSILON) {
        // Gives callers a usable direction even when bounce and friction cancel all motion.
        out = normal;
    }
}

void wqProjectile::SpawnBounceDecal(const zkVec3& origin, const zkVec3& direction) {
    float range[2];
    // The result can be ignored because the default text is not null, so the range is always
    // written.
    ReadRange(spawnArgs, "decal_bounce_size", "1.8 2.2", range);
    const float size = range[0] + gameLocal.RandomFraction() * (range[1] - range[0]);
    zkRandom random(static_cast<int>(gameLocal.random));
    const zkStr material = spawnArgs.CollectPrefixedValues("mtr_bounce_shader", random, "");
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    // A def without a bounce material leaves no decal.
    if (material.Length() > 0) {
        gameLocal.ProjectDecal(origin, direction, BOUNCE_DECAL_DEPTH, true, size, material.c_str(), 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Matter handlers

void wqProjectile::Event_DefaultCollision(traceResult_t* trace, const zkVec3* velocity) {
    // A timed explosion still pending would otherwise fire while the shot waits for its impact
    // sound to end.
    CancelEvents(&EV_Explode);
    // ProcessCollision runs first and returns the sound length, which becomes the delay before
    // removal; its -1 for no sound is raised to 0.
    RemoveProjectile(std::max(0, ProcessCollision(*trace, *velocity)));
    // From here on Collide and Explode return early for the time the shot has left.
    state = COLLIDED;
    zkThread::ReturnInt(1);
}

// Same steps as the default handler, except that it does not set COLLIDED itself.
void wqProjectile::Event_LiquidCollision(traceResult_t* trace, const zkVec3* velocity) {
    CancelEvents(&EV_Explode);
    RemoveProjectile(std::max(0, ProcessCollision(*trace, *velocity)));
    zkThread::ReturnInt(1);
}

void wqProjectile::Event_CollisionRemove(traceResult_t*, const zkVec3*) {
    RemoveProjectile(0);
    zkThread::ReturnInt(1);
}

void wqProjectile::Event_AllowMetal(traceResult_t* trace) {
    const zkEntity* other = gameLocal.GetTraceEntity(*trace);
    // Lets the shot pass through another projectile that does not collide with projectiles. Any
    // other contact that arrives as metal counts, also when the trace has no entity.
    const bool passes = other != nullptr && other->IsType(wqProjectile::Type) &&
                        !static_cast<const wqProjectile*>(other)->CollidesWithProjectiles();
    zkThread::ReturnInt(passes ? 0 : 1);
}

void wqProjectile::Event_AllowSpirit(traceResult_t*) { zkThread::ReturnInt(0); }

void wqProjectile::Event_AllowAlways(traceResult_t*) { zkThread::ReturnInt(1); }

// Subclasses replace single entries of this table and inherit the rest. Spirit has an allow
// handler that refuses and no collision handler, so a class that wants to hit spirit matter must
// supply both.
ZK_CLASS_DECLARATION(zkProjectile, wqProjectile)
    ZK_EVENT(EV_Explode, wqProjectile::Event_Explode)
    ZK_EVENT(EV_Projectile_SpawnDriverLocal, wqProjectile::Event_SpawnDriverLocal)
    ZK_EVENT(EV_Projectile_SpawnFxFlyLocal, wqProjectile::Event_SpawnFxFlyLocal)
    ZK_EVENT(EV_CollisionFlesh, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionMetal, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionAltMetal, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionWood, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionStone, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionGlass, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionCardboard, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionTile, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionForceField, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionPipe, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionWallWalk, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionChaff, wqProjectile::Event_DefaultCollision)
    ZK_EVENT(EV_CollisionLiquid, wqProjectile::Event_LiquidCollision)
    ZK_EVENT(EV_Projectile_CollisionRemove, wqProjectile::Event_CollisionRemove)
    ZK_EVENT(EV_AllowCollisionMetal, wqProjectile::Event_AllowMetal)
    ZK_EVENT(EV_AllowCollisionSpirit, wqProjectile::Event_AllowSpirit)
    ZK_EVENT(EV_AllowCollisionFlesh, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionAltMetal, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionWood, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionStone, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionGlass, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionLiquid, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionCardboard, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionTile, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionForceField, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionPipe, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionWallWalk, wqProjectile::Event_AllowAlways)
    ZK_EVENT(EV_AllowCollisionChaff, wqProjectile::Event_AllowAlways)
ZK_END_CLASS
