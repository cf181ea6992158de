#ifndef GAME_ITEM_H
#define GAME_ITEM_H

// Pickups: an item a player collects by touching (or activating) it. It
// gives itself to the player's inventory, plays its acquire sound, triggers
// its targets and hides; then it respawns after its delay, is removed once
// the sound has played, or rests hidden (objectives, carried items). Items
// may spin and bob in place, a visual offset only. The item remover takes a
// named inventory item from the player who activates it.

#include "game/entity/Entity.h"
#include "renderer/material/ContentsFlags.h"

class zkDeclSkin;
class zkMaterial;
class zkPlayer;

extern const zkEventDef EV_DropToFloor;
extern const zkEventDef EV_RespawnItem;
extern const zkEventDef EV_RespawnFx;

class zkItem : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkItem)

public:
    // Entity events between server and clients.
    static constexpr int EVENT_PICKUP = 6;
    static constexpr int EVENT_RESPAWN = 7;
    static constexpr int EVENT_RESPAWNFX = 8;
    // A picked-up item that neither respawns nor stays waits this long for its sound.
    static constexpr int REMOVE_DELAY_MS = 5000;
    static constexpr float MULTIPLAYER_RESPAWN_SECONDS = 20.0f;
    static constexpr float RESPAWN_FX_LEAD_SECONDS = 0.5f;

    zkItem();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual bool GiveToPlayer(zkPlayer* player);
    virtual bool Pickup(zkPlayer* player);

    void Think() override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool ClientReceiveEvent(int event, int time, zkBitMsg& msg) override;

    // Every spawn argument whose key begins with "inv_" (that case only), without the prefix.
    void CollectInventoryAttributes(zkDict& out) const;
    // The skin the "skin" key names, null without one.
    const zkDeclSkin* GetSpawnSkin() const;

    bool IsSpinning() const { return spin; }
    bool IsTouchEnabled() const { return touchEnabled; }
    const zkVec3& GetSpawnOrigin() const { return spawnOrigin; }

    void Event_DropToFloor();
    void Event_Touch(zkEntity* other, traceResult_t* trace);
    void Event_Trigger(zkEntity* activator);
    void Event_Respawn();
    void Event_RespawnFx();

private:
    void ScheduleAfterPickup();

protected:
    // The game's pickup rewrites the pickup state, the home and the pulse.
    zkVec3 spawnOrigin;
    bool spin;
    // The highlight shell is never switched on, so no render entity of it
    // exists to free; its flag and pulse state are kept for the save record.
    bool showHighlightShell;
    bool touchEnabled;
    int shellHandle;
    const zkMaterial* highlightMaterial;
    bool pulseInView;
    int pulseStartTime;
    int pulseLastCycle;
    int pulseViewTime;
    static constexpr int PULSE_START_RESET = -1000;
};

// Takes the inventory item named by its "remove" key from the player who activates it.
class zkItemRemover : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkItemRemover)

public:
    void Event_Activate(zkEntity* activator);
};

#endif
