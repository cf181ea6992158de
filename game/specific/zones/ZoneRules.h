#ifndef GAME_SPECIFIC_ZONES_ZONERULES_H
#define GAME_SPECIFIC_ZONES_ZONERULES_H

// Questions the zones ask of the entities inside them: whether a vehicle is
// let through, whether an entity is a portal or a crawler, and whether a
// monster's own key keeps a gravity zone from killing it.

class zkEntity;

namespace zoneRules {

// A vehicle flown by a player in noclip mode, or a shuttle without a pilot.
bool IsVehicleExempt(const zkEntity* entity);
bool IsPortal(const zkEntity* entity);
bool IsCrawler(const zkEntity* entity);
// The monster's "overrideKilledByGravityZones" key.
bool OverridesGravityKill(const zkEntity* entity);

}  // namespace zoneRules

#endif
