/*
 * Drives a flying monster that sprays acid, launches pods, and grabs and bites its enemy, mainly
 * through events, some of which it posts to itself. A bind controller, spawned along with it and
 * bound to it, does the holding; grabbing, biting and letting go all ask that controller who is
 * held. Pods announce themselves by event and are kept as handles, which the ticker prunes. Acid
 * and pods leave through LaunchProjectileAtPoint, which settles projectile, muzzle and aim before
 * SpreadShots fires. Losing health, dying or changing enemy releases whoever is held.
 */
#include "game/specific/monsters/Gasbag.h"

#include <cmath>

#include "baselib/math/Math.h"
#include "framework/TraceResult.h"
#include "game/actors/AFEntity.h"
#include "game/anim/AnimTypes.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/DeathProxies.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "game/specific/weapons/Weapon.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_GasbagPod_NewPod;
extern const zkEventDef EV_Player_Unfreeze;
extern const zkEventDef EV_Player_BindUnfroze;

const zkEventDef EV_Gasbag_AcidBlast("acidBlast");
const zkEventDef EV_Gasbag_AcidDrip("<acidDrip>");
const zkEventDef EV_Gasbag_DeathCloud("<deathCloud>");
const zkEventDef EV_Gasbag_LaunchPod("launchPod");
const zkEventDef EV_Gasbag_SpawnBlastDebris("<spawnBlastDebris>");
const zkEventDef EV_Gasbag_ChargeEnemy("chargeEnemy");
// The last argument is the type of the answer and must match the handler: 'f' goes with
// zkThread::ReturnFloat and 'd' with zkThread::ReturnInt.
const zkEventDef EV_Gasbag_GrabEnemy("grabEnemy", nullptr, 'f');
const zkEventDef EV_Gasbag_BiteEnemy("biteEnemy");
const zkEventDef EV_Gasbag_GrabCheck("grabCheck", nullptr, 'd');
const zkEventDef EV_Gasbag_MoveToGrabPosition("moveToGrabPosition");
const zkEventDef EV_Gasbag_CheckRange("checkRange", nullptr, 'd');
const zkEventDef EV_Gasbag_EnemyRangeZ("enemyRangeZ", nullptr, 'f');

// Two entries answer events of other classes: a new pod reports through EV_GasbagPod_NewPod, and
// the direct move reuses the handler of wqMonsterAI.
ZK_CLASS_DECLARATION(wqMonsterAI, wqGasbagSimple)
    ZK_EVENT(EV_Gasbag_AcidBlast, wqGasbagSimple::Event_AcidBlast)
    ZK_EVENT(EV_Gasbag_AcidDrip, wqGasbagSimple::Event_AcidDrip)
    ZK_EVENT(EV_Gasbag_DeathCloud, wqGasbagSimple::Event_DeathCloud)
    ZK_EVENT(EV_Gasbag_LaunchPod, wqGasbagSimple::Event_LaunchPod)
    ZK_EVENT(EV_GasbagPod_NewPod, wqGasbagSimple::Event_NewPod)
    ZK_EVENT(EV_Gasbag_SpawnBlastDebris, wqGasbagSimple::Event_SpawnBlastDebris)
    ZK_EVENT(EV_Gasbag_ChargeEnemy, wqGasbagSimple::Event_ChargeEnemy)
    ZK_EVENT(EV_Gasbag_GrabEnemy, wqGasbagSimple::Event_GrabEnemy)
    ZK_EVENT(EV_Gasbag_BiteEnemy, wqGasbagSimple::Event_BiteEnemy)
    ZK_EVENT(EV_SphereBoss_DirectMoveToPosition, wqMonsterAI::Event_DirectMoveToPosition)
    ZK_EVENT(EV_Player_BindUnfroze, wqGasbagSimple::Event_BindUnfroze)
    ZK_EVENT(EV_Gasbag_GrabCheck, wqGasbagSimple::Event_GrabCheck)
    ZK_EVENT(EV_Gasbag_MoveToGrabPosition, wqGasbagSimple::Event_MoveToGrabPosition)
    ZK_EVENT(EV_Gasbag_CheckRange, wqGasbagSimple::Event_CheckRange)
    ZK_EVENT(EV_Gasbag_EnemyRangeZ, wqGasbagSimple::Event_EnemyRangeZ)
