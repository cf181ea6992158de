// The game player's landings, the damage it takes and its death: graded
// fall damage, difficulty scaling and kill credit, the choice between the
// death walk and the final death, the drops it leaves, the cocoon freeze,
// the slow regeneration of health and rifle ammunition, and the difficulty
// samples of the monsters that hunt it.
//
// The base code this layer refines is game/player/PlayerDamage.cpp.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/weapons/Weapon.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/ai/DDAManager.h"
#include "game/specific/entity/EntityFx.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/DeathProxies.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/WeaponRifle.h"
#include "game/specific/weapons/WeaponSoulStripper.h"
#include "renderer/material/Material.h"

namespace {

constexpr int WATER_FEET = 1;
constexpr int WATER_WAIST = 2;
constexpr int WATER_HEAD = 3;
constexpr float LANDING_DIP_DEPTH = -32.0f;
// Kill credit lasts this long after a player's hit: longer while the victim flies.
constexpr int CREDIT_ON_GROUND_MS = 100;
constexpr int CREDIT_AIRBORNE_MS = 300;
constexpr int RISE_DELAY_MS = 1000;
constexpr int DEATH_ANIM_BLEND = 4;
constexpr float MAX_DEATH_PUSH = 200.0f;
constexpr float DROP_SPEED = 50.0f;
constexpr int DROP_LIFE_MS = 60000;
constexpr int RIFLE_RECHARGE_STEP = 2;
constexpr int NO_DDA_INDEX = -1;  // a monster left out of the difficulty samples
constexpr int JOINT_SUFFIX_LENGTH = 5;
// Respawn windows after a final death in single player (the network game's are the player's).
constexpr int SP_RESPAWN_MIN_MS = 2000;
constexpr int SP_RESPAWN_MAX_MS = 7000;

bool DefFlag(const zkDict* def, const char* key) { return def != nullptr && def->GetInt(key, "0") != 0; }

// The player a vehicle's pilot seat holds, else the entity itself.
zkEntity* PilotOrSelf(zkEntity* ent) {
    if (ent != nullptr && ent->IsType(wqVehicle::Type)) {
        return static_cast<wqVehicle*>(ent)->GetPilot();
    }
    return ent;
}

}  // namespace

// ---- landing ----

float wqPlayer::LandingImpactSpeed(const zkVec3& oldVelocity) const {
    const traceResult_t& ground = physicsObj.GetGroundTrace();
    zkVec3 impact = oldVelocity;
    if (ground.fraction < 1.0f) {
        if (const zkEntity* hit = gameLocal.GetTraceEntity(ground); hit != nullptr && hit->GetPhysics() != nullptr) {
            impact -= hit->GetPhysics()->GetLinearVelocity();
        }
    }
    float speed = GetBindMaster() != nullptr ? impact.Length() : impact * physicsObj.GetGravityNormal();
    if (physicsObj.GetWaterLevel() == WATER_WAIST) {
        speed *= 0.25f;
    } else if (physicsObj.GetWaterLevel() == WATER_FEET) {
        speed *= 0.5f;
    }
    return speed;
}

bool wqPlayer::LandsOnNoDamageSurface() const {
    for (int i = 0; i < physicsObj.GetNumContacts(); i++) {
        const zkMaterial* material = physicsObj.GetContact(i).material;
        if (material != nullptr && (MaterialSurfaceFlags(material) & SURF_NODAMAGE) != 0) {
            return true;
        }
    }
    return false;
}

