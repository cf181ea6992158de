#ifndef GAME_MATTERTYPES_H
#define GAME_MATTERTYPES_H

// Matter types: the kinds of matter that were hit or stepped on, by which
// the game picks sounds, effects and script events. A material's type is
// the low four bits of its surface flags; an entity's "matter" spawn key
// overrides it.

#include "baselib/containers/List.h"

class zkEventDef;

constexpr int MATTER_TYPE_COUNT = 15;
constexpr int MATTER_NONE = 0;
constexpr int MATTER_METAL = 1;
// The surface type of walls a player can walk on.
constexpr int MATTER_WALLWALK = 9;
constexpr int MATTER_PIPE = 12;

// The names of the matter types, by number.
extern const char* const matterTypeNames[MATTER_TYPE_COUNT];

// One event definition per matter type, "<prefix_name>", null where none is defined.
class wqMatterEventList : public zkList<const zkEventDef*> {
public:
    explicit wqMatterEventList(const char* prefix);
};

// The lists for projectile collisions, built on first use, once every
// event of the module is defined.
const wqMatterEventList& MatterCollisionAllowEvents();
const wqMatterEventList& MatterCollisionEvents();

#endif
