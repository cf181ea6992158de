/*
 * Ties script events to the hunter's handlers and carries the hunter through spawning, damage,
 * death, and saving and loading. Spawn resets the counters, starts the flashlight delay, creates
 * the laser beam switched off and posts the first rush and retreat checks. The beam, the effects,
 * the ally and the cover nodes are held as entity handles, with 0 for none, and are looked up
 * again at each use. Killed gives up the light and the beam before the base class handles the
 * death. Save and Restore must list the same fields in the same order.
 */
#include "game/specific/monsters/hunter/Hunter.h"

#include "game/entity/EntityFx.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/ai/AINode.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/projectiles/Projectile.h"

extern const zkEventDef EV_ImmediateRemove;
// Posted by the portals the enemy passes through; declared with them.
extern const zkEventDef EV_WqEnemyPortal;

// The strings give the event's name and its argument types, and the quoted letter its return type.
// They have to agree with the handler's signature: "v" arrives as a const zkVec3*, "s" as a const
// char*, "d" as an int and "f" as a float, so "Ef" matches Event_TriggerDelay(zkEntity*, float).
const zkEventDef EV_Hunter_LaserOn("laserOn");
const zkEventDef EV_Hunter_LaserOff("laserOff");
const zkEventDef EV_Hunter_EscapePortal("escapePortal");
const zkEventDef EV_Hunter_AssignSniperFx("<assignSniperFx>", "e");
const zkEventDef EV_Hunter_KickAngle("kickAngle", "v");
const zkEventDef EV_Hunter_AssignFlashLightFx("<assignFlashLightFx>", "e");
const zkEventDef EV_Hunter_FlashLightOn("flashLightOn");
const zkEventDef EV_Hunter_FlashLightOff("flashLightOff");
const zkEventDef EV_Hunter_EnemyCanSee("enemyCanSee", nullptr, 'd');
const zkEventDef EV_Hunter_PrintAction("printAction", "s");
const zkEventDef EV_Hunter_GetAlly("getAlly", nullptr, 'e');
const zkEventDef EV_Hunter_TriggerDelay("triggerDelay", "Ef");
const zkEventDef EV_Hunter_CallBackup("callBackup", "f");
const zkEventDef EV_Hunter_SaySound("saySound", "s", 'f');
const zkEventDef EV_Hunter_CheckRush("<checkRush>");
const zkEventDef EV_Hunter_CheckRetreat("<checkRetreat>");
const zkEventDef EV_Hunter_SayEnemyInfo("sayEnemyInfo", nullptr, 'd');
const zkEventDef EV_Hunter_SetNextVoiceTime("setNextVoiceTime", "d");
const zkEventDef EV_Hunter_GetCoverNode("getCoverNode", nullptr, 'v');
const zkEventDef EV_Hunter_GetCoverPoint("getCoverPoint", nullptr, 'v');
const zkEventDef EV_Hunter_GetSightNode("getSightNode", nullptr, 'v');
const zkEventDef EV_Hunter_GetNearSightPoint("getNearSightPoint", nullptr, 'v');
const zkEventDef EV_Hunter_Blocked("<blocked>");
const zkEventDef EV_Hunter_GetEnemyPortal("getEnemyPortal", nullptr, 'e');
const zkEventDef EV_Hunter_EnemyVehicleDocked("enemyVehicleDocked", nullptr, 'd');

