#ifndef GAME_STANDINS_ENTITY_H
#define GAME_STANDINS_ENTITY_H

// Stand-in for the entity class until the entity core is built: its type
// record, number, name and flag byte, which the event system reads (handles
// of `e` arguments, the network-client filter, trigger debugging).

#include "baselib/text/Str.h"
#include "game/gamesys/Class.h"

// Bits of zkEntity::fl.
enum zkEntityFlag : unsigned char {
    FL_CLIENT_ENTITY = 0x04,    // spawned by the client itself; its events pass the client filter
    FL_NO_TEAM_SORT = 0x08,     // left out of the team-master sort; its events pass the client filter
    FL_NEVER_DORMANT = 0x10,    // never goes dormant
    FL_DORMANT = 0x20,          // currently dormant
};

class zkEntity : public zkClass {
    ZK_CLASS_PROTOTYPE(zkEntity)

public:
    int entityNumber = 0;
    zkStr name;
    unsigned char fl = 0;
};

#endif
