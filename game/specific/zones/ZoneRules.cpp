#include "game/specific/zones/ZoneRules.h"

#include "game/entity/Entity.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/vehicles/Vehicle.h"

namespace zoneRules {

bool IsOfClassNamed(const zkEntity* entity, const char* classname) {
    const zkTypeRecord* type = zkClass::GetClass(classname);
    return entity != nullptr && type != nullptr && entity->IsType(*type);
}

bool IsVehicleExempt(const zkEntity* entity) {
    if (entity == nullptr || !entity->IsType(wqVehicle::Type)) {
        return false;
    }
    const zkEntity* pilot = static_cast<const wqVehicle*>(entity)->GetPilot();
    if (pilot != nullptr && pilot->IsType(wqPlayer::Type) && static_cast<const wqPlayer*>(pilot)->noclip) {
        return true;
    }
    return pilot == nullptr && entity->IsType(wqShuttle::Type);
}

bool IsPortal(const zkEntity* entity) { return IsOfClassNamed(entity, "wqPortal"); }

bool IsCrawler(const zkEntity* entity) { return IsOfClassNamed(entity, "wqCrawler"); }

bool OverridesGravityKill(const zkEntity* entity) {
    return entity != nullptr && entity->spawnArgs.GetInt("overrideKilledByGravityZones", "0") != 0;
}

}  // namespace zoneRules
