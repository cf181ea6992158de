// How the player takes damage (points, team rules, knockback, pain and
// death), the hit feedback its attacks give, suicide, and entering and
// leaving spectating.
//
// The game's own layer over this code is game/specific/player/PlayerDamage.cpp.

#include <algorithm>
#include <cmath>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/message/BitMsg.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/world/WorldSpawn.h"
#include "game/physics/clip/ClipModel.h"
#include "ui/UserInterface.h"
#include "game/actors/Actor.h"
#include "game/entity/MatterTypes.h"
#include "renderer/material/ContentsFlags.h"

namespace {
constexpr int DEFAULT_KNOCKBACK = 20;
constexpr float KNOCKBACK_DIVISOR = 200.0f;
constexpr int KNOCKBACK_TIME_MIN_MS = 50;
constexpr int KNOCKBACK_TIME_MAX_MS = 200;
constexpr int MIN_PLAYER_HEALTH = -999;
constexpr int HIT_SOUND_INTERVAL_MS = 10;
constexpr int RESPAWN_WINDOW_MS = 10000;
constexpr float SPECTATE_SPAWN_RISE = 5.0f;
constexpr float EYE_BASE_HEIGHT = 39.0f;
constexpr int DEATH_SKIN_SHADER_PARM = 7;
constexpr float DEATH_SKIN_INSTANT_S = 2.0f;
// Solid, player clip and body: what a followed player's view box stops at.
constexpr int SPECTATE_VIEW_MASK = CONTENTS_MASK_PLAYER_SOLID;

// A missing key reads as "0", so absent and explicitly off mean the same. It serves damage defs
// and the server info alike.
bool DefKeySet(const zkDict& dict, const char* key) {
    bool value = false;
    dict.GetBool(key, "0", value);
    return value;
}
}  // namespace

// Settles one hit in a fixed order: refuse it, work out the points, push, kick the view, then take
// the health. A null inflictor or attacker is replaced by the world entity, so the helpers called
// below can use both without their own checks.
void zkPlayer::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                      float damageScaleArg, int location) {
    // Noted as every entity notes its last hit, whatever happens to it below.
    lastDamageDef = damageDefName;
    lastDamageScale = damageScaleArg;
    lastDamageAttacker = attacker;
    // Clients stop here with only the three notes above updated; points, knockback and death are
    // worked out where the game is not a client.
    if (gameLocal.isClient || !entityFlags.takedamage || noclip || spectating || gameLocal.cinematicActive) {
        return;
    }
    zkEntity* world = gameLocal.entities[WORLD_ENTITY_NUMBER];
    inflictor = inflictor != nullptr ? inflictor : world;
    attacker = attacker != nullptr ? attacker : world;

    const zkDecl* damageDecl = gameLocal.FindEntityDef(damageDefName, false);
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDecl == nullptr || damageDef == nullptr) {
        gameLocal.Warning("Unknown damageDef '%s'", damageDefName);
        return;
    }
    // A def with this key is dropped before the push as well as before the points.
    if (DefKeySet(*damageDef, "ignore_player")) {
        return;
    }
    int damage = 0;
    int armorDamage = 0;
    CalcDamagePoints(inflictor, attacker, damageDef, damageScaleArg, location, &damage, &armorDamage);

    zkVec3 pushDir = dir;
    // Unit length makes the push depend on the def's knockback and not on how long a vector the
    // caller passed.
    pushDir.Normalize();
    KnockbackFromDamage(*damageDef, attacker, pushDir);

    // Health still holds its value from before this hit, so a killing blow kicks the view but a
    // hit on a dead player does not. The transposed view axis turns the world direction into one
    // relative to where the player looks.
    if (health > 0) {
        playerView.DamageImpulse(pushDir * viewAxis.Transpose(), damageDef);
    }
    // A hit worth no points has already pushed the player by now. It skips Pain and Killed and
    // only deals with a loaded articulated figure, whose physics has to be thinking again.
    if (damage < 1) {
        if (af.IsLoaded()) {
            af.RestPhysics();
            BecomeActive(THINK_PHYSICS);
        }
    } else {
        TakeDamagePoints(inflictor, attacker, damage, pushDir, *damageDef, location);
    }
    // Written after the points are taken, so while Pain or Killed runs these three still describe
    // the previous hit, whereas the def name, scale and attacker noted at the top already describe
    // this one.
    lastDamageDefIndex = damageDecl->GetIndex();
    lastDamageDir = pushDir;
    lastDamageLocation = location;
}