ZK_END_CLASS

namespace {

constexpr int POD_LIST_GRANULARITY = 16;
constexpr float DRIP_DROP = 128.0f;
constexpr int DEATH_BLEND_MS = 300;
constexpr int DEATH_FADE_DELAY_MS = 2500;
constexpr float DEATH_FADE_LENGTH_MS = 8000.0f;
constexpr float ACID_HISS_DELAY_SECONDS = 1.5f;
constexpr int DEATH_ANIM_CHANNEL = ANIMCHANNEL_TORSO;

// A whole number from 0 to n - 1, so 100 + Draw(100) gives 100 to 199; n must not be zero.
int Draw(int n) { return gameLocal.RandomInt() % n; }

bool IsPod(const zkEntity* ent) {
    // The class is looked up by name, so no pod header is needed here; if no such class is
    // registered, nothing counts as a pod.
    const zkTypeRecord* pod = zkClass::GetClass("wqPod");
    return ent != nullptr && pod != nullptr && ent->IsType(*pod);
}

}  // namespace

wqGasbagSimple::wqGasbagSimple() { pods.SetGranularity(POD_LIST_GRANULARITY); }

// A player still bound to the gasbag must be unbound and unfrozen before it goes, or nobody would
// be left to do it.
wqGasbagSimple::~wqGasbagSimple() {
    zkEntity* foe = GetEnemy();
    if (foe != nullptr && foe->IsBoundTo(this) && foe->IsType(wqPlayer::Type)) {
        foe->Unbind();
        foe->ProcessEvent(&EV_Player_Unfreeze);
    }
}

void wqGasbagSimple::Spawn() {
    SetMoveType(MOVEMODE_FLY);
    podRange = spawnArgs.GetFloat("podRange", "250");
    acidDrips = 0;
    nextDamageFxTime = 0;
    SetUpBindController();
}

void wqGasbagSimple::SetUpBindController() {
    zkEntity* spawned = gameLocal.SpawnObject(spawnArgs.GetString("def_bindController", ""));
    // A missing or wrong definition leaves the handle at 0. The gasbag still works but cannot
    // grab, so callers of GetBindController must expect null.
    if (spawned == nullptr || !spawned->IsType(wqBindController::Type)) {
        bindController = 0;
        return;
    }
    auto* controller = static_cast<wqBindController*>(spawned);
    bindController = gameLocal.HandleOf(controller);
    controller->entityFlags.networkSync = false;
    controller->SetBindParms(spawnArgs.GetString("boundanim", ""), spawnArgs.GetString("def_tractorhand", ""),
                             spawnArgs.GetFloat("yawlimit", "180"), 0.0f);
    controller->Bind(this, true);
    // Set after the bind, so the offset is taken from the gasbag. Event_MoveToGrabPosition
    // subtracts the same key to bring this spot onto the enemy.
    controller->SetOrigin(DictVector(spawnArgs, "grab_offset", "0 0 0"));
    controller->SetNeverDormant(true);
}

// The pod range and the damage effect time are not written; Restore reads the one from the spawn
// key again and resets the other.
void wqGasbagSimple::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(acidDrips);
    savefile->WriteInt(pods.Num());
    for (int i = 0; i < pods.Num(); i++) {
        savefile->WriteInt(pods[i]);
    }
    savefile->WriteInt(bindController);
}

// The saved controller is the one in use: the spawn steps are repeated without
// spawning a spare controller that nothing would refer to. The move type is the
// saved one: a killed gasbag set to fly again would drift off where it died.
void wqGasbagSimple::Restore(zkRestoreGame* savefile) {
    podRange = spawnArgs.GetFloat("podRange", "250");
    savefile->ReadInt(acidDrips);
    int count = 0;
    savefile->ReadInt(count);
    // A negative count can only come from a bad save and is reported before the list is rebuilt.
    if (count < 0) {
        savefile->Error("wqGasbagSimple::Restore: %d pods", count);
    }
    pods.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        pods.Append(handle);
    }
    savefile->ReadInt(bindController);
    // Zero lets the first hit after loading show its effect at once.
    nextDamageFxTime = 0;
}

