/*
 * Runs a fixed gun that looks for an enemy inside a cone and fires bursts at it, leading a moving
 * target. Think drives this path from scan to burst to shot, each step gated by its own time
 * stamp, while firing and shotsLeft carry a burst from one think to the next. The enemy is kept as
 * a spawn id and resolved through GetEnemy when needed. Events can also fire the gun straight at
 * an entity, past the cone and burst logic, but those shots still go through FireProjectile and
 * its health check.
 */
#include "game/specific/defences/ConeGun.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/Utils.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/defences/DefenceKeys.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "renderer/RenderWorld.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(zkEntity, wqGun)
    ZK_EVENT(EV_Activate, wqGun::Event_Activate)
    ZK_EVENT(EV_WqSetenemy, wqGun::Event_SetEnemy)
    ZK_EVENT(EV_WqFireat, wqGun::Event_FireAt)
ZK_END_CLASS

namespace {

const zkVec4 CONE_COLOUR(0.0f, 1.0f, 0.0f, 1.0f);
// The candidates of a scan are the player slots at the front of the entity list.
constexpr int SCANNED_SLOTS = MAX_CLIENTS;

// The renderer's class information stays in the engine, so the call goes without the module's type check.
__attribute__((no_sanitize("vptr"))) void DrawDebugCone(const zkVec3& apex, const zkVec3& dir, float radius) {
    if (gameRenderWorld != nullptr) {
        gameRenderWorld->DebugCone(CONE_COLOUR, apex, dir, 0.0f, radius, 0);
    }
}

// A player driving a vehicle is aimed at through the vehicle; null when the vehicle is gone.
zkEntity* AimableFor(zkEntity* ent) {
    if (ent == nullptr || !ent->IsType(wqPlayer::Type)) {
        return ent;
    }
    auto* player = static_cast<wqPlayer*>(ent);
    if (!player->IsPiloting()) {
        return ent;
    }
    return player->GetVehicleInterface() != nullptr ? player->GetVehicleInterface()->GetVehicle() : nullptr;
}

}  // namespace

void wqGun::Spawn() {
    coneAngle = spawnArgs.GetFloat("coneAngle", "0");
    bursts = spawnArgs.GetInt("bursts", "0");
    // Keys give seconds, the fields hold milliseconds: 0.2 becomes 200. burstRate spaces the shots
    // within a burst, fireRate the starts of bursts.
    burstRate = SecondsToMs(spawnArgs.GetFloat("burstRate", "0"));
    fireRate = SecondsToMs(spawnArgs.GetFloat("fireRate", "0"));
    fireDeviation = SecondsToMs(spawnArgs.GetFloat("fireDeviation", "0"));
    targetOffset = defenceKeys::Vector(spawnArgs, "targetOffset", "0 0 0");
    // At the default of 0 a scan finds nobody, since a candidate must be strictly nearer than the
    // radius.
    targetRadius = spawnArgs.GetFloat("targetRadius", "0");
    nextBurstTime = 0;
    nextShotTime = 0;
    scanInterval = SCAN_INTERVAL_MS;
    nextScanTime = 0;
    firing = false;
    enemy = 0;
    GetPhysics()->SetContents(CONTENTS_SOLID);
    entityFlags.takedamage = true;
    // A gun not enabled here stays idle until an activation switches its thinking on.
    if (spawnArgs.GetInt("enabled", "0") != 0) {
        BecomeActive(THINK_GENERAL);
    }
}

zkEntity* wqGun::GetEnemy() const { return gameLocal.EntityForHandle(enemy); }

void wqGun::SetEnemy(zkEntity* ent) { enemy = gameLocal.GetSpawnId(ent); }

// Both the burst and the event shots end here, so the health test also stops events from firing a
// destroyed gun. The first row of the axis is the direction of flight.
void wqGun::FireProjectile(const zkMat3& axis) {
    if (health < 1) {
        return;
    }
    wqUtils::LaunchProjectile(this, spawnArgs.GetString("def_projectile"), axis[0], GetPhysics()->GetOrigin());
    StartSound("snd_fire", 0, 0, false, nullptr);
}

// Aims at the target's origin as it is now, with no lead, height offset or cone test. The target
// must not be null.
void wqGun::FireAt(const zkEntity* target) {
    zkVec3 dir = target->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
    dir.Normalize();
    FireProjectile(dir.ToMat3());
}

// With a live first target, activation means one shot at it; otherwise it toggles the automatic
// fire on and off. Later targets are not looked at.
void wqGun::Event_Activate(zkEntity* /*activator*/) {
    zkEntity* first = targets.Num() > 0 ? gameLocal.EntityForHandle(targets[0]) : nullptr;
    if (first != nullptr) {
        FireAt(first);
    } else if ((thinkFlags & THINK_GENERAL) != 0) {
        BecomeInactive(THINK_GENERAL);
    } else {
        BecomeActive(THINK_GENERAL);
    }
}

