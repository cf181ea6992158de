/*
 * Answers whether an entity is already listed by comparing its slot's stamp with the current
 * round; Begin has to come first, since it sizes the table.
 */
#include "game/physics/clip/EntityListMarks.h"

#include <algorithm>
#include <climits>

#include "game/GameLocal.h"
#include "game/entity/Entity.h"

void zkEntityListMarks::Begin() {
    // At INT_MAX the stamps are wiped and rounds restart at 1, so no old stamp can match.
    if (stamps.empty() || round == INT_MAX) {
        stamps.assign(ENTITY_SLOT_COUNT, 0);
        round = 0;
    }
    round++;
}

bool zkEntityListMarks::IsListed(const zkEntity* ent, zkEntity* const* list, int count) const {
    const int slot = TableSlot(ent);
    if (slot >= 0) {
        return stamps[slot] == round;
    }
    return std::find(list, list + count, ent) != list + count;
}

void zkEntityListMarks::MarkListed(const zkEntity* ent) {
    const int slot = TableSlot(ent);
    if (slot >= 0) {
        stamps[slot] = round;
    }
}

int zkEntityListMarks::TableSlot(const zkEntity* ent) {
    const int number = ent != nullptr ? ent->entityNumber : -1;
    return number >= 0 && number < ENTITY_SLOT_COUNT && gameLocal.entities[number] == ent ? number : -1;
}