void wqGasbagSimple::LinkScriptVariables() {
    // The base class links its own variables first; the ones below are added to them. Each row
    // fills just one slot, the second column for flags and the third for numbers.
    wqMonsterAI::LinkScriptVariables();
    const scriptBinding_t bindings[] = {
        {"AI_PODCOUNT", nullptr, &AI_PODCOUNT},
        {"AI_CHARGEDONE", &AI_CHARGEDONE, nullptr},
        {"AI_SWOOP", &AI_SWOOP, nullptr},
        {"AI_DODGEDAMAGE", nullptr, &AI_DODGEDAMAGE},
    };
    BindScriptVariables(bindings, sizeof(bindings) / sizeof(bindings[0]));
}

wqBindController* wqGasbagSimple::GetBindController() const {
    zkEntity* ent = gameLocal.EntityForHandle(bindController);
    // The type is checked on each lookup, so a handle that now leads to another kind of entity
    // gives null rather than a bad cast.
    return ent != nullptr && ent->IsType(wqBindController::Type) ? static_cast<wqBindController*>(ent) : nullptr;
}

zkEntity* wqGasbagSimple::HeldEntity() const {
    const wqBindController* controller = GetBindController();
    return controller != nullptr ? controller->GetBoundEntity() : nullptr;
}

// Does nothing when no one is held, so it can be called freely from Damage, Killed and SetEnemy. A
// player is unfrozen before being detached; other entities are just detached.
void wqGasbagSimple::ReleaseHeld() {
    zkEntity* held = HeldEntity();
    if (held == nullptr) {
        return;
    }
    if (held->IsType(wqPlayer::Type)) {
        held->ProcessEvent(&EV_Player_Unfreeze);
    }
    GetBindController()->Detach();
}

// The player's weapons stay down until the grab lets go of it.
void wqGasbagSimple::LockWeapons(wqPlayer* player) {
    player->weaponsLocked = true;
    if (wqWeapon* held = player->GetWeapon(); held != nullptr) {
        held->LowerWeapon();
    }
}

// ---- acid and pods ----

zkEntity* wqGasbagSimple::AcidTarget(zkEntity* foe) const {
    // Looks for the pod closest to the enemy, so that acid is aimed at a pod when one is near it.
    // The box only gathers candidates, at most MAX_POD_CANDIDATES of them; the distance test then
    // cuts it down to a sphere. With a range of 250, a pod at (200, 200, 0) from the enemy is in
    // the box but about 283 away and is passed over. With no pod in range the enemy itself is the
    // target.
    const zkVec3& centre = foe->GetPhysics()->GetOrigin();
    const zkBounds box(centre - zkVec3(podRange, podRange, podRange), centre + zkVec3(podRange, podRange, podRange));
    zkEntity* touching[MAX_POD_CANDIDATES];
    const int count = gameLocal.clip.EntitiesTouchingBounds(box, -1, touching, MAX_POD_CANDIDATES);
    zkEntity* target = foe;
    float best = podRange;
    for (int i = 0; i < count; i++) {
        if (!IsPod(touching[i])) {
            continue;
        }
        const float distance = (touching[i]->GetPhysics()->GetOrigin() - centre).Length();
        if (distance < best) {
            best = distance;
            target = touching[i];
        }
    }
    return target;
}

void wqGasbagSimple::Event_AcidBlast() {
    zkEntity* foe = GetEnemy();
    // The event may come when the gasbag is dead or has lost its enemy; then neither the shot nor
    // the debris and drips follow.
    if (health < 1 || foe == nullptr) {
        return;
    }
    zkEntity* target = AcidTarget(foe);
    wqFxInfo info;
    info.SetBindEntity(this);
    info.SetRemoveWhenDone(true);
    const zkVec3 down = physicsObj.GetOrigin() - zkVec3(0.0f, 0.0f, FIRE_FX_DROP);
    SpawnFx(spawnArgs.GetString("fx_fire", ""), down, foe->GetPhysics()->GetGravityNormal().ToMat3(), &info, false);
    LaunchProjectile(spawnArgs.GetString("acidbone", "LmbRt"), target, false,
                     gameLocal.FindEntityDefDict(spawnArgs.GetString("def_projectile", ""), false));
    PostEventMS(&EV_Gasbag_SpawnBlastDebris, 100 + Draw(100));
    // One to three drips follow the blast. The count must be set here, as Event_AcidDrip takes one
    // off before it fires and posts itself again only while some remain: a count of 3 gives
    // exactly three drips.
    acidDrips = 1 + Draw(3);
    PostEventMS(&EV_Gasbag_AcidDrip, 200 + Draw(100));
}

