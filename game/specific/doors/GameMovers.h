#ifndef GAME_SPECIFIC_DOORS_GAMEMOVERS_H
#define GAME_SPECIFIC_DOORS_GAMEMOVERS_H

// The game's movers on top of the script-driven mover: a plain one that may
// push whatever blocks it ("unblockable") or be non-solid, and keeps both
// after a load; the pieces of an exploding structure, which fly non-solid
// to their destination when their detonator fires; the detonator itself;
// and a mover whose surface powers up and down like a wall-walkable one.

#include "game/movers/Mover.h"
#include "game/specific/world/PowerFade.h"
#include "renderer/material/ContentsFlags.h"

class wqMover : public zkMover {
    ZK_CLASS_PROTOTYPE(wqMover)

public:
    // Traces against the drawn model still hit a non-solid mover; nothing collides with it.
    static constexpr int NONSOLID_CONTENTS = CONTENTS_RENDERMODEL;

    void Spawn() { ApplyMoverSettings(); }
    void Save(zkSaveGame* savefile) const { (void)savefile; }
    void Restore(zkRestoreGame* savefile);

    // The spawn and restore set-up: pusher and non-solid settings.
    void ApplyMoverSettings();
};

class wqExplodeMover : public wqMover {
    ZK_CLASS_PROTOTYPE(wqExplodeMover)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void DoneMoving() override;

    float GetMoveDelay() const { return moveDelay; }
    const zkVec3& GetDestination() const { return destPosition; }

private:
    void Event_PostSpawn();
    void Event_Activate(zkEntity* activator);

    int savedContents = 0;
    int savedClipMask = 0;
    float moveDelay = 0.0f;  // seconds
};

class wqExplodeMoverOrigin : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqExplodeMoverOrigin)

private:
    void Event_Activate(zkEntity* activator);
};

class wqMoverWallwalk : public wqMover {
    ZK_CLASS_PROTOTYPE(wqMoverWallwalk)

public:
    static constexpr int GLOW_PARM = 4;
    static constexpr int POWERED_PARM = 5;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void SetActive(bool on);

    bool IsPowered() const { return power.active; }
    const wqPowerFade& GetFade() const { return power.fade; }

private:
    void Event_Activate(zkEntity* activator);

    wqPowerSwitch power;
};

#endif