void wqPlayer::CrashLand(const zkVec3& oldOrigin, const zkVec3& oldVelocity) {
    (void)oldOrigin;
    SetScriptFlag(AI_SOFTLANDING, 0.0f);
    SetScriptFlag(AI_HARDLANDING, 0.0f);
    const traceResult_t& ground = physicsObj.GetGroundTrace();
    const bool bound = GetBindMaster() != nullptr;
    if (physicsObj.WasOnGround()) {
        return;
    }
    if (!bound && (!physicsObj.HasGroundContacts() || ground.fraction == 1.0f)) {
        return;
    }
    if (oldVelocity * physicsObj.GetGravityNormal() <= 0.0f || physicsObj.GetWaterLevel() == WATER_HEAD) {
        return;
    }
    const bool noDamage = LandsOnNoDamageSurface();
    const float speed = LandingImpactSpeed(oldVelocity);
    if (speed < jumpFallSpeed || IsSpiritOrDeathWalking()) {
        return;
    }
    const float fatalRange = fatalFallSpeed - jumpFallSpeed;
    // Without a landing table (no fall distances) a landing neither dips the view nor hurts.
    const float f = fatalRange > 0.0f ? std::clamp((speed - jumpFallSpeed) / fatalRange, 0.0f, 1.0f) : 0.0f;
    landChange = static_cast<int>(LANDING_DIP_DEPTH * f);
    landTime = gameLocal.time;
    const float quiet = SoundDbToScale(static_cast<float>(spawnArgs.GetInt("minCrashLandVolumedB", "-20")));
    const float loud = SoundDbToScale(static_cast<float>(spawnArgs.GetInt("maxCrashLandVolumedB", "-4")));
    const float volume = quiet + (loud - quiet) * f;
    const float hurtRange = fatalFallSpeed - softFallSpeed;
    const float damageScale = hurtRange > 0.0f ? std::clamp((speed - softFallSpeed) / hurtRange, 0.0f, 1.0f) : 0.0f;
    if (ground.fraction == 1.0f) {
        return;
    }
    zkVec3 direction = oldVelocity;
    direction.Normalize();
    LandOnGround(ground, oldVelocity, direction, volume, damageScale);

    const char* landingKey = "def_damageFatalFall";
    if (speed < softFallSpeed) {
        SetScriptFlag(AI_SOFTLANDING, 1.0f);
        landingKey = "def_damageSoftFall";
    } else {
        SetScriptFlag(AI_HARDLANDING, 1.0f);
        landingKey = speed < fatalFallSpeed ? "def_damageHardFall" : "def_damageFatalFall";
    }
    const char* damageDefName = spawnArgs.GetString(landingKey);
    if (damageDefName[0] == '\0' || damageScale <= 0.0f || noDamage) {
        return;
    }
    // A landing hurts without the pain reaction of a hit.
    painDebounceTime = gameLocal.time + painDelay + 1;
    Damage(nullptr, nullptr, direction, damageDefName, damageScale, NO_LOCATION);
}

void wqPlayer::LandOnGround(const traceResult_t& ground, const zkVec3& oldVelocity, const zkVec3& direction,
                            float volume, float damageScale) {
    if (GetBindMaster() == nullptr) {
        PlayCrashLandSound(ground, volume);
        gameLocal.AlertAI(this, spawnArgs.GetFloat("land_alert_radius", "400"));
    }
    zkEntity* landedOn = gameLocal.GetTraceEntity(ground);
    if (landedOn == nullptr || landedOn == gameLocal.entities[WORLD_ENTITY_NUMBER]) {
        return;
    }
    const zkVec3& normal = ground.c.normal;
    landedOn->ApplyImpulse(this, ground.c.contactId, ground.c.point, normal * (oldVelocity * normal));
    const char* fellOnto = spawnArgs.GetString("def_damageFellOnto");
    if (fellOnto[0] != '\0' && damageScale > 0.0f) {
        landedOn->Damage(this, this, direction, fellOnto, damageScale, NO_LOCATION);
    }
}

// ---- damage ----