void wqGasbagSimple::Event_AcidDrip() {
    acidDrips--;
    const zkVec3 random = wqUtils::RandomVector();
    // The aim point lies 128 units below the gasbag, shifted by a random vector scaled by 0 to 19,
    // so the drips do not all fall on one line.
    const zkVec3 target = physicsObj.GetOrigin() - zkVec3(0.0f, 0.0f, DRIP_DROP) + random * Draw(20);
    FireAcid("def_drip_projectile", "projectile_acidspray_gasbag", target);
    if (acidDrips >= 1) {
        PostEventMS(&EV_Gasbag_AcidDrip, 200 + Draw(100));
    }
}

// The given default definition is used when the droplet or pod key is absent. The cone is never
// applied, because these shots may go straight down.
void wqGasbagSimple::FireAcid(const char* defKey, const char* defaultDef, const zkVec3& target) {
    LaunchProjectileAtPoint(spawnArgs.GetString("acidbone", "LmbRt"), target, false,
                            gameLocal.FindEntityDefDict(spawnArgs.GetString(defKey, defaultDef), false));
}

void wqGasbagSimple::Event_LaunchPod() {
    if (health < 1) {
        return;
    }
    zkVec3 target;
    if (zkEntity* foe = GetEnemy(); foe != nullptr) {
        target = foe->IsType(zkActor::Type) ? static_cast<zkActor*>(foe)->GetEyePosition()
                                            : foe->GetPhysics()->GetOrigin();
        // Draws of 31 to 99 scatter the pod, which is 69 launches in 100, by up to 50 units either
        // way in x and y. The others go exactly at the enemy.
        if (Draw(100) > 30) {
            target.x += 100.0f * gameLocal.RandomFraction() - 50.0f;
            target.y += 100.0f * gameLocal.RandomFraction() - 50.0f;
        }
    } else {
        // Without an enemy the pod is dropped: the point is 10 units down and less than about 10
        // to the side.
        const float x = 10.0f * gameLocal.RandomFraction();
        const float y = 10.0f * gameLocal.RandomFraction();
        target = physicsObj.GetOrigin() + zkVec3(x, y, -10.0f);
    }
    FireAcid("def_pod_projectile", "projectile_gasbag_pod", target);
}

void wqGasbagSimple::Event_NewPod(zkEntity* pod) {
    pods.Append(gameLocal.HandleOf(pod));
    AI_PODCOUNT.Set(static_cast<float>(pods.Num()));
    // The ticker has to run while there are pods, since it is what notices that they are gone; it
    // switches itself off when the list is empty.
    BecomeActive(THINK_TICKER);
}

void wqGasbagSimple::Ticker() {
    for (int i = 0; i < pods.Num();) {
        // The index stays put after a removal, because the next handle has moved into its place;
        // advancing would skip it.
        if (gameLocal.EntityForHandle(pods[i]) == nullptr) {
            pods.RemoveIndex(i);
        } else {
            i++;
        }
    }
    AI_PODCOUNT.Set(static_cast<float>(pods.Num()));
    if (pods.Num() == 0) {
        BecomeInactive(THINK_TICKER);
    }
}

void wqGasbagSimple::Event_SpawnBlastDebris() {
    zkDict args;
    const zkVec3 origin = physicsObj.GetOrigin() + DictVector(spawnArgs, "blast_debris_offset", "0 0 128");
    args.Set("origin", origin.ToString(2));
    gameLocal.SpawnObject("debrisSpawner_gasbag_fire", &args);
}

// ---- charging, grabbing and biting ----

void wqGasbagSimple::StopAndFlyDirect(const zkVec3& goal) {
    fly_offset = 0;
    DirectMoveToPosition(goal);
}

