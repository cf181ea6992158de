#include "game/standins/WorldObjects.h"

#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/standins/PushedEntities.h"

ZK_CLASS_DECLARATION(zkMoveable, wqMoveable)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileCrawlerGrenade)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqDebrisSpawner)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkAnimated, wqAnimated)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqVehicle)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqVehicle, wqRailShuttle)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeapon, wqWeaponSoulStripper)
ZK_END_CLASS

bool wqVehicle::WillAcceptPilot(zkEntity* /*pilot*/) const { return false; }

void wqVehicle::AcceptPilot(zkEntity* newPilot) { pilot = gameLocal.GetSpawnId(newPilot); }

void wqVehicle::EjectPilot() { pilot = 0; }

void wqVehicle::GetPilotPosition(zkVec3& out) const { out = GetPhysics()->GetOrigin(); }

void wqVehicle::GetPilotAxis(zkMat3& out) const { out = GetPhysics()->GetAxis(); }

zkEntity* wqVehicle::GetPilot() const { return gameLocal.EntityForHandle(pilot); }