void wqPlayer::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                      float damageScale, int location) {
    if (IsSpiritOrDeathWalking() && SpiritDamage(attacker, damageDefName, damageScale)) {
        return;
    }
    lastDamageTime = gameLocal.time;
    // Out of body the spirit rules above noted the attacker already.
    if (!gameLocal.isClient && !IsSpiritOrDeathWalking()) {
        RecordAttacker(attacker);
    }
    if (deathWalking && DeathWalkDamage(damageDefName, damageScale)) {
        return;
    }
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (attacker != nullptr && attacker != this && attacker->IsType(zkPlayer::Type)) {
        lastAttacker = gameLocal.HandleOf(attacker);
        attackerCreditEndTime =
            gameLocal.time + (physicsObj.HasGroundContacts() ? CREDIT_ON_GROUND_MS : CREDIT_AIRBORNE_MS);
    }
    if (gameLocal.isMultiplayer) {
        zkPlayer::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    } else {
        DamageSinglePlayer(inflictor, attacker, dir, damageDefName, damageDef, damageScale, location);
    }
    if (gameLocal.isMultiplayer && gameLocal.isServer) {
        ConfirmHit(attacker, IsSpiritOrDeathWalking() ? "snd_hitSpiritFeedback" : "snd_hitFeedback");
    }
    if (frozen && DefFlag(damageDef, "free_cocoon")) {
        Unfreeze();
    }
}

void wqPlayer::DamageSinglePlayer(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                                  const char* damageDefName, const zkDict* damageDef, float damageScale,
                                  int location) {
    const float scale = 2.0f * gameLocal.GetDDAValue() * damageScale;
    if (DefFlag(damageDef, "noGod")) {
        entityFlags.takedamage = true;
    }
    const int healthBefore = health;
    zkPlayer::Damage(inflictor, attacker, dir, damageDefName, scale, location);
    if (attacker != nullptr && attacker->IsType(wqMonsterAI::Type)) {
        auto* monster = static_cast<wqMonsterAI*>(attacker);
        monster->ddaHitCount++;
        // Health below 0 was never there to lose.
        monster->ddaDamageDealt += static_cast<float>(std::max(0, healthBefore - std::max(health, 0)));
    }
}

void wqPlayer::ConfirmHit(zkEntity* attacker, const char* feedbackSound) {
    zkEntity* credited = PilotOrSelf(attacker);
    if (credited == nullptr || !credited->IsType(zkPlayer::Type) || credited == this) {
        return;
    }
    auto* shooter = static_cast<zkPlayer*>(credited);
    // Only a listen server's own player hears it here: every other attacker,
    // and every attacker of a dedicated server, plays it on its own client.
    if (shooter != gameLocal.GetLocalPlayer()) {
        zkBitMsg msg;
        uint8_t buffer[8];
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(gameLocal.GetSpawnId(this), 32);
        shooter->ServerSendEvent(EVENT_HIT_CONFIRM, &msg, false, -1, shooter->entityNumber, false);
        return;
    }
    if (gameLocal.gameType == zkMultiplayerGame::GAME_TDM && shooter->GetTeam() == team) {
        shooter->StartSound("snd_hitTeamFeedback", SOUND_CHANNEL_ITEM, 0, false, nullptr);
        return;
    }
    shooter->StartSound(feedbackSound, SOUND_CHANNEL_ITEM, 0, false, nullptr);
    ShowHitMark();
}

void wqPlayer::ShowHitMark() {
    SetShaderParm(HIT_SHADE_PARM, HitShade(health));
    SetShaderParm(HIT_TIME_PARM, -2.0f * (static_cast<float>(gameLocal.time) * MS_TO_SECONDS));
}

// ---- death ----

