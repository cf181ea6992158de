#ifndef GAME_SPECIFIC_ZONES_ZONERULES_H
#define GAME_SPECIFIC_ZONES_ZONERULES_H

// Questions the zones ask of classes that are not part of the game yet
// (portals, crawlers) or of monster keys the monster base does not
// keep yet. A class is recognised by its registered name, so each answer
// starts to hold the moment its class is built.

class zkEntity;

namespace zoneRules {

// Whether the entity is of the class registered under the name (false while none is).
bool IsOfClassNamed(const zkEntity* entity, const char* classname);
// A vehicle flown by a player in noclip mode, or a shuttle without a pilot.
bool IsVehicleExempt(const zkEntity* entity);
bool IsPortal(const zkEntity* entity);
bool IsCrawler(const zkEntity* entity);
// The monster's "overrideKilledByGravityZones" key.
bool OverridesGravityKill(const zkEntity* entity);

}  // namespace zoneRules

#endif
