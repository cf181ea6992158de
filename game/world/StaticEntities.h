#ifndef GAME_STATICENTITIES_H
#define GAME_STATICENTITIES_H

// Map entities that show a model or a particle effect and do little else:
// the static model (optionally solid, optionally running its GUIs, toggled
// by activation), the particle emitter (stopped and restarted through
// shader parameter 8), the splat emitter (an emitter that also projects
// decals and overlays when triggered) and the smoke emitter, which feeds a
// particle declaration into the game's smoke pool every frame.

#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

class zkDecl;

class zkStaticEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkStaticEntity)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Hide() override;
    void Show() override;
    void OpenEditor() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    bool IsActiveToggle() const { return active; }
    int GetSpawnTime() const { return spawnTime; }
    bool RunsGui() const { return runGui; }

private:
    void Event_Activate(zkEntity* activator);

    int spawnTime = 0;
    bool active = false;
    // Kept only for the save format: nothing changes them after spawn.
    zkVec4 fadeFrom = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    zkVec4 fadeTo = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    int fadeStart = 0;
    int fadeEnd = 0;
    bool runGui = false;
};

class zkFuncEmitter : public zkStaticEntity {
    ZK_CLASS_PROTOTYPE(zkFuncEmitter)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    bool IsStopped() const { return hidden; }

protected:
    // Stops the particles now, or restarts them (always with "cycleTrigger").
    void ToggleEmission();

private:
    void Event_Activate(zkEntity* activator);

    bool hidden = false;
};

class zkFuncSplat : public zkFuncEmitter {
    ZK_CLASS_PROTOTYPE(zkFuncSplat)

private:
    void Event_Activate(zkEntity* activator);
    void Event_Splat();
};

class zkFuncSmoke : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkFuncSmoke)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;

    int GetSmokeTime() const { return smokeTime; }
    const zkDecl* GetSmokeParticle() const { return smoke; }

private:
    void Event_Activate(zkEntity* activator);

    int smokeTime = 0;              // start time handed to the pool, -1 = off
    const zkDecl* smoke = nullptr;  // not owned
    bool restart = false;
};

#endif
