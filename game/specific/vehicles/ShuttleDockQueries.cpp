#include "game/specific/vehicles/ShuttleDockQueries.h"

#include "game/specific/zones/ZoneRules.h"

// The docks are not built yet: every dock answers as an open station.
namespace shuttleDock {

bool AllowsFiring(const zkEntity*) { return true; }
bool IsLocked(const zkEntity*) { return false; }
bool IsRechargeStation(const zkEntity*) { return false; }
bool IsTransport(const zkEntity* dock) { return zoneRules::IsOfClassNamed(dock, "wqShuttleTransport"); }
void AlignToVehicle(zkEntity*, const zkMat3&) {}
void ReleaseVehicle(zkEntity*, wqVehicle*) {}

}  // namespace shuttleDock