void wqPlayer::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)location;
    if (ScriptFlag(AI_DEAD) != 0.0f) {
        return;
    }
    CancelEvents(&EV_Player_DamagePlayer);
    LeaveBodyAtDeath();
    if (gameLocal.isMultiplayer || !inventory.HasRequirement(wqInventory::REQUIRES_DEATHWALK) ||
        !DeathWalkMapPresent()) {
        finalDeath = true;
        spiritWalking = false;
        deathWalking = false;
    }
    if (InVehicle()) {
        EjectVehicle();
    }
    if (!gameLocal.isMultiplayer && gameLocal.difficultyManager != nullptr) {
        gameLocal.difficultyManager->RecordPlayerDeath(this, attacker);
    }
    if (attacker != nullptr && attacker->spawnArgs.GetInt("death_look_at", "0") != 0) {
        deathLookAtBone = attacker->spawnArgs.GetString("death_look_at_bone", "");
        deathCameraBone = attacker->spawnArgs.GetString("death_camera_bone", "");
        deathLookAtEntity = gameLocal.HandleOf(attacker);
    }
    LowerWeapon();
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        if (held->IsType(wqWeaponRifle::Type)) {
            static_cast<wqWeaponRifle*>(held)->ZoomOut();
        }
        held->LowerWeapon();
    }
    if (zkEntity* heldHand = gameLocal.EntityForHandle(hand); heldHand != nullptr && heldHand->IsType(wqHand::Type)) {
        static_cast<wqHand*>(heldHand)->PutAway();
    }
    if (finalDeath) {
        DieFinally(dir, damage);
    } else {
        placement_t here;
        here.origin = physicsObj.GetOrigin();
        here.axis = physicsObj.GetAxis();
        here.viewAxis = viewAxis;  // the view turned about the body's up only: the look's pitch would lean the body
        here.viewAngles = viewAngles;
        here.orientation = GetOrientation();
        DeathWalk(FindResurrectionPoint(here));
    }
    SetScriptFlag(AI_DEAD, 1.0f);
    if (gameLocal.isMultiplayer) {
        // A player script without death states would otherwise end the map at every death.
        if (scriptObject.GetFunction("Legs_Death") != nullptr) {
            SetAnimState(ANIMCHANNEL_LEGS, "Legs_Death", DEATH_ANIM_BLEND);
        }
        if (scriptObject.GetFunction("Torso_Death") != nullptr) {
            SetAnimState(ANIMCHANNEL_TORSO, "Torso_Death", DEATH_ANIM_BLEND);
        }
        animPrefix = "";
    }
    StartSound(gameLocal.isMultiplayer && IsFemaleModel() ? "snd_death_female" : "snd_death", SOUND_CHANNEL_VOICE, 0,
               false, nullptr);
    if (gameLocal.isMultiplayer) {
        gameLocal.multiplayerGame.PlayerDeath(this, KillCredit(attacker), inflictor, false);
    }
    UpdateVisuals();
    attackerCreditEndTime = 0;
}

// The server names the death-walk map; where it names none, a map that holds a death world of its own says so
// with its worldspawn's "deathwalkmap". A map with neither has nowhere to take the dead, who die for good.
bool wqPlayer::DeathWalkMapPresent() const {
    const char* map = gameLocal.serverInfo.GetString("deathwalkmap", "");
    if (map[0] == '\0' && gameLocal.worldEntity != nullptr) {
        map = gameLocal.worldEntity->spawnArgs.GetString("deathwalkmap", "");
    }
    return map[0] != '\0' && std::strcmp(map, "0") != 0;
}

void wqPlayer::LeaveBodyAtDeath() {
    if (!gameLocal.isMultiplayer) {
        if (!gameLocal.isClient) {
            SpawnDrops();
        }
        return;
    }
    StopSound(SOUND_CHANNEL_WALLWALK, false);
    StopSound(SOUND_CHANNEL_WALLWALK_LOOP, false);
    StopSound(SOUND_CHANNEL_SPIRIT, false);
    StopSound(SOUND_CHANNEL_SPIRIT_LOOP, false);
    LighterOff();
    if (!gameLocal.isServer) {
        return;
    }
    if (wqWeapon* held = GetWeapon(); held != nullptr && held->HasDropItem()) {
        const zkMat3 view = viewAngles.ToMat3();
        zkEntity* item = held->SpawnDropItem(view[0] * DROP_SPEED + view[2] * DROP_SPEED, 0, DROP_LIFE_MS, true);
        if (item != nullptr && held->IsType(wqWeaponSoulStripper::Type)) {
            item->spawnArgs.Set("def_droppedEnergyType", inventory.energyType);
        }
    }
    SpawnDrops();
}

