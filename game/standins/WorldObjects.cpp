#include "game/standins/WorldObjects.h"

#include <algorithm>

#include "baselib/geometry/TraceModel.h"
#include "collision/CollisionModel.h"
#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/standins/PushedEntities.h"
#include "ui/UserInterface.h"

ZK_CLASS_DECLARATION(zkMoveable, wqMoveable)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkProjectile, wqProjectile)
    ZK_EVENT(EV_Explode, wqProjectile::Event_Explode)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileCrawlerGrenade)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqDebrisSpawner)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqGravityZoneBase)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkSound, wqSound)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntityFx, wqEntityFx)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqVehicle)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqVehicle, wqRailShuttle)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkActor, zkAI)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkAI, wqMonsterAI)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkWeapon)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqWeapon)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeapon, wqWeaponSoulStripper)
ZK_END_CLASS

void wqWeapon::ApplyMuzzleKick(zkVec3& origin, zkMat3& axis) const {
    const int remaining = kickEndTime - gameLocal.time;
    if (remaining < 1 || muzzleKickMaxTime < 1) {
        return;
    }
    const float share = static_cast<float>(std::min(muzzleKickMaxTime, remaining)) / muzzleKickMaxTime;
    origin -= (axis[0] * muzzleKickOffset.x + axis[1] * muzzleKickOffset.y + axis[2] * muzzleKickOffset.z) * share;
    const zkAngles kick(muzzleKickAngles.pitch * share, muzzleKickAngles.yaw * share, muzzleKickAngles.roll * share);
    axis = kick.ToMat3() * axis;
}

zkLinkList<wqMonsterAI> wqMonsterAI::monsters;

wqMonsterAI::wqMonsterAI() { monsterNode.SetOwner(this); }

wqMonsterAI::~wqMonsterAI() { monsterNode.Remove(); }

void wqMonsterAI::Spawn() { monsterNode.AddToEnd(monsters); }

void wqProjectile::Spawn() { fullNetPhysics = spawnArgs.GetInt("net_fullphysics", "0") != 0; }

void wqProjectile::Create(zkEntity* newOwner, const zkVec3& start, const zkMat3& axis) {
    calls.Append("Create");
    owner = gameLocal.HandleOf(newOwner);
    launchOrigin = start;
    launchOrientation = axis.ToCQuat();
    state = CREATED;
}

void wqProjectile::CreateWithDirection(zkEntity* newOwner, const zkVec3& start, const zkVec3& dir) {
    calls.Append("CreateWithDirection");
    Create(newOwner, start, dir.ToMat3());
    launchDir = dir;
}

void wqProjectile::Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& /*pushVelocity*/,
                          float /*timeSinceFire*/, float newLaunchPower, float newDamagePower) {
    calls.Append("Launch");
    launchOrigin = start;
    launchOrientation = axis.ToCQuat();
    launchPower = newLaunchPower;
    damagePower = newDamagePower;
    state = LAUNCHED;
}

void wqProjectile::LaunchWithDirection(const zkVec3& start, const zkVec3& dir, const zkVec3& pushVelocity,
                                       float timeSinceFire, float newLaunchPower, float newDamagePower) {
    calls.Append("LaunchWithDirection");
    Launch(start, dir.ToMat3(), pushVelocity, timeSinceFire, newLaunchPower, newDamagePower);
    launchDir = dir;
}

void wqProjectile::Fizzle() {
    calls.Append("Fizzle");
    zkProjectile::Fizzle();
}

void wqProjectile::HideAndRemoveFx() { calls.Append("HideAndRemoveFx"); }

void wqProjectile::RemoveProjectile(int delayMs) {
    calls.Append("RemoveProjectile");
    removeDelay = delayMs;
}

void wqProjectile::SpawnImpactFx(const traceResult_t& trace, const zkVec3& velocity) {
    calls.Append("SpawnImpactFx");
    impactTrace = trace;
    impactVelocity = velocity;
    impactState = state;
}

void wqProjectile::ProcessCollision(const traceResult_t& /*trace*/, const zkVec3& /*velocity*/) {
    calls.Append("ProcessCollision");
}

void wqProjectile::Explode(const traceResult_t& /*trace*/, const zkVec3& /*velocity*/, zkEntity* /*ignore*/) {
    calls.Append("Explode");
    state = EXPLODED;
}

void wqProjectile::Event_Explode() {
    calls.Append("<explode>");
    state = EXPLODED;
}

