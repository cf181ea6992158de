#ifndef TESTS_GAME_SUPPORT_REFUSINGENTITY_H
#define TESTS_GAME_SUPPORT_REFUSINGENTITY_H

// An entity that refuses every contact (its AllowCollision answers false)
// and keeps the entity numbers of the traces it was asked about, with the
// spawn of one at a point, holding a box of the half-size and contents.

#include <vector>

#include "game/entity/Entity.h"

class RefusingEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(RefusingEntity)

public:
    bool AllowCollision(const traceResult_t& trace) override;

    static RefusingEntity* SpawnBox(const char* name, const zkVec3& origin, float half, int contents);

    std::vector<int> askedAbout;
};

#endif