void wqPlayer::DieFinally(const zkVec3& dir, int damage) {
    // A death walk's really-killing hit can leave health above 0: the final death leaves none.
    health = std::min(health, 0);
    if (gameLocal.isMultiplayer) {
        CancelEvents(&EV_Player_RespawnCleanup);
        PostEventMS(&EV_Player_RespawnCleanup, RESPAWN_CLEANUP_MS);
        if (gameLocal.isServer) {
            LeaveRagdollProxy(dir, damage);
        }
        Hide();
        minRespawnTime = gameLocal.time + MP_RESPAWN_MIN_MS;
        maxRespawnTime = gameLocal.time + MP_RESPAWN_MAX_MS;
    } else {
        physicsObj.SetContents(0);
        Hide();
        minRespawnTime = gameLocal.time + SP_RESPAWN_MIN_MS;
        maxRespawnTime = gameLocal.time + SP_RESPAWN_MAX_MS;
    }
    physicsObj.SetMovementType(MOVE_DEAD);
    if (zkEntity* held = GetWeaponEntity(); held != nullptr) {
        held->PostEventMS(&EV_ImmediateRemove, 0);
    }
    weapon = 0;
}

// The body is posed in the player's facing, turned about his up only: the pitch of his look would lean it over and
// sink it into the floor when he died looking up or down.
void wqPlayer::LeaveRagdollProxy(const zkVec3& dir, int damage) {
    StartRagdoll();
    physicsObj.SetContents(0);
    const char* proxyDef = spawnArgs.GetString("def_deathProxy_mp");
    wqSpiritProxy* proxy = proxyDef[0] != '\0' && gameLocal.FindEntityDef(proxyDef, false) != nullptr
                               ? wqSpiritProxy::CreateProxy(proxyDef, this, physicsObj.GetOrigin(),
                                                            physicsObj.GetAxis(), viewAxis, viewAngles,
                                                            GetOrientation())
                               : nullptr;
    if (proxy != nullptr) {
        zkVec3 push = dir;
        push.Normalize();
        push *= std::min(MAX_DEATH_PUSH, static_cast<float>(damage));
        const zkVec3 at = proxy->GetPhysics()->GetOrigin();
        proxy->GetPhysics()->AddForce(0, at, push * wqMPDeathProxy::CLIENT_FORCE_SCALE);
        if (proxy->IsType(wqMPDeathProxy::Type)) {
            static_cast<wqMPDeathProxy*>(proxy)->SetDeathVelocity(push);
        }
    }
    StopRagdoll();
}

zkPlayer* wqPlayer::KillCredit(zkEntity* attacker) const {
    if (attacker != nullptr && attacker->IsType(zkPlayer::Type)) {
        return static_cast<zkPlayer*>(attacker);
    }
    zkEntity* recent = gameLocal.time < attackerCreditEndTime ? gameLocal.EntityForHandle(lastAttacker) : nullptr;
    recent = PilotOrSelf(recent);
    return recent != nullptr && recent->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(recent) : nullptr;
}

void wqPlayer::Kill(bool delayRespawn, bool noDamage) {
    // A spectator has no body to kill: the base player only sends it flying free.
    if (noDamage || spectating) {
        zkPlayer::Kill(delayRespawn, noDamage);
        return;
    }
    if (noclip || health < 1 || deathWalking) {
        return;
    }
    if (IsSpiritWalking()) {
        StopSpiritWalk();
    }
    godmode = false;
    health = 0;
    if (InVehicle()) {
        EjectVehicle();
    }
    Damage(nullptr, nullptr, vec3Zero, "damage_suicide", 1.0f, NO_LOCATION);
    if (delayRespawn) {
        DelayRespawn();
    }
}

