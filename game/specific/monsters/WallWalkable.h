#ifndef GAME_SPECIFIC_MONSTERS_WALLWALKABLE_H
#define GAME_SPECIFIC_MONSTERS_WALLWALKABLE_H

// A surface switched between a powered and an unpowered look: a skin for
// each state, a glow on shader parameter 4 that rises with an overshoot or
// fades out in a straight line over 2510 ms, and a sound for each switch.
// Network clients follow the powered state and the fade.

#include "game/world/StaticEntities.h"
#include "game/specific/world/PowerFade.h"

class wqWallWalkable : public zkStaticEntity {
    ZK_CLASS_PROTOTYPE(wqWallWalkable)

public:
    static constexpr int SHADER_GLOW = 4;

    ~wqWallWalkable() override = default;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void ClientPredictionThink() override { Think(); }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void SetActive(bool on);
    // The glow at the time, cached while the time stays the same.
    float GlowAt(int time) { return power.fade.ValueAt(time); }
    bool IsPowered() const { return power.active; }
    int FadeEndTime() const { return power.fade.startTime + power.fade.duration; }

private:
    void Event_Activate(zkEntity* activator);

    wqPowerSwitch power;
};

#endif