zkVec3& wqGravityZoneBase::GetGravity(zkVec3& out, const zkVec3& /*origin*/) const {
    out.Set(0.0f, 0.0f, 0.0f);
    spawnArgs.GetVector("gravity", "0 0 -1066", out);
    return out;
}

bool wqVehicle::WillAcceptPilot(zkEntity* /*pilot*/) const { return false; }

void wqVehicle::AcceptPilot(zkEntity* newPilot) { pilot = gameLocal.GetSpawnId(newPilot); }

void wqVehicle::EjectPilot() { pilot = 0; }

void wqVehicle::GetPilotPosition(zkVec3& out) const { out = GetPhysics()->GetOrigin(); }

void wqVehicle::GetPilotAxis(zkMat3& out) const { out = GetPhysics()->GetAxis(); }

zkEntity* wqVehicle::GetPilot() const { return gameLocal.EntityForHandle(pilot); }

void wqMonsterAI::PrintDebugInfo() const { gameLocal.Printf("%s (%s)\n", GetName(), GetClassname()); }

namespace {

const zkDict& AmmoTypesTable() {
    const zkDict* table = gameLocal.FindEntityDefDict("ammo_types", false);
    if (table == nullptr) {
        gameLocal.Error("Could not find entity definition for 'ammo_types'\n");
    }
    return *table;
}

}  // namespace

int zkWeapon::GetAmmoNumForName(const char* ammoName) {
    const zkDict& table = AmmoTypesTable();
    if (ammoName == nullptr || ammoName[0] == '\0') {
        return 0;
    }
    if (table.FindKey(ammoName) == nullptr) {
        gameLocal.Error("Unknown ammo type '%s'", ammoName);
    }
    const int num = table.GetInt(ammoName);
    if (static_cast<unsigned int>(num) >= static_cast<unsigned int>(MAX_AMMO_TYPES)) {
        gameLocal.Error("Ammo type '%s' value out of range.  Maximum ammo types is %d.\n", ammoName, MAX_AMMO_TYPES);
    }
    return num;
}

const char* zkWeapon::GetAmmoNameForNum(int num) {
    const zkDict& table = AmmoTypesTable();
    const zkStr text = FormatTemp("%d", num);
    for (int i = 0; i < table.GetNumPairs(); i++) {
        const zkDictPair* pair = table.GetPair(i);
        if (text == pair->GetValue()) {
            return pair->GetKey();
        }
    }
    return nullptr;
}

void zkWeapon::CacheWeapon(const char* weaponName) {
    const zkDict* weaponDef = gameLocal.FindEntityDefDict(weaponName, false);
    if (weaponDef == nullptr) {
        return;
    }
    const char* brassName = weaponDef->GetString("def_ejectBrass");
    const zkDict* brassDef = brassName[0] != '\0' ? gameLocal.FindEntityDefDict(brassName, false) : nullptr;
    if (brassDef != nullptr && collisionModelManager != nullptr) {
        const char* clipModelName = brassDef->GetString("clipmodel");
        if (clipModelName[0] == '\0') {
            clipModelName = brassDef->GetString("model");
        }
        zkTraceModel trm;
        collisionModelManager->TrmFromModel(nullptr, clipModelName, trm);
    }
    const char* guiName = weaponDef->GetString("gui");
    if (guiName[0] != '\0' && userInterfaceManager != nullptr) {
        userInterfaceManager->FindGui(guiName, true, false, true);
    }
}

void zkAI::List_f(const zkCmdArgs&) {
    gameLocal.Printf("%-4s  %-20s %s\n", " Num", "EntityDef", "Name");
    gameLocal.Printf("------------------------------------------------\n");
    int count = 0;
    for (int i = 0; i < MAX_GENTITIES; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !ent->IsType(zkAI::Type)) {
            continue;
        }
        gameLocal.Printf("%4i: %-20s %-20s %s  move: %d\n", i, ent->GetEntityDefName(), ent->GetName(), "NULL state", 0);
        count++;
    }
    gameLocal.Printf("...%d monsters\n", count);
}

bool zkAI::SolveProjectileAim(const zkVec3& firePos, const zkVec3& target, float, const zkVec3&, const zkClipModel*,
                              int, float, const zkEntity*, const zkEntity*, int, zkVec3& aimDir) {
    aimDir = target - firePos;
    aimDir.Normalize();
    return false;
}
