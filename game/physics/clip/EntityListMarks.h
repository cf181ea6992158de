#ifndef GAME_PHYSICS_CLIP_ENTITYLISTMARKS_H
#define GAME_PHYSICS_CLIP_ENTITYLISTMARKS_H

// Tells whether a list of entities being built holds an entity already,
// for the touch queries that meet an entity once per model: a stamp per
// slot of the entity table, so a crowded query costs no more than its
// models. An entity its slot does not hold is looked for in the list.

#include <vector>

class zkEntity;

class zkEntityListMarks {
public:
    // Starts a new list: nothing is listed.
    void Begin();
    // Whether the entity is listed; list holds the count entities listed so far.
    bool IsListed(const zkEntity* ent, zkEntity* const* list, int count) const;
    // Records that the entity has just been listed.
    void MarkListed(const zkEntity* ent);

private:
    // The slot of an entity the entity table holds, else -1.
    static int TableSlot(const zkEntity* ent);

    std::vector<int> stamps;  // per entity slot, the list that last listed its entity
    int round = 0;
};

#endif