// An event reaches its handler through its row here, so a new event needs a definition above, a
// handler in the class and a row. The projectile events and EV_WqEnemyPortal are defined elsewhere
// and are only hooked up here.
ZK_CLASS_DECLARATION(wqMonsterAI, wqHunterSimple)
    ZK_EVENT(EV_Projectile_OnProjectileLaunch, wqHunterSimple::Event_OnProjectileLaunch)
    ZK_EVENT(EV_Projectile_OnProjectileHit, wqHunterSimple::Event_OnProjectileHit)
    ZK_EVENT(EV_Hunter_LaserOn, wqHunterSimple::Event_LaserOn)
    ZK_EVENT(EV_Hunter_LaserOff, wqHunterSimple::Event_LaserOff)
    ZK_EVENT(EV_Hunter_EscapePortal, wqHunterSimple::Event_EscapePortal)
    ZK_EVENT(EV_Hunter_AssignSniperFx, wqHunterSimple::Event_AssignSniperFx)
    ZK_EVENT(EV_Hunter_KickAngle, wqHunterSimple::Event_KickAngle)
    ZK_EVENT(EV_Hunter_AssignFlashLightFx, wqHunterSimple::Event_AssignFlashLightFx)
    ZK_EVENT(EV_Hunter_FlashLightOn, wqHunterSimple::Event_FlashLightOn)
    ZK_EVENT(EV_Hunter_FlashLightOff, wqHunterSimple::Event_FlashLightOff)
    ZK_EVENT(EV_Hunter_EnemyCanSee, wqHunterSimple::Event_EnemyCanSee)
    ZK_EVENT(EV_Hunter_PrintAction, wqHunterSimple::Event_PrintAction)
    ZK_EVENT(EV_Hunter_GetAlly, wqHunterSimple::Event_GetAlly)
    ZK_EVENT(EV_Hunter_TriggerDelay, wqHunterSimple::Event_TriggerDelay)
    ZK_EVENT(EV_Hunter_CallBackup, wqHunterSimple::Event_CallBackup)
    ZK_EVENT(EV_Hunter_SaySound, wqHunterSimple::Event_SaySound)
    ZK_EVENT(EV_Hunter_CheckRush, wqHunterSimple::Event_CheckRush)
    ZK_EVENT(EV_Hunter_CheckRetreat, wqHunterSimple::Event_CheckRetreat)
    ZK_EVENT(EV_Hunter_SayEnemyInfo, wqHunterSimple::Event_SayEnemyInfo)
    ZK_EVENT(EV_Hunter_SetNextVoiceTime, wqHunterSimple::Event_SetNextVoiceTime)
    ZK_EVENT(EV_Hunter_GetCoverNode, wqHunterSimple::Event_GetCoverNode)
    ZK_EVENT(EV_Hunter_GetCoverPoint, wqHunterSimple::Event_GetCoverPoint)
    ZK_EVENT(EV_Hunter_GetSightNode, wqHunterSimple::Event_GetSightNode)
    ZK_EVENT(EV_Hunter_GetNearSightPoint, wqHunterSimple::Event_GetNearSightPoint)
    ZK_EVENT(EV_Hunter_Blocked, wqHunterSimple::Event_Blocked)
    ZK_EVENT(EV_WqEnemyPortal, wqHunterSimple::Event_EnemyPortal)
    ZK_EVENT(EV_Hunter_GetEnemyPortal, wqHunterSimple::Event_GetEnemyPortal)
    ZK_EVENT(EV_Hunter_EnemyVehicleDocked, wqHunterSimple::Event_EnemyVehicleDocked)
ZK_END_CLASS

namespace {
constexpr int COVER_LIST_GRANULARITY = 16;
// A saved cover list longer than this is not a hunter's.
constexpr int MAX_SAVED_COVER_POINTS = 4096;
}  // namespace

wqHunterSimple::wqHunterSimple() { coverPoints.SetGranularity(COVER_LIST_GRANULARITY); }

wqHunterSimple::~wqHunterSimple() = default;

// The key is read as a whole number of seconds, so a value of 2 gives 2000 ms and fractions of a
// second cannot be set.
int wqHunterSimple::FlashlightDelayMs() const {
    return SecondsToMs(static_cast<float>(spawnArgs.GetInt("flashlight_delay", "0")));
}

void wqHunterSimple::Spawn() {
    flashlightOn = false;
    nextVoiceTime = 0;
    voiceTextEndTime = 0;
    rushCount = 0;
    retreatCount = 0;
    actionText = "";
    voiceText = "";
    flashlightLength = spawnArgs.GetFloat("flashlightLength", "90");
    // The light stays off until game time has gone past this moment: spawned at 5000 with a delay
    // of 2, the hunter can light up in the first frame after 7000. Even a zero delay keeps it dark
    // for the current frame, because FlashLightOn also refuses when the two times are equal.
    flashlightReadyTime = gameLocal.time + FlashlightDelayMs();
    SpawnLaser();
    spawnOrigin = physicsObj.GetOrigin();
    // Both checks are posted, not called, so they run from the event queue and not in the middle
    // of spawning.
    PostEventMS(&EV_Hunter_CheckRush, 0);
    PostEventMS(&EV_Hunter_CheckRetreat, 0);
}

