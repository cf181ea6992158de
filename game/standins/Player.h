#ifndef GAME_STANDINS_PLAYER_H
#define GAME_STANDINS_PLAYER_H

// Stand-in for the player until the player issue builds it: it takes its
// health from its client's persistent information, stands at the spawn spot
// the game object picks for it, and its view renders the game's render
// world from there. It moves, fights and carries nothing.

#include "game/standins/Entity.h"
#include "renderer/RenderWorld.h"

class zkPlayer : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkPlayer)

public:
    static constexpr int DEFAULT_HEALTH = 100;
    static constexpr float DEFAULT_FOV = 90.0f;
    // The view covers the whole 640 x 480 virtual screen.
    static constexpr int VIEW_WIDTH = 640;
    static constexpr int VIEW_HEIGHT = 480;

    // Takes its health and goes to its spawn spot; thinks every frame.
    void Spawn();
    const renderViewParms_t* GetRenderView() override;

    bool IsDead() const { return health < 1; }
    // Consumes the escape key only while a cinematic runs, by asking to skip it.
    bool HandleEscape();
    void EnterCinematic() { inCinematic = true; }
    void ExitCinematic() { inCinematic = false; }
    void PrepareForRestart() {}
    // Re-initialises the player at a spawn spot.
    void InitActorState();
    // Renders the player's view of the game's render world.
    void RenderPlayerView();

    // Multiplayer: the state only the followed player's client receives,
    // suicide, weapon drop and spectating.
    void WritePlayerStateToSnapshot(zkBitMsgDelta& msg) const;
    void ReadPlayerStateFromSnapshot(zkBitMsgDelta& msg);
    void Kill(bool delayRespawn, bool noDamage);
    void DropWeapon() { weaponDrops++; }
    void Spectate(bool spectate) { spectating = spectate; }
    // Applies the client's user info; true when it rewrote any of it.
    bool UserInfoChanged(bool canModify);

    float stamina = 0.0f;
    bool isLagged = false;
    bool selfSmoothing = false;
    int tourneyLine = 0;
    int weaponDrops = 0;
    int lastDmgTime = 0;
    int lastHitTime = 0;
    bool spectating = false;
    int spectator = -1;             // the client followed while spectating
    bool useInitialSpawns = false;
    int lastSpawnSpot = 0;          // handle of the spot used last
    zkEntity* viewEntity = nullptr;
    bool inCinematic = false;

private:
    void MoveToSpawnSpot();
    renderViewParms_t view{};
};

class wqPlayer : public zkPlayer {
    ZK_CLASS_PROTOTYPE(wqPlayer)

public:
    bool IsPossessed() const { return false; }
};

#endif
