#ifndef GAME_PLAYERSTART_H
#define GAME_PLAYERSTART_H

// Small entities that mark places or carry data: the player start (a spawn
// spot that also teleports a player when activated), path corners, location
// markers, never-dormant holders of spawn arguments and debug texts.

#include "baselib/text/Str.h"
#include "game/entity/Entity.h"

class zkPlayer;

// "randomPath": a random path corner among the targets.
extern const zkEventDef EV_RandomPath;

class zkPlayerStart : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkPlayerStart)

public:
    // The entity event that carries a teleport to the clients.
    static constexpr int EVENT_TELEPORTPLAYER = 6;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;

    int GetTeleportStage() const { return teleportStage; }

private:
    void Event_TeleportPlayer(zkEntity* activator);
    void TeleportPlayer(zkPlayer* player);

    int teleportStage = 0;
};

class zkPathCorner : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkPathCorner)

public:
    // The most candidates one random pick looks at.
    static constexpr int MAX_CANDIDATES = 4096;

    // A random path corner among the targets (one draw of the game's
    // generator), null without one; the ignored entity is never picked.
    zkPathCorner* RandomPath(const zkEntity* ignore);
    // The same pick among any entity's target handles: "randomPath" answers
    // alike on path corners and on AIs.
    static zkPathCorner* RandomPathAmong(const zkList<int>& targetHandles, const zkEntity* ignore);
    // Marks every path corner of the map with a red box for one frame.
    static void DrawDebugInfo();

private:
    void Event_RandomPath();
};

class zkLocationEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkLocationEntity)

public:
    // The location's name is the entity's own name.
    const char* GetLocation() const { return GetName(); }
};

class zkSpawnableEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkSpawnableEntity)

public:
    void Spawn();
};

class zkTextEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkTextEntity)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

    const char* GetText() const { return text.c_str(); }
    bool IsPlayerOriented() const { return playerOriented; }

private:
    // The local player's view when player oriented and a local player
    // exists; else (a dedicated server has none) the entity's own axis.
    zkMat3 TextAxis() const;

    zkStr text;
    bool playerOriented = false;
};

#endif