void wqHunterSimple::SpawnLaser() {
    // Cleared first so that both early returns leave a hunter without a laser, a state that the
    // laser code and Killed handle by testing for null.
    laserBeam = 0;
    const char* declName = spawnArgs.GetString("def_beamLaser", "");
    if (declName[0] == '\0') {
        return;
    }
    wqBeamSystem* beam = wqBeamSystem::SpawnBeam(vec3Zero, declName, mat3Identity, false);
    if (beam == nullptr) {
        return;
    }
    laserBeam = gameLocal.HandleOf(beam);
    // The beam starts dark and waits for the laserOn event; until then UpdateLaserSight returns
    // early and neither aims it nor advances the kick spring.
    beam->Activate(false);
    const char* joint = spawnArgs.GetString("laser_bone", "");
    zkVec3 origin = beam->GetPhysics()->GetOrigin();
    zkMat3 axis;
    // When the joint cannot be found, the beam keeps the position it was spawned at.
    if (GetJointWorldTransformByName(joint, origin, axis)) {
        beam->SetOrigin(origin);
    }
    beam->BindToJoint(this, joint, false);
}

void wqHunterSimple::Show() {
    // Showing the hunter starts the delay over, so one that comes out of hiding is dark at first,
    // just as after spawning.
    flashlightReadyTime = gameLocal.time + FlashlightDelayMs();
    wqMonsterAI::Show();
}

void wqHunterSimple::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                            float damageScale, int location) {
    // An unknown damage name yields a null definition, which means no knockback; the damage still
    // goes to the base class.
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDef != nullptr && damageDef->GetInt("pain_knockback", "0") != 0) {
        // Raised before the base call so that whatever the base class runs in response to the hit
        // can already read it.
        AI_KNOCKBACK.Set(true);
    }
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    // The script gets seconds, not milliseconds: a hit at 12500 is stored as 12.5. The time is
    // stamped for each call, whatever the base class made of the damage.
    AI_LAST_DAMAGE_TIME.Set(static_cast<float>(gameLocal.time) * 0.001f);
}

void wqHunterSimple::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    // A hit on a hunter that is already dead just reports damage; the alert, the clean-up and the
    // base class's death handling are not run a second time.
    if (AI_DEAD.Get()) {
        AI_DAMAGE.Set(true);
        return;
    }
    // Whatever the radius, the enemy becomes the alert: monsters hear it within their own hearing range.
    if (zkEntity* foe = GetEnemy(); foe != nullptr) {
        gameLocal.AlertAI(foe, static_cast<float>(spawnArgs.GetInt("death_alert_radius", "800")));
    }
    FlashLightOff();
    if (zkEntity* beam = LaserBeam(); beam != nullptr) {
        // The removal is only posted, so the beam outlives this call for a moment. Unbinding it
        // and clearing the handle now detaches it from the dying hunter at once and keeps later
        // laser code from reaching it.
        beam->Unbind();
        beam->PostEventMS(&EV_ImmediateRemove, 0);
        laserBeam = 0;
    }
    wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
    // Run after the base class so that effects bound to the hunter during its death handling are
    // removed too.
    RemoveBoundEffects();
}

// Effects bound to the hunter go with it, unless they were made to outlive their master.
void wqHunterSimple::RemoveBoundEffects() { RemoveBindsOfType(zkEntityFx::Type); }

void wqHunterSimple::AcquireEnemy(zkActor* actor) {
    // A null actor counts as no hawk and leads to state_Combat, while TakeEnemy leaves the present
    // enemy in place.
    const bool hawk = actor != nullptr && actor->IsType(wqHawk::Type);
    SetStateFunction(GetScriptFunction(hawk ? "state_HawkCombat" : "state_Combat"));
    TakeEnemy(actor);
}

// No actor keeps the enemy the hunter has; a living hunter still forgets that its enemy died.
void wqHunterSimple::TakeEnemy(zkActor* actor) {
    if (actor != nullptr) {
        // The qualified name calls zkAI's version directly, bypassing virtual dispatch.
        zkAI::SetEnemy(actor);
    } else if (!AI_DEAD.Get()) {
        AI_ENEMY_DEAD.Set(false);
    }
}