void wqPlayer::SpawnDrops() {
    std::vector<std::pair<zkStr, zkStr>> drops;
    for (const zkDictPair* pair = spawnArgs.MatchPrefix("def_drops"); pair != nullptr;
         pair = spawnArgs.MatchPrefix("def_drops", pair)) {
        const zkStr key = pair->GetKey();
        const bool jointKey = key.Length() >= JOINT_SUFFIX_LENGTH &&
                              zkStr::CompareNoCase(key.c_str() + key.Length() - JOINT_SUFFIX_LENGTH, "Joint") == 0;
        if (!jointKey && pair->GetValue()[0] != '\0') {
            drops.emplace_back(key, pair->GetValue());
        }
    }
    for (const auto& [key, className] : drops) {
        zkDict args;
        args.Set("classname", className.c_str());
        args.Set("monsterSpawnedBy", GetName());
        zkEntity* dropped = nullptr;
        if (!gameLocal.SpawnEntityDef(args, &dropped) || dropped == nullptr) {
            continue;
        }
        PlaceDrop(dropped, key);
    }
}

void wqPlayer::PlaceDrop(zkEntity* dropped, const zkStr& key) {
    const zkStr jointKey = key + "Joint";
    const char* jointName = spawnArgs.GetString(jointKey.c_str());
    zkVec3 origin;
    zkMat3 axis;
    if (jointName[0] == '\0') {
        origin = physicsObj.GetOrigin();
        axis = viewAxis;  // the body's facing: the look's pitch would tilt the drop
    } else {
        const int joint = animator.GetJointHandle(jointName);
        if (joint < 0 || !GetJointWorldTransformAt(joint, gameLocal.time, origin, axis)) {
            gameLocal.Printf("%s refers to invalid joint '%s' on entity '%s'\n", jointKey.c_str(), jointName,
                             GetName());
            origin = renderEntity.origin;
            axis = renderEntity.axis;
        }
    }
    dropped->SetOrigin(origin);
    dropped->SetAxis(axis);
}

// ---- the cocoon ----

// The cocoon locks the weapons until "<unfreeze>", as a grab does: with the weapon only lowered, the next
// weapon updates would raise it again and the cocooned player could fire.
void wqPlayer::Freeze(float seconds) {
    frozen = true;
    weaponsLocked = true;
    // The cocoon lets go of the weapon: the attack ends and a scope comes down.
    StopFiringAndZoomOut();
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        held->LowerWeapon();
    }
    LowerWeapon();
    CancelEvents(&EV_Player_Unfreeze);
    if (seconds > 0.0f) {
        PostEventSec(&EV_Player_Unfreeze, seconds);
    }
}

// Also the end of a grab: the weapons a grab or a cocoon locked are free again.
void wqPlayer::Unfreeze() {
    frozen = false;
    weaponsLocked = false;
    CancelEvents(&EV_Player_Unfreeze);
    if (zkEntity* held = GetWeaponEntity(); held != nullptr) {
        held->PostEventMS(&EV_Show, RISE_DELAY_MS);
        // The weapon's own event, found by its script name.
        if (const zkEventDef* rising = zkEventDef::FindEvent("weaponRising"); rising != nullptr) {
            held->PostEventMS(rising, RISE_DELAY_MS);
        }
    }
    if (zkEntity* master = GetBindMaster(); master != nullptr && master->RespondsTo(EV_Player_BindUnfroze)) {
        master->PostEventMS(&EV_Player_BindUnfroze, 0, static_cast<zkEntity*>(this));
    }
}

// ---- regeneration and difficulty ----

void wqPlayer::Event_RechargeHealth() {
    const int limit = spawnArgs.GetInt("healthRecharge", "25");
    const int delay = spawnArgs.GetInt("healthRechargeDelay", "1500");
    if (health > 0 && health < limit && !IsSpiritOrDeathWalking() && gameLocal.time - lastDamageTime >= delay) {
        health++;
    }
    CancelEvents(&EV_Player_RechargeHealth);
    PostEventSec(&EV_Player_RechargeHealth, SpawnPeriod("healthRechargeRate", "0.5"));
}