void wqGun::Event_SetEnemy(zkEntity* ent) { SetEnemy(AimableFor(ent)); }

void wqGun::Event_FireAt(zkEntity* ent) {
    if (ent != nullptr) {
        FireAt(ent);
    }
}

// coneAngle is measured from the gun's forward axis to the edge: 30 accepts directions up to 30
// degrees off on any side, 60 across. A zero direction is refused before the division.
bool wqGun::InsideCone(const zkVec3& dir) const {
    const float length = dir.Length();
    if (length <= 0.0f) {
        return false;
    }
    // Rounding can push the quotient slightly past 1, where acos would return NaN; the clamp
    // prevents that.
    const float cosine = std::clamp((dir * GetPhysics()->GetAxis()[0]) / length, -1.0f, 1.0f);
    return std::acos(cosine) * zkMath::RAD2DEG < coneAngle;
}

void wqGun::ScanForEnemy() {
    zkEntity* current = GetEnemy();
    // A living enemy is kept even if someone else comes nearer, and no search is made while the
    // gun is outside the players' potentially visible set.
    if ((current != nullptr && current->health > 0) || !gameLocal.InPlayerPVS(this)) {
        return;
    }
    const zkVec3& origin = GetPhysics()->GetOrigin();
    // Distances are compared squared, which saves a root per candidate: a radius of 512 becomes
    // 262144. The value then shrinks to the best found, and on a tie the lower slot wins.
    float bestDistance = targetRadius * targetRadius;
    zkEntity* best = nullptr;
    for (int i = 0; i < SCANNED_SLOTS; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr) {
            continue;
        }
        // targetOffset shifts the point tested for range and cone; the aim itself uses AIM_HEIGHT
        // instead.
        const zkVec3 toTarget = ent->GetPhysics()->GetOrigin() + targetOffset - origin;
        const float distance = toTarget.LengthSqr();
        if (distance < bestDistance && InsideCone(toTarget)) {
            best = ent;
            bestDistance = distance;
        }
    }
    // The swap to a vehicle comes after the choice, so range and cone were judged by the player's
    // own origin.
    SetEnemy(AimableFor(best));
}

// Solves for the time t at which the shot's travel, speed * t, equals the distance to the moving
// target, as a quadratic in t. For a target 100 units away receding at 10 and a shot speed of 60,
// a = -3500, b = 2000 and c = 10000; the roots are about -1.43 and 2. After 2 seconds both are 120
// units out.
float wqGun::InterceptTime(const zkVec3& start, const zkVec3& target, const zkVec3& velocity, float speed) {
    const zkVec3 toTarget = target - start;
    const double a = static_cast<double>(velocity * velocity) - static_cast<double>(speed) * speed;
    const double b = 2.0 * static_cast<double>(toTarget * velocity);
    const double c = static_cast<double>(toTarget * toTarget);
    const double discriminant = b * b - 4.0 * a * c;
    // No meeting point: the shot goes at where the target is now.
    if (a == 0.0 || discriminant < 0.0) {
        return 0.0f;
    }
    const double root = std::sqrt(discriminant);
    double t = (root - b) / (2.0 * a);
    // When the shot is faster than the target, a is negative and this first root comes out
    // negative too, so the other one is the answer.
    if (t <= 0.0) {
        t = (-b - root) / (2.0 * a);
    }
    return t > 0.0 ? static_cast<float>(t) : 0.0f;
}

// Needs a current enemy, which Think has checked before the shot.
zkMat3 wqGun::AimAtEnemy() const {
    const char* defName = spawnArgs.GetString("def_projectile");
    const zkDict* projectileDef = gameLocal.FindEntityDefDict(defName, false);
    if (projectileDef == nullptr) {
        gameLocal.Error("Unknown def_projectile:  %s\n", defName);
    }
    const float speed = zkProjectile::GetVelocity(projectileDef).Length();
    const zkEntity* target = GetEnemy();
    const zkVec3& start = GetPhysics()->GetOrigin();
    const zkVec3 aimPoint = target->GetPhysics()->GetOrigin() + zkVec3(0.0f, 0.0f, AIM_HEIGHT);
    const zkVec3& velocity = target->GetPhysics()->GetLinearVelocity();
    zkVec3 dir = aimPoint + velocity * InterceptTime(start, aimPoint, velocity, speed) - start;
    dir.Normalize();
    return dir.ToMat3Level();
}