void wqHunterSimple::Event_EnemyIsSpirit(zkEntity* player, zkEntity* proxy) {
    wqMonsterAI::Event_EnemyIsSpirit(player, proxy);
    // Counted from the moment the enemy turns spirit: with the default of 5 seconds, an event at
    // 20000 sets the next check to 25000.
    nextSpiritCheckTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("spirit_check_delay", "5"));
}

void wqHunterSimple::LinkScriptVariables() {
    wqMonsterAI::LinkScriptVariables();
    // Each row has the script's name, then a flag pointer or a number pointer, with the other left
    // null. A variable in the wrong column would not match its type. AI_ONGROUND is the one name
    // that differs from its member, AI_ONGROUND_HUNTER.
    const scriptBinding_t bindings[] = {
        {"AI_DIR", nullptr, &AI_DIR},
        {"AI_DIR_MOVEMENT", &AI_DIR_MOVEMENT, nullptr},
        {"AI_LAST_DAMAGE_TIME", nullptr, &AI_LAST_DAMAGE_TIME},
        {"AI_ENEMY_RUSH", &AI_ENEMY_RUSH, nullptr},
        {"AI_ENEMY_RETREAT", &AI_ENEMY_RETREAT, nullptr},
        {"AI_ENEMY_HEALTH_LOW", &AI_ENEMY_HEALTH_LOW, nullptr},
        {"AI_ENEMY_RESURRECTED", &AI_ENEMY_RESURRECTED, nullptr},
        {"AI_ALLOW_ORDERS", &AI_ALLOW_ORDERS, nullptr},
        {"AI_ONGROUND", &AI_ONGROUND_HUNTER, nullptr},
        {"AI_ENEMY_SHOOTABLE", &AI_ENEMY_SHOOTABLE, nullptr},
        {"AI_ENEMY_LAST_SEEN", nullptr, &AI_ENEMY_LAST_SEEN},
        {"AI_SHOTBLOCK", &AI_SHOTBLOCK, nullptr},
        {"AI_NEXT_DIR_TIME", nullptr, &AI_NEXT_DIR_TIME},
        {"AI_BLOCKED_FAILSAFE", &AI_BLOCKED_FAILSAFE, nullptr},
        {"AI_KNOCKBACK", &AI_KNOCKBACK, nullptr},
    };
    BindScriptVariables(bindings, sizeof(bindings) / sizeof(bindings[0]));
}

void wqHunterSimple::PrintDebugInfo() const {
    wqMonsterAI::PrintDebugInfo();
    const zkEntity* partner = GetAllyEntity();
    gameLocal.Printf("  Ally: %s\n", partner != nullptr ? partner->GetName() : "none");
    gameLocal.Printf("  Allow Movement: %s\n", allowMove ? "yes" : "no");
    gameLocal.Printf("  Turn rate : %f\n", turn_rate);
    if (coverPoints.Num() == 0) {
        return;
    }
    gameLocal.Printf("  Cover Points:\n");
    for (int i = 0; i < coverPoints.Num(); i++) {
        // A listed node may have been removed since its handle was stored, so handles that no
        // longer resolve are skipped.
        zkEntity* node = gameLocal.EntityForHandle(coverPoints[i]);
        if (node == nullptr) {
            continue;
        }
        // Area 0 stands for no reachable area.
        const bool reachable = ReachableArea(node->GetPhysics()->GetOrigin()) != 0;
        gameLocal.Printf(reachable ? "    %s: ^2 REACHABLE\n" : "    %s: ^1NOT REACHABLE\n", node->GetName());
    }
}

// ---- persistence ----

