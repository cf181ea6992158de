#ifndef GAME_SPECIFIC_TRIGGERCLASSLIST_H
#define GAME_SPECIFIC_TRIGGERCLASSLIST_H

// What the game's triggers and the tripwire share to decide who may set
// them off: a list of class-name prefixes built from a behaviour number
// (each with its own table) or from the "trigger_class" keys, matched
// against an entity's "classname" without regard to case, and the player
// and pilot queries the filters ask.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkDict;
class zkEntity;

namespace triggerClasses {

// The behaviour whose list comes from the "trigger_class" keys, and the one that lets everything through.
constexpr int BEHAVIOR_FROM_KEYS = 4;
constexpr int BEHAVIOR_EVERYONE = 5;

// Appends the name unless an equal one (case-sensitive) is already listed.
void AddOnce(zkList<zkStr>& list, const char* name);
// Appends the value of every key beginning with "trigger_class" (that case only), in key order, each once.
void AddFromKeys(const zkDict& args, zkList<zkStr>& list);
// Rebuilds the list for the behaviour: 0 players, 1 players and characters, 2
// monsters, 3 players, monsters and characters, BEHAVIOR_FROM_KEYS the keys'
// classes, any other none. With vehicles, vehicles go with the players.
void Build(zkList<zkStr>& list, int behavior, const zkDict& args, bool vehicles);
// Whether some entry begins the entity's "classname", ignoring case.
bool Matches(const zkList<zkStr>& list, const zkEntity* ent);
// How the list judges an entity: refused (none, or its class not listed), admitted outright (an empty
// list or the everyone behaviour), or listed, leaving the trigger's own checks to decide.
enum class verdict_t { REFUSED, ADMITTED, LISTED };
verdict_t Judge(const zkList<zkStr>& list, int behavior, const zkEntity* ent);
// Whether the entity is a player moving without collision.
bool IsNoclipPlayer(const zkEntity* ent);
// The vehicle the entity, a player, pilots; null otherwise.
zkEntity* VehiclePilotedBy(zkEntity* ent);

}  // namespace triggerClasses

#endif
