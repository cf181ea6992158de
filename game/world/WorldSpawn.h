#ifndef GAME_WORLDSPAWN_H
#define GAME_WORLDSPAWN_H

// The world itself: every map's first entity. Its spawn applies the map's
// gravity and stamina settings, compiles the map's own script and starts its
// "main" function and the functions its "call" keys name, each in a thread
// of its own that first runs at the next thread service. It cannot be removed.

#include "game/entity/Entity.h"

class zkWorldspawn : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkWorldspawn)

public:
    // As the game's world entity, frees what the game built on the world first.
    ~zkWorldspawn() override;
    // The world stays: removing it is a game error.
    void ImmediateRemove() override;

    void Spawn();
    // Nothing is read: the map's settings are applied again.
    void Restore(zkRestoreGame* savefile);

    // The map's script file: the map name with the extension of its last
    // path component replaced by ".script" (appended when it has none).
    static zkStr MapScriptName(const char* mapName);

private:
    void ApplyGravity();
    void ApplyStamina();
    void StartMapScript();
    void StartCallFunctions();
    void Event_Remove();
};

#endif