void wqHunterSimple::Save(zkSaveGame* savefile) const {
    // The order of these writes is the save format: adding, dropping or moving one means the same
    // change in Restore, or every later field is read from the wrong place.
    savefile->WriteInt(laserBeam);
    savefile->WriteVec3(avoidDestination);
    savefile->WriteAngles(kickAngles);
    savefile->WriteAngles(kickVelocity);
    savefile->WriteFloat(flashlightLength);
    savefile->WriteInt(sniperFx);
    savefile->WriteInt(ally);
    // A constant zero fills this slot, as it does two more below; Restore reads each into a
    // throwaway variable to stay in step.
    savefile->WriteInt(0);
    savefile->WriteInt(flashlightFx);
    savefile->WriteBool(flashlightOn);
    savefile->WriteInt(voiceTextEndTime);
    savefile->WriteInt(0);
    savefile->WriteFloat(lastEnemyDistance);
    savefile->WriteInt(0);
    savefile->WriteInt(nextVoiceTime);
    savefile->WriteVec3(spawnOrigin);
    savefile->WriteInt(flashlightReadyTime);
    savefile->WriteInt(enemyPortal);
    savefile->WriteVec3(failSafePosition);
    savefile->WriteInt(nextFailSafeCheckTime);
    savefile->WriteInt(nextSpiritCheckTime);
    // The count goes ahead of the handles because Restore needs it to know how many to read.
    savefile->WriteInt(coverPoints.Num());
    for (int i = 0; i < coverPoints.Num(); i++) {
        savefile->WriteInt(coverPoints[i]);
    }
}

void wqHunterSimple::Restore(zkRestoreGame* savefile) {
    int reserved = 0;
    savefile->ReadInt(laserBeam);
    savefile->ReadVec3(avoidDestination);
    savefile->ReadAngles(kickAngles);
    savefile->ReadAngles(kickVelocity);
    savefile->ReadFloat(flashlightLength);
    savefile->ReadInt(sniperFx);
    savefile->ReadInt(ally);
    savefile->ReadInt(reserved);
    savefile->ReadInt(flashlightFx);
    savefile->ReadBool(flashlightOn);
    savefile->ReadInt(voiceTextEndTime);
    savefile->ReadInt(reserved);
    savefile->ReadFloat(lastEnemyDistance);
    savefile->ReadInt(reserved);
    savefile->ReadInt(nextVoiceTime);
    savefile->ReadVec3(spawnOrigin);
    savefile->ReadInt(flashlightReadyTime);
    savefile->ReadInt(enemyPortal);
    savefile->ReadVec3(failSafePosition);
    savefile->ReadInt(nextFailSafeCheckTime);
    savefile->ReadInt(nextSpiritCheckTime);
    int count = 0;
    savefile->ReadInt(count);
    // The count comes from the save, so it is checked before it drives the loop: 0 to 4096 pass,
    // while -1 or 4097 is reported as an error.
    if (count < 0 || count > MAX_SAVED_COVER_POINTS) {
        savefile->Error("hunter '%s' has %d cover points", GetName(), count);
    }
    savefile->CheckCount(count, static_cast<int>(sizeof(int)), "hunter cover points");
    // Emptied first so that the loaded handles replace the old ones and are not added to them.
    coverPoints.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        coverPoints.Append(handle);
    }
    // These five are not in the save and start afresh. AddAimError flips missToggle before using
    // it, so if the first launch after loading is a miss, its pitch error is negative.
    missToggle = false;
    rushCount = 0;
    retreatCount = 0;
    actionText = "";
    voiceText = "";
}

// ---- small events ----

void wqHunterSimple::Event_AssignSniperFx(zkEntity* fx) { sniperFx = gameLocal.HandleOf(fx); }

// Answers the event that LightUp hands to the effect spawner. Without this handle FlashLightOff
// could not find the effect to remove it.
void wqHunterSimple::Event_AssignFlashLightFx(zkEntity* fx) { flashlightFx = gameLocal.HandleOf(fx); }

void wqHunterSimple::Event_PrintAction(const char* text) { actionText = text; }

void wqHunterSimple::Event_SetNextVoiceTime(int time) { nextVoiceTime = time; }

void wqHunterSimple::Event_Blocked() {
    AI_NEXT_DIR_TIME.Set(0.0f);
    // The blocked move is ended with the result for a finished one, not with a failure.
    StopMove(MOVERESULT_DONE);
}

// In these four the zero vector doubles as "nothing found", so a script has to test for it before
// using the result as a destination.
void wqHunterSimple::Event_GetCoverNode() { zkThread::ReturnVector(FindCoverNode()); }
void wqHunterSimple::Event_GetCoverPoint() { zkThread::ReturnVector(FindCoverPoint()); }
void wqHunterSimple::Event_GetSightNode() { zkThread::ReturnVector(FindSightNode()); }
void wqHunterSimple::Event_GetNearSightPoint() { zkThread::ReturnVector(FindNearSightPoint()); }
