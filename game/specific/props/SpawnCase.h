#ifndef GAME_SPECIFIC_PROPS_SPAWNCASE_H
#define GAME_SPECIFIC_PROPS_SPAWNCASE_H

// An animated case (cocoon, pod, tube) holding an encased monster. It makes
// the monster bound to itself when it spawns; a trigger opens it and lets
// the monster out, the next closes it and, once closed, makes the next
// monster until the case's limit. It can close itself after a delay, keep
// the waiting monster hidden until triggered, and replays triggers that
// came while it was about to close itself.

#include "game/specific/props/AnimatedProp.h"
#include "renderer/material/ContentsFlags.h"

class wqAISpawnCase : public wqAnimated {
    ZK_CLASS_PROTOTYPE(wqAISpawnCase)

public:
    // playerclip | moveableclip | ikclip | shootable | shootablebyarrow: blocks players, not monsters.
    static constexpr int CASE_CONTENTS =
        CONTENTS_PLAYERCLIP | CONTENTS_MOVEABLECLIP | CONTENTS_IKCLIP | CONTENTS_SHOOTABLE | CONTENTS_SHOOTABLEBYARROW;

    ~wqAISpawnCase() override = default;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Event_Activate(zkEntity* activator) override;
    void Event_AnimDone(int animIndex) override;
    void CreateAI();

    zkEntity* GetMonster() const;
    bool IsOpened() const { return opened; }
    int GetSpawnCount() const { return spawnCount; }
    bool IsAutoRetriggerPending() const { return autoRetriggerPending; }
    int GetQueuedActivations() const { return queuedActivations; }
    const zkDict& GetMonsterArgs() const { return monsterArgs; }

private:
    void ForwardActivate(zkEntity* activator) { Event_Activate(activator); }
    void Event_AutoTrigger();
    void RebuildMonsterArgs();
    bool BelowLimit() const;
    void PlaceMonster(zkEntity* ent);
    void Release(zkEntity* ent, zkEntity* activator);

    int monster = 0;  // entity handle
    bool opened = false;
    int spawnCount = 0;
    bool autoRetriggerPending = false;
    int queuedActivations = 0;
    zkDict monsterArgs;
};

#endif
