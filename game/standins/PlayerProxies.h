#ifndef GAME_STANDINS_PLAYERPROXIES_H
#define GAME_STANDINS_PLAYERPROXIES_H

// Stand-ins for the bodies a player leaves behind and for the multiplayer
// bot until their own parts are built: each class exists under its name in
// the class tree; the proxies' behaviour is not built.

#include "game/specific/player/Player.h"

// The body a player leaves while out of body.
class wqSpiritProxy : public zkActor {
    ZK_CLASS_PROTOTYPE(wqSpiritProxy)

private:
    // Orienting a proxy to gravity and its spawn effect are not built.
    void Event_OrientToGravity(int on) { (void)on; }
    void Event_SpawnEffect() {}
};

// The body of a dead player.
class wqDeathProxy : public wqSpiritProxy {
    ZK_CLASS_PROTOTYPE(wqDeathProxy)
};

// The body a player leaves in the death walk.
class wqDeathWalkProxy : public wqSpiritProxy {
    ZK_CLASS_PROTOTYPE(wqDeathWalkProxy)
};

// A dead player's body in multiplayer.
class wqMPDeathProxy : public wqDeathProxy {
    ZK_CLASS_PROTOTYPE(wqMPDeathProxy)

private:
    // Removing the corpse after "g_mpPlayerRagdollLife" is not built.
    void Event_MPCorpseRemove() {}
};

// The body a possessed player leaves.
class wqPossessedProxy : public wqSpiritProxy {
    ZK_CLASS_PROTOTYPE(wqPossessedProxy)
};

// A player without an engine client behind it, filling a free multiplayer
// slot; prediction never counts it as lagged.
class wqArtificialPlayer : public wqPlayer {
    ZK_CLASS_PROTOTYPE(wqArtificialPlayer)

public:
    // Fills its slot's user info with the defaults and applies it (not modifiable).
    void Spawn();
};

#endif