void wqPlayer::Event_RechargeRifleAmmo() {
    const int maximum = spawnArgs.GetInt("rifleAmmoRechargeMax", "20");
    // A map without rifle ammunition has nothing to recharge.
    if (const int type = wqInventory::ListedAmmoIndex("ammo_rifle"); type >= 0) {
        int& count = inventory.ammo[type];
        if (count < maximum && ScriptFlag(AI_ATTACK_HELD) == 0.0f) {
            count = std::min(count + RIFLE_RECHARGE_STEP, maximum);
        }
    }
    CancelEvents(&EV_Player_RechargeRifleAmmo);
    PostEventSec(&EV_Player_RechargeRifleAmmo, SpawnPeriod("rifleAmmoRechargeRate", "2"));
}

void wqPlayer::Event_DDAHeartBeat() {
    if (gameLocal.difficultyManager != nullptr) {
        gameLocal.difficultyManager->RecordStatistics(this);
    }
    CancelEvents(&EV_Player_DDAHeartBeat);
    PostEventMS(&EV_Player_DDAHeartBeat, ddaHeartbeatInterval);
}

bool wqPlayer::HuntedBy(zkEntity* ent) {
    if (!ent->IsType(wqMonsterAI::Type)) {
        return false;
    }
    auto* monster = static_cast<wqMonsterAI*>(ent);
    return !monster->entityFlags.isDormant && !monster->IsHidden() && monster->health > 0 &&
           monster->GetEnemy() == this && gameLocal.InPlayerPVS(monster);
}

void wqPlayer::Event_UpdateDDA() {
    ddaEnemyCount = 0;
    ddaProbability = 1.0f;
    int mask = 0;
    for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
        if (!HuntedBy(ent)) {
            continue;
        }
        const int index = ent->spawnArgs.GetInt("ddaIndex", "0");
        if (index == NO_DDA_INDEX) {
            continue;
        }
        // The manager warns about an index past its channels and reads channel 0 for it.
        if (gameLocal.difficultyManager != nullptr) {
            ddaProbability *= gameLocal.difficultyManager->DDA_GetProbability(static_cast<unsigned int>(index), health);
        }
        ddaEnemyCount++;
        // The difficulty update reads only the channels' bits: other indexes have none to set.
        if (index >= 0 && index < wqDDAManager::MAX_INDEXES) {
            mask |= 1 << index;
        }
    }
    if (gameLocal.difficultyManager != nullptr) {
        gameLocal.difficultyManager->UpdateDifficulty(mask);
    }
    CancelEvents(&EV_Player_UpdateDDA);
    PostEventSec(&EV_Player_UpdateDDA, SpawnPeriod("updateDDARate", "0.25"));
    if (g_printDDA.GetBool() && ddaEnemyCount > 0) {
        gameLocal.Printf("Probability [%.2f]\n", ddaProbability);
    }
}

void wqPlayer::Event_RespawnCleanup() {
    std::vector<zkEntity*> effects;
    for (zkEntity* part = GetTeamMaster(); part != nullptr; part = part->GetNextTeamEntity()) {
        if (part->IsType(wqEntityFx::Type) && part->GetBindMaster() == this) {
            effects.push_back(part);
        }
    }
    for (zkEntity* effect : effects) {
        effect->Unbind();
        if (!effect->entityFlags.noRemoveWhenUnbound) {
            effect->PostEventMS(&EV_ImmediateRemove, 0);
            if (gameLocal.isClient) {
                effect->Hide();
            }
        }
    }
}

// ---- script events ----

void wqPlayer::Event_DamagePlayer(zkEntity* inflictor, zkEntity* attacker, const zkVec3* dir, const char* damageDef,
                                  float scale, int location) {
    Damage(inflictor, attacker, dir != nullptr ? *dir : vec3Zero, damageDef, scale, location);
}

void wqPlayer::Event_GetDDAValue() { zkThread::ReturnFloat(gameLocal.GetDDAValue()); }