void zkPlayer::KnockbackFromDamage(const zkDict& damageDef, zkEntity* attacker, const zkVec3& dir) {
    // The dictionary takes its default as text, hence the formatted "20" for a def without the
    // key. An explicit 0 means no push at all.
    const int knockback = damageDef.GetInt("knockback", FormatTemp("%d", DEFAULT_KNOCKBACK));
    // On a wall-walk surface the player is held to the wall and takes no knockback.
    if (gameLocal.GetMatterTypeForTrace(physicsObj.GetGroundTrace(), "impact") == MATTER_WALLWALK) {
        return;
    }
    if (knockback == 0 || entityFlags.noknockback) {
        return;
    }
    // Hurting oneself pushes only as far as the def's attackerPushScale allows. Without that key
    // the scale is 0: velocity stays as it was, yet the knockback time below is still set.
    const float scale = attacker == this ? damageDef.GetFloat("attackerPushScale", "0") : 1.0f;
    // With g_knockback at 1000, a knockback of 20 adds 20 * 1000 / 200 = 100 units per second
    // along dir, on top of the present velocity.
    const zkVec3 push = dir * (static_cast<float>(knockback) * g_knockback.GetFloat() * scale / KNOCKBACK_DIVISOR);
    physicsObj.SetLinearVelocity(physicsObj.GetLinearVelocity() + push);
    // The time is twice the knockback, held to 50 to 200 ms: 20 gives 40 and is raised to 50, 60
    // gives 120, and 150 gives 300 and is cut to 200.
    physicsObj.SetKnockBack(std::clamp(2 * knockback, KNOCKBACK_TIME_MIN_MS, KNOCKBACK_TIME_MAX_MS));
}

// Expects at least one point of damage; Damage filters out the rest. Ends in exactly one of Pain
// or Killed, depending on the health left.
void zkPlayer::TakeDamagePoints(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir,
                                const zkDict& damageDef, int location) {
    health -= damage;
    // During a dialog, or when seated in a vehicle in multiplayer, the player cannot die from a
    // hit. With 10 health and 50 damage, health falls to -40, is put back to 1, and the hit ends
    // as pain.
    const bool heldAlive = dialogActive || (gameLocal.isMultiplayer && InVehicle());
    if (heldAlive && health < 1) {
        health = 1;
    }
    if (health > 0) {
        blinkTime = 0;
        SetScriptFlag(AI_PAIN, Pain(inflictor, attacker, damage, dir, location) ? 1.0f : 0.0f);
        // With g_testDeath on, a hit the player survives leaves the last damage time alone; a
        // fatal one below sets it regardless.
        if (!g_testDeath.GetBool()) {
            lastDmgTime = gameLocal.time;
        }
        return;
    }
    // Keeps a huge hit within bounds: 100 health less 5000 damage is -4900 and is stored as -999.
    health = std::max(health, MIN_PLAYER_HEALTH);
    // Set on each death, true or false, and before Killed, so that the death code sees the value
    // for this hit and not for an earlier one.
    telefragged = DefKeySet(damageDef, "telefrag");
    lastDmgTime = gameLocal.time;
    Killed(inflictor, attacker, damage, dir, location);
}