void wqGasbagSimple::Event_ChargeEnemy() {
    AI_CHARGEDONE.Set(true);
    StopMove(MOVERESULT_NO_DESTINATION);
    zkEntity* foe = GetEnemy();
    // An enemy that is already bound, to this gasbag or to anything else, is not charged; the old
    // move has been stopped all the same.
    if (foe != nullptr && !foe->IsBound()) {
        StopAndFlyDirect(foe->IsType(zkActor::Type) ? static_cast<zkActor*>(foe)->GetEyePosition()
                                                    : foe->GetPhysics()->GetOrigin());
    }
}

void wqGasbagSimple::Event_MoveToGrabPosition() {
    StopMove(MOVERESULT_NO_DESTINATION);
    zkEntity* foe = GetEnemy();
    if (foe != nullptr && !foe->IsBound()) {
        // Aims the grab spot, not the gasbag's own origin, at the enemy. With an offset of (0, 0,
        // -50) and an enemy at height 100, the gasbag flies to height 150.
        StopAndFlyDirect(foe->GetPhysics()->GetOrigin() - DictVector(spawnArgs, "grab_offset", "0 0 0"));
    }
}

// Every reason to refuse is tested before anything changes, so a failed grab leaves the player's
// weapons alone. It needs an unbound enemy and a controller that holds nobody, and it never takes
// a wqHawk or a player in spirit form or death walking.
bool wqGasbagSimple::GrabEnemy() {
    zkEntity* foe = GetEnemy();
    wqBindController* controller = GetBindController();
    if (foe == nullptr || foe->IsBound() || controller == nullptr || controller->GetBoundEntity() != nullptr ||
        foe->IsType(wqHawk::Type)) {
        return false;
    }
    if (foe->IsType(wqPlayer::Type)) {
        auto* player = static_cast<wqPlayer*>(foe);
        if (player->IsSpiritOrDeathWalking() || player->TestBodyBounds()) {
            return false;
        }
        LockWeapons(player);
    }
    controller->Attach(foe, false, 0, vec3Zero);
    // The enemy is attached by now, so the zero origin is relative to what holds it and puts it at
    // the grab spot rather than at the centre of the world.
    foe->SetOrigin(vec3Zero);
    return true;
}

void wqGasbagSimple::Event_GrabEnemy() { zkThread::ReturnFloat(GrabEnemy() ? 1.0f : 0.0f); }

void wqGasbagSimple::Event_BiteEnemy() {
    zkEntity* foe = GetEnemy();
    // Only the current enemy can be bitten, and only while the controller holds it; a bite that
    // comes after a release does nothing.
    if (foe == nullptr || foe != HeldEntity()) {
        return;
    }
    if (foe->IsType(wqSpiritProxy::Type)) {
        const int elapsed = gameLocal.time - static_cast<wqSpiritProxy*>(foe)->GetActivationTime();
        if (elapsed < SPIRIT_BITE_GRACE_MS) {
            if (scriptThread != nullptr) {
                scriptThread->WaitMS(elapsed + 250);
            }
            // Bites already queued are cancelled before the new one is posted, so that a single
            // repeat is pending while the proxy is too young to be bitten.
            CancelEvents(&EV_Gasbag_BiteEnemy);
            PostEventMS(&EV_Gasbag_BiteEnemy, elapsed + 100);
            return;
        }
    }
    // The enemy is let go before it is hurt, so whatever the damage sets off finds it no longer
    // held.
    GetBindController()->Detach();
    foe->Damage(this, this, vec3Zero, spawnArgs.GetString("def_damage_bite", ""), 1.0f, -1);
}

void wqGasbagSimple::Event_BindUnfroze(zkEntity* ent) {
    zkEntity* foe = GetEnemy();
    // The entity that was unfrozen must be both the enemy and the one held. It is only detached,
    // and no unfreeze event is sent back to it.
    if (foe != nullptr && foe == ent && foe == HeldEntity()) {
        GetBindController()->Detach();
        return;
    }
    gameLocal.Warning("Gasbag received BindUnfroze event but enemy is not bound to it.\n");
}

void wqGasbagSimple::Event_GrabCheck() {
    const zkEntity* foe = GetEnemy();
    zkThread::ReturnInt(foe != nullptr && foe->IsBoundTo(this) ? 1 : 0);
}

