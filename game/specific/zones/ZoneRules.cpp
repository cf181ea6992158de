/*
 * Type tests on zone occupants that accept null and answer false for it. Each cast follows the
 * IsType check that makes it valid.
 */
#include "game/specific/zones/ZoneRules.h"

#include "game/entity/Entity.h"
#include "game/specific/monsters/Crawler.h"
#include "game/specific/player/Player.h"
#include "game/specific/portals/Portal.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/vehicles/Vehicle.h"

namespace zoneRules {

bool IsVehicleExempt(const zkEntity* entity) {
    if (entity == nullptr || !entity->IsType(wqVehicle::Type)) {
        return false;
    }
    const zkEntity* pilot = static_cast<const wqVehicle*>(entity)->GetPilot();
    // Noclip exempts whatever vehicle the player flies; with any other pilot the last test fails,
    // so even a shuttle is not exempt.
    if (pilot != nullptr && pilot->IsType(wqPlayer::Type) && static_cast<const wqPlayer*>(pilot)->noclip) {
        return true;
    }
    return pilot == nullptr && entity->IsType(wqShuttle::Type);
}

bool IsPortal(const zkEntity* entity) { return entity != nullptr && entity->IsType(wqPortal::Type); }

bool IsCrawler(const zkEntity* entity) { return entity != nullptr && entity->IsType(wqCrawler::Type); }

bool OverridesGravityKill(const zkEntity* entity) {
    // A missing key reads as 0, so the override needs a nonzero value.
    return entity != nullptr && entity->spawnArgs.GetInt("overrideKilledByGravityZones", "0") != 0;
}

}  // namespace zoneRules