// The order of the steps matters: location scale, caller's scale, self damage, god mode, attacker
// feedback and finally the team rule. The armor result is always 0 here.
void zkPlayer::CalcDamagePoints(zkEntity* inflictor, zkEntity* attacker, const zkDict* damageDef, float damageScaleArg,
                                int location, int* healthDamage, int* armorDamage) {
    int damage = damageDef->GetInt("damage", "20");
    if (!DefKeySet(*damageDef, "noscaling")) {
        damage = GetDamageForLocation(damage, location);
    }
    const int scaled = static_cast<int>(static_cast<float>(damage) * damageScaleArg);
    // Scaling cannot round a hit away: 3 points at a scale of 0.2 give 0.6, cut to 0, and so count
    // as 1. The self damage scale comes later without this floor, so 1 point at 0.5 does become 0.
    damage = (scaled == 0 && damage != 0) ? 1 : scaled;
    if (attacker == this) {
        damage = static_cast<int>(static_cast<float>(damage) * damageDef->GetFloat("selfDamageScale", "1"));
    }
    // A def marked noGod hurts even a player in god mode.
    if (!DefKeySet(*damageDef, "noGod") && godmode) {
        damage = 0;
    }
    // Comes before the team rule, so hitting a teammate still gives the attacker feedback when
    // team damage is off. God mode has been applied already, so a player attacker gets no cue for
    // a hit it reduced to 0.
    if (attacker != nullptr) {
        attacker->DamageFeedback(this, inflictor, damage);
    }
    const bool teamDamageOff = gameLocal.gameType == zkMultiplayerGame::GAME_TDM &&
                               !DefKeySet(gameLocal.serverInfo, "si_teamDamage") && !DefKeySet(*damageDef, "noTeam");
    // Self damage is exempt: the attacker is on the victim's own team then, and the hit would
    // otherwise be wiped out.
    if (teamDamageOff && attacker != this && attacker != nullptr && attacker->IsType(zkPlayer::Type) &&
        static_cast<zkPlayer*>(attacker)->team == team) {
        damage = 0;
    }
    *healthDamage = damage;
    *armorDamage = 0;
}

// No cue for hits worth nothing, for hurting oneself or for hitting things that are not actors.
// The damage arrives by reference but is only read here.
void zkPlayer::DamageFeedback(zkEntity* victim, zkEntity*, int& damage) {
    if (damage != 0 && victim != this && victim->IsType(zkActor::Type)) {
        SetLastHitTime(gameLocal.time);
    }
}

// Passing 0 resets the time without any cue. The toggle flips once per new time, so several hits
// in the same frame flip it once and cannot cancel each other out.
void zkPlayer::SetLastHitTime(int time) {
    if (time != 0 && time != lastHitTime) {
        lastHitToggle = !lastHitToggle;
    }
    lastHitTime = time;
    if (time == 0) {
        return;
    }
    // Hits landing within 10 ms of the last sounded one are silent, so pellets striking together
    // make one sound. The cursor event below is still sent for each call.
    if (gameLocal.isMultiplayer && time - lastSndHitTime > HIT_SOUND_INTERVAL_MS) {
        lastSndHitTime = time;
        StartSound("snd_hit_feedback", SOUND_CHANNEL_ANY, 0, false, nullptr);
    }
    if (cursor != nullptr) {
        cursor->HandleNamedEvent("hitTime");
    }
}

void zkPlayer::Kill(bool delayRespawn, bool noDamage) {
    if (noclip) {
        return;
    }
    // For a spectator this request moves the view on instead, subject to the cycle delay.
    if (spectating) {
        SpectateFreeFly(false);
        return;
    }
    if (IsDead()) {
        return;
    }
    // Otherwise CalcDamagePoints could reduce the suicide to 0 points and the player would live
    // on.
    godmode = false;
    // Leaves play without a death: no Damage call, no Killed, just spectating with a respawn asked
    // for.
    if (noDamage) {
        Spectate(true);
        SetOrigin(physicsObj.GetOrigin());
        forceRespawn = true;
        return;
    }
    Damage(this, this, vec3Zero, "damage_suicide", 1.0f, NO_LOCATION);
    if (delayRespawn) {
        DelayRespawn();
    }
}

void zkPlayer::DelayRespawn() {
    forceRespawn = false;
    // The delay is cut to whole seconds: 2.7 in the spawn args gives 2000 ms. The respawn window
    // then runs from 2000 to 12000 ms from now.
    minRespawnTime = gameLocal.time + SecondsToMs(std::trunc(spawnArgs.GetFloat("respawn_delay", "0")));
    maxRespawnTime = minRespawnTime + RESPAWN_WINDOW_MS;
}