void wqGasbagSimple::Event_CheckRange() {
    const zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    // Any enemy but a player uses one fixed range. For a player it moves with the difficulty value
    // between the two keys: 200 and 600 with a value of 0.5 give 400. A distance equal to the
    // range still counts as within it.
    float range = NON_PLAYER_RANGE;
    if (foe->IsType(wqPlayer::Type)) {
        const float least = spawnArgs.GetFloat("dda_range_min", "0");
        const float most = spawnArgs.GetFloat("dda_range_max", "0");
        range = least + gameLocal.GetDDAValue() * (most - least);
    }
    const float distance = (foe->GetPhysics()->GetOrigin() - physicsObj.GetOrigin()).Length();
    zkThread::ReturnInt(distance <= range ? 1 : 0);
}

// Positive when the enemy was seen above the gasbag. It uses the remembered position, so it has an
// answer even when the enemy is out of sight.
void wqGasbagSimple::Event_EnemyRangeZ() { zkThread::ReturnFloat(visibleEnemyPos.z - physicsObj.GetOrigin().z); }

// ---- overrides ----

void wqGasbagSimple::FlyTurn() {
    zkEntity* goal = gameLocal.EntityForHandle(move.goalEntity);
    // Facing the enemy comes first, but not in a swoop, where the gasbag looks along its flight
    // instead. The remembered position serves both for a visible enemy and for a move that asks to
    // face it.
    if (!AI_SWOOP.Get() && (AI_ENEMY_VISIBLE.Get() || move.command == MOVE_FACE_ENEMY)) {
        TurnTowardPoint(visibleEnemyPos);
    } else if (move.command == MOVE_FACE_ENTITY && goal != nullptr) {
        TurnTowardPoint(goal->GetPhysics()->GetOrigin());
    } else if (move.speed > 0.1f) {
        const zkVec3& velocity = physicsObj.GetLinearVelocity();
        // Only horizontal speed gives a heading. Rising or sinking almost straight would make the
        // yaw jump about, so below roughly 0.3 units a second the old heading is kept.
        if (velocity.x * velocity.x + velocity.y * velocity.y > 0.1f) {
            TurnTowardYaw(velocity.ToYaw());
        }
    }
    Turn();
}

int wqGasbagSimple::ReactionTo(const zkEntity* ent) const {
    // Zero means no reaction. These cases are settled before the base class is asked, which
    // therefore always gets a real entity.
    if (noCombat || ent == nullptr || ent->IsType(wqDeathProxy::Type)) {
        return 0;
    }
    if (ent->IsType(wqMonsterAI::Type) && static_cast<const wqMonsterAI*>(ent)->neverTarget) {
        return 0;
    }
    return zkAI::ReactionTo(ent);
}

void wqGasbagSimple::SetEnemy(zkActor* newEnemy) {
    // Release comes first because biting works only on the current enemy; someone held across a
    // change of enemy could no longer be bitten. It happens even if the new enemy is the same one.
    ReleaseHeld();
    wqMonsterAI::SetEnemy(newEnemy);
}

void wqGasbagSimple::Event_EnemyIsSpirit(zkEntity* player, zkEntity* proxy) {
    wqMonsterAI::Event_EnemyIsSpirit(player, proxy);
    // If the player is still held after the base class has reacted, it is let go and gets its
    // weapons back. GrabEnemy then tries whoever is the enemy now; the detach has to come before
    // it, as a controller that holds someone refuses a new grab.
    if (player != nullptr && player == HeldEntity()) {
        GetBindController()->Detach();
        if (player->IsType(wqPlayer::Type)) {
            static_cast<wqPlayer*>(player)->UnlockWeaponAfterGrab();
        }
        GrabEnemy();
    }
}

void wqGasbagSimple::Event_EnemyIsPhysical(zkEntity* player, zkEntity* proxy) {
    wqMonsterAI::Event_EnemyIsPhysical(player, proxy);
    // The player is back in its body and still held, so its weapons are locked again.
    if (player != nullptr && player == HeldEntity() && player->IsType(wqPlayer::Type)) {
        LockWeapons(static_cast<wqPlayer*>(player));
    }
}

