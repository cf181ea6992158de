#ifndef GAME_SPECIFIC_ITEMS_GAMEITEM_H
#define GAME_SPECIFIC_ITEMS_GAMEITEM_H

// The game's pickup and the soul a killed monster leaves behind.
//
// The game's pickup never respawns in single player: once taken it waits for
// its acquire sound and goes. In multiplayer it comes back after twice its
// "respawn" time, in the shared-pickup mode every player gets it at once or
// a weapon stays in view while it recharges, and a dropped soul-stripper
// energy hands its energy type to whoever picks it up.
//
// The soul glows (one glow seen only in spirit walk), hums while it waits,
// and once the spirit-walking player has looked toward it springs after a
// point just below the player's eye until the player or the player's
// companion bird collects it, or its lifetime runs out.

#include "game/world/Item.h"

class zkAI;

class wqItem : public zkItem {
    ZK_CLASS_PROTOTYPE(wqItem)

public:
    static constexpr int SOUND_CHANNEL_ACQUIRE = SOUND_CHANNEL_ITEM;

    void Spawn();

    bool Pickup(zkPlayer* player) override;

    // Makes the item collectable by touch: clip on, trigger contents, and
    // armed unless it waits for a first activation.
    void EnablePickup();
    // Sends the pickup event, plays the acquire sound and fires the targets; the sound's length in ms.
    int AcquireFeedback(zkPlayer* player);
    // Makes the item untouchable and hidden (or shows its respawning skin)
    // and schedules its respawn or, failing that, its removal.
    void HideAfterPickup(int soundLengthMs);
    // The shared-pickup game mode's pickup; false when a weapon was refused.
    bool PickupInSharedMode(zkPlayer* player);

    bool CanPickUp() const { return touchEnabled; }

    void Event_SetPickupState(int contents, int pickUp);
    void Event_Respawn();

private:
    // Hands a dropped soul-stripper energy's type and charge to the player.
    void TransferDroppedEnergy(zkPlayer* player);
    bool ShowsRespawningSkin() const;
};

class wqItemSoul : public wqItem {
    ZK_CLASS_PROTOTYPE(wqItemSoul)

public:
    static constexpr int SOUND_CHANNEL_HUM = 14;
    // The follow target sits this far below the eye along the eye's up axis.
    static constexpr float TARGET_BELOW_EYE = 20.0f;
    // The soul must lie this far ahead of the target along the view to start following.
    static constexpr float SURGE_AHEAD = 0.95f;
    // A player that moves farther than the root of this from the anchor drops the gathered speed.
    static constexpr float ANCHOR_RESET_SQUARED = 75.0f;
    static constexpr float GAIN_AFTER_RESET = 3.5f;
    static constexpr float GAIN_FOLLOWING = 0.05f;

    ~wqItemSoul() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ImmediateRemove() override;
    void Think() override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    bool Pickup(zkPlayer* player) override;

    zkEntity* GetSpiritFx() const;
    zkEntity* GetPhysicalFx() const;
    zkEntity* GetSourceMonster() const;
    bool IsSurging() const { return surging; }
    const zkVec3& GetVelocity() const { return velocity; }
    const zkVec3& GetSurgeAnchor() const { return surgeAnchor; }

    void Event_HawkAction(zkEntity* hawk, int playSound);
    void Event_PostSpawn();
    void Event_PlaySpiritSound();
    void Event_AssignSpiritFx(zkEntity* fx);
    void Event_AssignPhysicalFx(zkEntity* fx);

    // Whether the player may leave its body: its inventory's spirit-walk ability bit is set.
    static bool CanSpiritWalk(zkPlayer* player);

private:
    void FollowPlayer(zkPlayer* player);
    void StopEffects();

    int spiritFx = 0;
    int physicalFx = 0;
    int sourceMonster = 0;
    zkVec3 velocity = vec3Zero;
    zkVec3 toTarget = vec3Zero;
    float reservedFloat = 0.0f;
    bool surging = false;
    zkVec3 surgeAnchor = vec3Zero;
};

#endif