void zkPlayer::UpdateDeathSkin(bool doneInstantly) {
    if (!gameLocal.isMultiplayer && !g_testDeath.GetBool()) {
        return;
    }
    if (health > 0) {
        renderEntity.materialParms[DEATH_SKIN_SHADER_PARM] = 0.0f;
        renderEntity.castsNoShadow = gameLocal.isMultiplayer;
        UpdateVisuals();
        doingDeathSkin = false;
        return;
    }
    // The flag makes the start happen once per death; without it, later calls would keep moving
    // the fade's start time forward. The living branch above clears it for the next death. At game
    // time 10000 the parm becomes 10.0, or 8.0 when done instantly.
    if (!doingDeathSkin) {
        deathClearContentsTime = spawnArgs.GetInt("deathSkinTime", "0");
        doingDeathSkin = true;
        renderEntity.castsNoShadow = true;
        // The skin fades from this time on; a death seen late starts already two seconds in.
        renderEntity.materialParms[DEATH_SKIN_SHADER_PARM] =
            static_cast<float>(gameLocal.time) * 0.001f - (doneInstantly ? DEATH_SKIN_INSTANT_S : 0.0f);
        UpdateVisuals();
    }
    if (deathClearContentsTime != 0 && deathClearContentsTime < gameLocal.time) {
        SetCombatContents(false);
        deathClearContentsTime = 0;
    }
}

// ---- spectating ----

void zkPlayer::Spectate(bool spectate) {
    // Asking for the present state does nothing, so no event is sent twice and no weapon is
    // released twice.
    if (spectate == spectating) {
        return;
    }
    // The vehicle puts its pilot out itself: it also stops its own weapons, lights and sounds.
    if (InVehicle() && vehicleInterface != nullptr) {
        if (wqVehicle* vehicle = vehicleInterface->GetVehicle(); vehicle != nullptr) {
            vehicle->EjectPilot();
        }
    }
    if (spectate) {
        if (IsType(wqPlayer::Type)) {
            static_cast<wqPlayer*>(this)->ReleaseForSpectating();
        }
        if (zkEntity* carried = GetWeaponEntity(); carried != nullptr) {
            // Removal goes through the event queue rather than deleting the entity here, while the
            // handle is cleared at once so that the player no longer refers to it.
            carried->PostEventMS(&EV_Remove, 0);
        }
        weapon = 0;
    } else if (GetWeaponEntity() != nullptr) {
        // Entering spectating gives up the weapon, so one found on the way out means that state
        // was broken in between.
        gameLocal.Error("Valid weapon on player %i when coming out of spectator.", entityNumber);
    }
    // Changed before the event and the helpers, so that all of them, and SetClipModel at the end,
    // work with the new state.
    spectating = spectate;
    if (gameLocal.isServer) {
        uint8_t bytes[MAX_EVENT_PARAM_SIZE];
        zkBitMsg msg;
        msg.Init(bytes, sizeof(bytes));
        msg.WriteBits(spectating ? 1 : 0, 1);
        ServerSendEvent(EVENT_SPECTATE, &msg, false, -1, -1, false);
    }
    if (spectate) {
        EnterSpectating();
    } else {
        LeaveSpectating();
    }
    SetClipModel();
}

void zkPlayer::EnterSpectating() {
    // A spectator number equal to the player's own means nobody is being followed.
    spectator = entityNumber;
    Init();
    StopRagdoll();
    SetPhysics(&physicsObj);
    physicsObj.DisableClip();
    Hide();
    Event_DisableWeapon();
    // A client does not choose a spawn point itself.
    if (gameLocal.isClient) {
        return;
    }
    const zkEntity* spot = gameLocal.SelectInitialSpawnPoint(this);
    if (spot == nullptr) {
        return;
    }
    zkVec3 origin = spot->GetPhysics()->GetOrigin();
    // With pm_normalviewheight at 68 the rise is 5 + 68 - 39 = 34 units above the spawn spot.
    origin.z += SPECTATE_SPAWN_RISE + pm_normalviewheight.GetFloat() - EYE_BASE_HEIGHT;
    zkAngles angles = spot->GetPhysics()->GetAxis().ToAngles();
    angles.pitch = 0.0f;
    angles.roll = 0.0f;
    // The body stays unrotated; the spot's yaw goes into the view angles alone.
    SetAxis(mat3Identity);
    physicsObj.SetAxis(mat3Identity);
    physicsObj.SetGravity(gameLocal.GetGravity());
    SetOrigin(origin);
    UpdateDeltaViewAngles(angles);
    viewAngles = angles;
}