void wqGasbagSimple::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                            float damageScale, int location) {
    // The health from before the base call shows what the hit really cost. A hit that cost nothing
    // gives no effect, frees no one and is not added to the dodge total.
    const int before = health;
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    if (health >= before) {
        return;
    }
    // The effect needs an inflictor for its position and a real hit location, and is held to one
    // per DAMAGE_FX_INTERVAL_MS. Release and dodge total below are not limited in this way.
    if (nextDamageFxTime < gameLocal.time && location != -1 && inflictor != nullptr) {
        wqFxInfo info;
        info.SetBindEntity(this);
        info.SetRemoveWhenDone(true);
        SpawnFx(spawnArgs.GetString("fx_damage", ""), inflictor->GetPhysics()->GetOrigin(), dir.ToMat3(), &info,
                false);
        nextDamageFxTime = gameLocal.time + DAMAGE_FX_INTERVAL_MS;
    }
    ReleaseHeld();
    // The script variable sums up lost health in whole numbers: 12.7 with a fall from 100 to 85
    // becomes 12 + 15 = 27.
    AI_DODGEDAMAGE.Set(std::trunc(AI_DODGEDAMAGE.Get()) + static_cast<float>(before - health));
}

void wqGasbagSimple::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    // Read before the base class handles the death, so that a further hit on the body passes
    // through the base class but does not run the steps below a second time.
    const bool wasDead = AI_DEAD.Get();
    wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
    if (wasDead) {
        return;
    }
    // Attacks still queued would otherwise go off from the dead body; the drip count is cleared
    // along with them.
    CancelEvents(&EV_Gasbag_AcidDrip);
    CancelEvents(&EV_Gasbag_AcidBlast);
    CancelEvents(&EV_Gasbag_LaunchPod);
    acidDrips = 0;
    ReleaseHeld();
    const int deathAnim = animator.GetAnim("death");
    animator.PlayAnim(DEATH_ANIM_CHANNEL, deathAnim, gameLocal.time, DEATH_BLEND_MS);
    const int length = animator.AnimLength(deathAnim);
    // Without gravity and at rest, the body stays in the air where it died while the death
    // animation plays.
    physicsObj.SetUseGravity(false);
    physicsObj.PutToRest();
    SetSkinByName(spawnArgs.GetString("skin_death", ""));
    // The fade starts 2.5 seconds after death and is given 8 seconds, so it ends after about 10.5.
    ApplyModifier(DEATH_FADE_KIND, static_cast<float>(gameLocal.time + DEATH_FADE_DELAY_MS), DEATH_FADE_LENGTH_MS);
    PostEventSec(&EV_StartSound, ACID_HISS_DELAY_SECONDS, "snd_acid", 0, 1);
    // Timed by the animation's length, so the cloud appears as the animation ends.
    PostEventMS(&EV_Gasbag_DeathCloud, length);
    // Posted rather than called, so it does not run in the middle of this method.
    PostEventMS(&EV_Dispose, 0);
}

void wqGasbagSimple::Event_DeathCloud() {
    const char* fx = spawnArgs.GetString("fx_death", "");
    // Definitions without a death effect simply have no cloud.
    if (fx[0] != '\0') {
        wqFxInfo info;
        info.SetRemoveWhenDone(true);
        SpawnFxAndNotify(fx, physicsObj.GetOrigin(), physicsObj.GetAxis(), &info, nullptr, false);
    }
}

// A gasbag gibs like any articulated figure, in multiplayer too.
void wqGasbagSimple::Gib(const zkVec3& dir, const char* damageDefName) {
    // The base class is named outright, which passes over the Gib of the monster classes in
    // between.
    zkAFEntity_Gibbable::Gib(dir, damageDefName);
}

// ---- launching at a point ----

bool wqGasbagSimple::SpreadShots(const zkVec3& muzzle, const zkMat3& aim, zkProjectile*& last) {
    // Expects the caller to have a projectile pending. The first shot uses it and each later one
    // creates its own, since the pending handle is cleared after every launch: a count of 3 fires
    // the waiting one and two new ones. Each shot draws its own direction within the spread.
    const float spreadRad = spawnArgs.GetFloat("projectile_spread", "0") * zkMath::DEG2RAD;
    const int count = spawnArgs.GetInt("num_projectiles", "1");
    for (int i = 0; i < count; i++) {
        const zkVec3 dir = SpreadDirection(aim, spreadRad);
        if (PendingProjectile() == nullptr) {
            CreateProjectile(muzzle, dir);
        }
        last = PendingProjectile();
        // If a projectile cannot be created the volley ends here and last is null, even when
        // earlier shots have already flown; both callers return that null.
        if (last == nullptr) {
            return false;
        }
        last->LaunchWithDirection(muzzle, dir, vec3Zero, 0.0f, 1.0f, 1.0f);
        pendingProjectile = 0;
    }
    return true;
}

