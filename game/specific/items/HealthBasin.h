#ifndef GAME_SPECIFIC_ITEMS_HEALTHBASIN_H
#define GAME_SPECIFIC_ITEMS_HEALTHBASIN_H

// Two things in the world that heal actors.
//
// The basin holds a pool of health. A hurt actor that steps into the volume
// in front of it starts its "puke" animation, during which the animation's
// frame commands (or scripts) hand health out until the pool runs dry; then
// it plays its death transition and stays spent. The spore bursts when a
// hurt actor touches it, heals that actor by a fixed amount and stays spent;
// in multiplayer it grows back after a delay. Neither exists in a wicked
// game.

#include "baselib/geometry/Bounds.h"
#include "baselib/containers/List.h"
#include "game/entity/EntityChannels.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "renderer/material/ContentsFlags.h"

class wqHealthBasin : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqHealthBasin)

public:
    enum basinState_t : int { BASIN_IDLE = 0, BASIN_DISPENSING = 1, BASIN_EXPENDED = 2 };
    // The volume always reaches at least this far along the basin's forward axis.
    static constexpr float MIN_REACH = 75.0f;
    static constexpr int FINISH_BLEND_FRAMES = 4;

    ~wqHealthBasin() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // Whether the entity behind the handle stands in the volume and lacks health.
    bool CanGiveHealth(int handle) const;

    int GetBasinState() const { return basinState; }
    float GetHealthPool() const { return healthPool; }
    const zkBounds& GetTriggerBounds() const { return triggerBounds; }
    zkEntity* GetActivator() const;
    int NumIdleFx() const { return idleFx.Num(); }

    void Event_Activate(zkEntity* activator);
    void Event_GiveHealth();
    void Event_AppendFxToList(zkEntity* fx);
    void Event_IdleMode();
    void Event_FinishedPuke();
    void Event_Expended();

private:
    // Clears every channel with the blend, then plays the anim on channel 0; its length, 0 without it.
    int PlayAnimNamed(const char* name, int blendFrames);
    void SpawnTrigger();
    void RemoveIdleFx();

    int basinState = BASIN_IDLE;
    int activator = 0;
    float healthPool = 0.0f;
    zkBounds triggerBounds;
    zkList<int> idleFx;
};

class wqHealthSpore : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqHealthSpore)

public:
    static constexpr int LIVE_PARM = 7;
    static constexpr int DEFAULT_RESPAWN_MS = 15000;
    // In multiplayer a player this healthy leaves the spore alone, whatever its maximum.
    static constexpr int MULTIPLAYER_HEALTH_LIMIT = 99;

    void Spawn();

    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    virtual void Respawn();

    bool IsLive() const { return renderEntity.materialParms[LIVE_PARM] != 0.0f; }

    void Event_Touch(zkEntity* toucher, traceResult_t* trace);
};

#endif