void zkPlayer::LeaveSpectating() {
    // No slot is held, which Event_GetCurrentWeapon reports as an empty name.
    currentWeapon = -1;
    Show();
    Event_EnableWeapon();
}

zkPlayer* zkPlayer::SpectatedPlayer() const {
    // An out-of-range number falls back to slot 0 so that the entity array is never read outside
    // the client slots.
    const int clientNum = spectator >= 0 && spectator < MAX_CLIENTS ? spectator : 0;
    zkEntity* ent = gameLocal.entities[clientNum];
    return ent != nullptr && ent->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(ent) : nullptr;
}

// Unless forced, calls before spectateCycleTime are ignored, so a held button does not race
// through views.
void zkPlayer::SpectateFreeFly(bool force) {
    if (!force && gameLocal.time < spectateCycleTime) {
        return;
    }
    // Must be looked up before the next line, which overwrites the number it depends on.
    zkPlayer* followed = SpectatedPlayer();
    spectator = entityNumber;
    // Someone who is spectating or still inside a teleporter offers no useful view, so the
    // spectator goes to a spawn point.
    if (followed == nullptr || followed == this || followed->spectating || followed->teleportEntity != 0) {
        FlyFromSpawnPoint();
    } else {
        FollowPlayer(followed);
    }
    spectateCycleTime = gameLocal.time + SPECTATE_CYCLE_MS;
}

// Without a spawn point the spectator simply stays where it is.
void zkPlayer::FlyFromSpawnPoint() {
    zkVec3 origin;
    zkAngles angles;
    if (!SelectInitialSpawnPoint(origin, angles)) {
        return;
    }
    origin.z += pm_normalviewheight.GetFloat() - EYE_BASE_HEIGHT;
    SetOrigin(origin);
    UpdateDeltaViewAngles(angles);
    viewAngles = angles;
}

// Places the spectator once at the followed player's eyes by sweeping a box upward from the feet,
// so that a low ceiling stops it short of solid matter.
void zkPlayer::FollowPlayer(zkPlayer* followed) {
    const float boxSide = pm_spectatebbox.GetFloat();
    const zkVec3& origin = followed->GetPhysics()->GetOrigin();
    const zkVec3 up = followed->GetPhysics()->GetAxis()[2];
    const float viewHeight = followed->physicsObj.IsCrouching() ? pm_crouchviewheight.GetFloat()
                                                                : pm_normalviewheight.GetFloat();
    // Half a side up puts the bottom of the box on the player's origin. A side of 32 starts it 16
    // up, and a view height of 68 ends it at 68 - 39 = 29.
    const zkVec3 start = origin + up * (boxSide * 0.5f);
    const zkVec3 end = origin + up * (viewHeight - EYE_BASE_HEIGHT);
    const float half = boxSide * 0.5f;
    const zkClipModel box{zkTraceModel(zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)))};
    traceResult_t trace;
    gameLocal.clip.Translation(trace, start, end, &box, mat3Identity, SPECTATE_VIEW_MASK, followed);
    // The fraction is how much of the sweep was clear: from 16 to 29, a fraction of 0.5 leaves the
    // spectator at 22.5, and 1 at the full 29.
    SetOrigin(start + (end - start) * trace.fraction);
    zkAngles angles = followed->viewAngles;
    angles.roll = 0.0f;
    UpdateDeltaViewAngles(angles);
    viewAngles = angles;
}
