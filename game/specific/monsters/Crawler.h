#ifndef GAME_SPECIFIC_MONSTERS_CRAWLER_H
#define GAME_SPECIFIC_MONSTERS_CRAWLER_H

// The crawler: a small creature with a reduced think (script, animation
// move, presentation) that, when its spawn arguments name an item, is a
// pickup: a player touching it receives the item and it disappears.

#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"

class zkPlayer;

class wqCrawler : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqCrawler)

public:
    static constexpr int CONTENTS_PICKUP = CONTENTS_TRIGGER;
    static constexpr int CONTENTS_PICKUP_MULTIPLAYER = CONTENTS_TRIGGER | CONTENTS_MONSTERCLIP;
    static constexpr int PICKUP_SOUND_CHANNEL = SOUND_CHANNEL_ITEM;
    static constexpr int REMOVE_AFTER_MS = 2000;

    wqCrawler();
    ~wqCrawler() override;

    void Spawn();

    void Think() override;
    bool UpdateJointControllers() override { return false; }
    void Event_Touch(zkEntity* other, traceResult_t* trace) override;

    bool IsPickup() const { return spawnArgs.FindKey("def_pickup") != nullptr; }
    // Gives the player the item; true when it was taken.
    bool GiveTo(zkPlayer* player);

private:
    void ApplyPendingYaw();
    void ShowPickupOnHud(zkPlayer* player) const;
    void Forward_Touch(zkEntity* other, traceResult_t* trace) { Event_Touch(other, trace); }
};

#endif