zkProjectile* wqGasbagSimple::LaunchProjectileAtPoint(const char* jointName, const zkVec3& target, bool clampToCone,
                                                      const zkDict* def) {
    if (!SelectLaunchProjectile(def)) {
        return nullptr;
    }
    const float accuracy = spawnArgs.GetFloat("attack_accuracy", "7");
    const float cone = spawnArgs.GetFloat("attack_cone", "70");
    zkVec3 muzzle;
    zkMat3 muzzleAxis = ViewAxisInWorld();
    GetMuzzle(jointName, muzzle, muzzleAxis);
    // The projectile must exist before the aim is settled, because its clip model is needed to
    // find a clear launch point.
    if (PendingProjectile() == nullptr) {
        CreateProjectile(muzzle, muzzleAxis[0]);
    }
    zkProjectile* last = PendingProjectile();
    if (last == nullptr) {
        return nullptr;
    }
    zkVec3 toTarget = target - muzzle;
    toTarget.Normalize();
    const zkMat3 aim = toTarget.ToMat3();
    zkMat3 launchAxis;
    // The aim axes are turned a quarter so that the third axis points along the flight; negating
    // the old third axis keeps the set right-handed.
    launchAxis[0] = -aim[2];
    launchAxis[1] = aim[1];
    launchAxis[2] = aim[0];
    muzzle = ClearLaunchPoint(last->GetPhysics()->GetClipModel(), muzzle, launchAxis);
    // The direction is worked out anew, since the clear launch point may differ from the muzzle.
    zkVec3 dir = target - muzzle;
    dir.Normalize();
    zkAngles angles = dir.ToAngles();
    // The error swings with time, and the entity number shifts the phase so that several gasbags
    // do not miss in step. Pitch and yaw use different rates, each reaching at most
    // "attack_accuracy" degrees either way, so a larger value means a worse aim.
    const float t =
        (static_cast<float>(entityNumber) * AIM_ERROR_ENTITY_SCALE + static_cast<float>(gameLocal.time)) * 0.001f;
    angles.pitch += std::sin(t * AIM_ERROR_PITCH_RATE) * accuracy;
    angles.yaw += std::sin(t * AIM_ERROR_YAW_RATE) * accuracy;
    if (clampToCone) {
        // The difference is wrapped first: facing 170 and aiming at -170 is 20 degrees off, not
        // 340. Only yaw is held to the cone, after the error has been added; pitch stays free.
        const float d = Normalize180(angles.yaw - currentYaw);
        if (d > cone) {
            angles.yaw = currentYaw + cone;
        } else if (d < -cone) {
            angles.yaw = currentYaw - cone;
        }
    }
    const zkMat3 axis = angles.ToMat3();
    SpreadShots(muzzle, axis, last);
    CreateMuzzleFlash(muzzle, axis);
    lastAttackTime = gameLocal.time;
    // Goes back to the default projectile, so the definition chosen for this launch does not carry
    // over to the next.
    SetActiveProjectile(defaultProjectileIndex);
    return last;
}

// The caller's muzzle and axis are used as given: no aim error, no search for a clear launch point
// and no cone. Only the spread and the projectile count from the spawn keys still apply.
zkProjectile* wqGasbagSimple::LaunchProjectileAlongAxis(const zkVec3& muzzle, const zkMat3& axis,
                                                        bool /*clampToCone*/, int /*unused*/, const zkDict* def) {
    if (!SelectLaunchProjectile(def)) {
        return nullptr;
    }
    if (PendingProjectile() == nullptr) {
        CreateProjectile(muzzle, axis[0]);
    }
    zkProjectile* last = PendingProjectile();
    if (last == nullptr) {
        return nullptr;
    }
    SpreadShots(muzzle, axis, last);
    CreateMuzzleFlash(muzzle, axis);
    lastAttackTime = gameLocal.time;
    SetActiveProjectile(defaultProjectileIndex);
    return last;
}
