#ifndef GAME_SPECIFIC_VEHICLES_SHUTTLEDOCKQUERIES_H
#define GAME_SPECIFIC_VEHICLES_SHUTTLEDOCKQUERIES_H

// What a shuttle asks of the dock that holds it. Docks and shuttles hold
// each other only by handle, so each question takes the dock entity as
// found; an entity that is no dock answers as an open, unlocked dock.

#include "baselib/math/Matrix.h"

class zkEntity;
class wqVehicle;

namespace shuttleDock {

bool AllowsFiring(const zkEntity* dock);
bool IsLocked(const zkEntity* dock);
bool IsRechargeStation(const zkEntity* dock);
bool IsTransport(const zkEntity* dock);
void AlignToVehicle(zkEntity* dock, const zkMat3& axis);
void ReleaseVehicle(zkEntity* dock, wqVehicle* vehicle);

}  // namespace shuttleDock

#endif
