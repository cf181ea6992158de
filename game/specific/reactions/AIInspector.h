#ifndef GAME_SPECIFIC_REACTIONS_AIINSPECTOR_H
#define GAME_SPECIFIC_REACTIONS_AIINSPECTOR_H

// A monster for level designers: a console command puts one in front of the
// player and names an entity that carries reactions; one second later the
// inspector selects that entity's first reaction and its script tries it
// with the monster base's reaction machinery. Only the last inspector the
// commands made is tracked; each command replaces it with a fresh one.

#include "game/specific/ai/MonsterAI.h"

class zkPlayer;

class wqAIInspector : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqAIInspector)

public:
    // Units ahead of the player at which a new inspector stands.
    static constexpr float SPAWN_DISTANCE = 180.0f;
    // Delay before a new inspector starts on its reaction entity.
    static constexpr int CHECK_DELAY_MS = 1000;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Event_PostSpawn() override;
    void Event_CheckReactions(zkEntity* ent);

    // "ai_reactioncheck": a new inspector from the entity def; without a
    // reaction entity it takes over the entity the previous one inspected.
    static void SpawnFromDef(const char* defName, zkEntity* reactionEntity, zkPlayer* player);
    // "ai_reactionset": the current inspector respawned in front of the player on a new reaction entity.
    static void Respawn(zkEntity* reactionEntity, zkPlayer* player);
    // The tracked inspector, null when there is none or it is gone.
    static wqAIInspector* CurrentInspector();

    int inspectedEntity = 0;  // entity handle

    static int currentInspector;  // entity handle of the one the commands spawned last

private:
    void Forward_PostSpawn() { Event_PostSpawn(); }
    static void PlaceInFrontOf(zkDict& args, const zkPlayer* player);
    // Replaces the tracked inspector with the new one and schedules its check of the reaction entity.
    static void TakeOver(wqAIInspector* inspector, zkEntity* reactionEntity);
};

#endif