void wqGun::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        if (spawnArgs.GetInt("showCone", "0") != 0) {
            DrawCone();
        }
        zkEntity* current = GetEnemy();
        const bool scanDue = gameLocal.time > nextScanTime && (current == nullptr || current->health <= 0);
        if (scanDue) {
            ScanForEnemy();
            nextScanTime = gameLocal.time + scanInterval;
        }
        // Fetched again because the scan may just have replaced the enemy.
        current = GetEnemy();
        if (current != nullptr && current->health > 0) {
            if (!firing && gameLocal.time > nextBurstTime) {
                StartBurst();
            }
            // Not an else: StartBurst sets nextShotTime to now, so the first shot leaves in the
            // same think.
            if (firing && gameLocal.time >= nextShotTime) {
                ShootInBurst();
            }
        }
    }
    // Outside the flag test, so the base class still thinks for a gun that is switched off.
    zkEntity::Think();
}

void wqGun::StartBurst() {
    shotsLeft = bursts;
    firing = true;
    nextShotTime = gameLocal.time;
    // A 0..1 fraction in every game: the multiplayer frame generator reads from -1 to 1.
    const float f = gameLocal.RandomFraction();
    // Maps the fraction to -1..1 around fireRate: with 2000, a deviation of 500 and f = 0.25, the
    // next burst is due in 1750 ms. The time runs from the start of this burst, so one that
    // outlasts it is followed by the next as soon as it ends.
    nextBurstTime = gameLocal.time + static_cast<int>(static_cast<float>(fireRate) +
                                                      (2.0f * f - 1.0f) * static_cast<float>(fireDeviation));
}

void wqGun::ShootInBurst() {
    const zkMat3 axis = AimAtEnemy();
    // Tests the led direction, not the enemy's position. If it leaves the cone, the burst is
    // dropped and the enemy forgotten, leaving a later scan to choose again.
    if (InsideCone(axis[0])) {
        FireProjectile(axis);
        shotsLeft--;
        // With bursts at 3 the third shot ends the burst; at 0 a single shot is still fired,
        // because the count is tested after it.
        firing = shotsLeft > 0;
    } else {
        firing = false;
        enemy = 0;
    }
    nextShotTime = gameLocal.time + burstRate;
}

void wqGun::DrawCone() const {
    // The cone is targetRadius long, so its end radius is that length times the tangent: 45
    // degrees and 512 units give a radius of 512.
    const float radius = std::tan(coneAngle * zkMath::DEG2RAD) * targetRadius;
    DrawDebugCone(GetPhysics()->GetOrigin(), GetPhysics()->GetAxis()[0] * targetRadius, radius);
}

// Enemy, damage and thinking are switched off first, so the wreck neither shoots on its own nor
// takes more damage.
void wqGun::Killed(zkEntity* /*inflictor*/, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                   int /*location*/) {
    enemy = 0;
    entityFlags.takedamage = false;
    BecomeInactive(THINK_GENERAL);
    // With a broken model the wreck keeps its contents and still blocks; without one the contents
    // are cleared so that things can pass.
    if (const char* broken = spawnArgs.GetString("model_killed"); broken[0] != '\0') {
        SetModel(broken);
        UpdateVisuals();
    } else {
        GetPhysics()->SetContents(0);
    }
    if (const char* debris = spawnArgs.GetString("def_debrisspawner"); debris[0] != '\0') {
        wqUtils::SpawnDebrisMass(debris, this, -1);
    }
    StartSound("snd_explode", 0, 0, false, nullptr);
    // The attacker is passed on as the one who set off the gun's targets.
    ActivateTargets(attacker);
}

void wqGun::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(enemy);
    savefile->WriteInt(scanInterval);
    savefile->WriteInt(nextScanTime);
    savefile->WriteVec3(targetOffset);
    savefile->WriteFloat(targetRadius);
    savefile->WriteInt(fireRate);
    savefile->WriteInt(fireDeviation);
    savefile->WriteInt(nextBurstTime);
    savefile->WriteInt(burstRate);
    savefile->WriteInt(bursts);
    savefile->WriteInt(nextShotTime);
    savefile->WriteInt(shotsLeft);
    savefile->WriteBool(firing);
    savefile->WriteFloat(coneAngle);
}

// Must mirror Save field for field, in type and order. The enemy returns as a plain spawn id and
// needs no pointer fixed up, since GetEnemy resolves it on use.
void wqGun::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(enemy);
    savefile->ReadInt(scanInterval);
    savefile->ReadInt(nextScanTime);
    savefile->ReadVec3(targetOffset);
    savefile->ReadFloat(targetRadius);
    savefile->ReadInt(fireRate);
    savefile->ReadInt(fireDeviation);
    savefile->ReadInt(nextBurstTime);
    savefile->ReadInt(burstRate);
    savefile->ReadInt(bursts);
    savefile->ReadInt(nextShotTime);
    savefile->ReadInt(shotsLeft);
    savefile->ReadBool(firing);
    savefile->ReadFloat(coneAngle);
}
