#ifndef GAME_SPECIFIC_PORTALS_PORTAL_H
#define GAME_SPECIFIC_PORTALS_PORTAL_H

// The see-through doorway: a flat animated entity that shows the view from
// its partner (its camera target), carries entities and projectiles across
// to the partner, and drives one render-world game portal so the far side is
// seen and heard only while it is open. Linked portals open and close
// together from their top master; a portal can toggle itself by player
// distance, block its render portal beyond a distance, close after a delay
// and remove itself once closed.

#include "baselib/containers/List.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "renderer/material/ContentsFlags.h"

class wqProjectile;
class zkEventDef;

// A player crossed the portal: nearby monsters may follow (argument: the portal).
extern const zkEventDef EV_WqEnemyPortal;

class wqPortal : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqPortal)

public:
    enum portalState_t { PORTAL_OPENING = 0, PORTAL_OPEN = 1, PORTAL_CLOSING = 2, PORTAL_CLOSED = 3 };

    // Render-portal blocking bits: everything blocked, or nothing.
    static constexpr int BLOCK_ALL = 15;
    static constexpr int MP_DISTANCE_TOGGLE = 356;
    static constexpr float MP_RENDER_BOUND = 256.0f;
    static constexpr int PLAIN_OPEN_MS = 500;
    static constexpr int PLAIN_CLOSE_MS = 400;
    static constexpr float NOCLIP_WATCH_RANGE = 256.0f;
    static constexpr float ALERT_RADIUS = 2000.0f;
    static constexpr int CONTENTS_GAME_PORTAL_MASK = CONTENTS_GAME_PORTAL;
    // Lists read from a save are capped; nothing legitimate comes near this.
    static constexpr int MAX_SAVED_LIST = 4096;

    struct touchingEntity_t {
        int handle;
        zkVec3 lastOrigin;
    };

    wqPortal();
    ~wqPortal() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    const renderViewParms_t* GetRenderView() override;
    bool CheckPortalClip(const zkClipModel* mdl, int contentMask) override;
    bool CheckPortalEntity(const zkEntity* ent) override;
    void CollideWithPortalClip(const zkClipModel* mdl) override;
    void CollideWithPortalEntity(const zkEntity* ent) override;
    void SetGravity(const zkVec3& newGravity) override;
    const zkVec3& GetGravity() const override { return gravity; }
    void ResetGravity() override;
    void Think() override;
    void ClientPredictionThink() override { Think(); }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Opens when closed, closes when opening or open; nothing while closing.
    void Trigger();
    void AddTouchingEntity(zkEntity* ent);
    void TransferProjectile(wqProjectile* projectile, const zkVec3& start, const zkVec3& end);

    // Crossing steps; see PortalCrossing.cpp.
    bool CheckCrossing(const zkPlane& plane, zkEntity* ent, const zkVec3& start, const zkVec3& end);
    bool TransferEntity(zkEntity* ent, const zkVec3& crossing);
    bool PlaceTransferredEntity(zkEntity* ent, zkVec3 pos, const zkMat3& axis, const zkMat3& portalT,
                                const zkMat3& partnerAxis);
    static zkVec3 TransformThroughPortal(const zkVec3& v, const zkMat3& portalT, const zkMat3& partnerAxis,
                                         bool turn);

    int GetPortalState() const { return portalState; }
    int GetPortalHandle() const { return portalHandle; }
    bool IsCulled() const { return culled; }
    bool IsNoTeleport() const { return noTeleport; }
    bool IsGlowPortal() const { return glowPortal; }
    float GetDistanceToggle() const { return distanceToggle; }
    float GetDistanceCull() const { return distanceCull; }
    float GetCloseDelay() const { return closeDelay; }
    bool IsMonsterPortal() const { return monsterPortal; }
    bool AlertsMonsters() const { return alertMonsters; }
    zkEntity* GetMasterPortal() const;
    const zkList<int>& GetSlavePortals() const { return slavePortals; }
    const zkList<touchingEntity_t>& GetTouchingEntities() const { return touchingEntities; }
    zkEntity* GetPartner() const { return cameraTarget; }
    // The plane entities cross: normal = first axis row, through the physics origin.
    zkPlane CrossingPlane() const;

private:
    void SetState(int state);
    void SetSolid(bool solid);
    void SetRenderPortal(int bits);
    void ActivateStateTargets(const char* prefix);
    void StartOpening();
    void StartClosing();
    void PostAfterAnim(const char* animName, const zkEventDef* event, int fallbackMs);
    void SetSkinFromKey(const char* key);
    void UpdateDistanceState();
    void ManageIdleEffect();
    void WatchTouchingEntities();
    void ForceNetworkBounds();
    void SetNearPortal(zkEntity* ent, bool near) const;
    zkStr BuddyName() const;
    bool CarriesToPartner() const;

    void Event_PostSpawn();
    void Event_Activate(zkEntity* activator);
    void Event_Opened();
    void Event_Closed();
    void Event_ResetGravity() { ResetGravity(); }
    void Event_Spark();
    void Event_SparkEnd();
    void Event_ShowGlow() { SetSkinFromKey("skin"); }
    void Event_HideGlow() { SetSkinFromKey("skin_onlyWarp"); }

    int portalHandle;
    int portalState;
    bool noTeleport;
    bool glowPortal;
    zkVec3 gravity;
    float closeDelay;
    float distanceToggle;
    float distanceCull;
    bool culled;
    bool monsterPortal;
    bool alertMonsters;
    zkList<int> slavePortals;
    int masterPortal;
    zkList<touchingEntity_t> touchingEntities;
    int idleClosedFx;
};

// Lets scripts open or close a render-world game portal for sight and sound separately.
class wqArtificialPortal : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqArtificialPortal)

public:
    static constexpr int BLOCK_SIGHT = 1;
    static constexpr int BLOCK_SOUND = 8;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int GetPortalHandle() const { return portalHandle; }

private:
    void Event_SetPortalState(int pvsOpen, int soundOpen);

    int portalHandle = 0;
};

// A plain solid surround for a portal.
class wqPortalFrame : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqPortalFrame)

public:
    void Spawn();
};

#endif
