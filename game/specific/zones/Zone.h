#ifndef GAME_SPECIFIC_ZONES_ZONE_H
#define GAME_SPECIFIC_ZONES_ZONE_H

// A trigger volume that keeps the list of the entities inside it. While it
// thinks it asks the clip world once per frame which entities touch it and
// compares the answer with the previous frame's: subclasses hear who entered,
// who left and, every frame, who is inside, and decide what happens to them.
//
// Occupants are kept as bare entity numbers, not handles: an entity removed
// while inside simply has no entity under its number at the next update and
// is dropped without a leave call; a new entity that took the number and
// still touches the zone carries on as the same occupant.
//
// The membership test of one update marks numbers in two stamp tables
// instead of searching the previous list for every toucher, so a crowded
// zone costs the touch count, not its square; the call order is the order
// of the lists either way.

#include "baselib/containers/List.h"
#include "game/specific/triggers/GameTrigger.h"
#include "renderer/material/ContentsFlags.h"

class wqZone : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqZone)

public:
    // The contents a simple-box zone's bounds query takes, and the clip-model query's (no shot clip).
    static constexpr int BOX_TOUCH_CONTENTS =
        CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_BODY | CONTENTS_SHOTCLIP | CONTENTS_CORPSE | CONTENTS_TRIGGER |
        CONTENTS_SHOOTABLE;
    static constexpr int MODEL_TOUCH_CONTENTS =
        CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_BODY | CONTENTS_CORPSE | CONTENTS_TRIGGER | CONTENTS_SHOOTABLE;
    static constexpr int OCCUPANT_GRANULARITY = 16;

    ~wqZone() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void TriggerAction(zkEntity* activator) override;
    void Event_Enable() override;
    void Event_Disable() override;
    void Event_Touch(zkEntity* other, traceResult_t* trace) override;

    virtual void EntityEntered(zkEntity* entity) { (void)entity; }
    virtual void EntityLeft(zkEntity* entity) { (void)entity; }
    virtual void EntityInside(zkEntity* entity) { (void)entity; }
    // Must have no side effects: one update may ask up to three times for the same entity.
    virtual bool AcceptsEntity(zkEntity* entity);
    virtual void ZoneEmptied() {}

    // One update: leave calls, enter calls, then the inside calls of the new occupant list.
    void UpdateOccupants();

    const zkList<int>& GetOccupants() const { return occupants; }
    float GetBoundsMargin() const { return boundsMargin; }
    void SetBoundsMargin(float margin) { boundsMargin = margin; }
    // Whether touches are judged by the zone's box rather than its clip model's shape.
    bool IsSimpleBox() const { return isSimpleBox; }

protected:
    zkList<int> occupants;
    float boundsMargin = 0.0f;

private:
    // The handles of the entities touching the zone now, at most MAX_TOUCHING_ENTITIES.
    int GatherTouching(int* handles);
    void Event_DeactivateZone();
};

#endif
