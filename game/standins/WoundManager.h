#ifndef GAME_STANDINS_WOUNDMANAGER_H
#define GAME_STANDINS_WOUNDMANAGER_H

// Stand-in for the wound managers until the game-specific entity layers build them: it finds where a hit
// lands on its owner; playing the wound effects there is not built yet.

#include "baselib/math/Vector.h"

class zkDecl;
class zkEntity;
struct traceResult_t;

class wqWoundManagerRenderEntity {
public:
    explicit wqWoundManagerRenderEntity(zkEntity* owner) : owner(owner) {}
    virtual ~wqWoundManagerRenderEntity() = default;
    wqWoundManagerRenderEntity(const wqWoundManagerRenderEntity&) = delete;
    wqWoundManagerRenderEntity& operator=(const wqWoundManagerRenderEntity&) = delete;

    // The joint (−1 − contact identifier for a joint contact, else −1), the contact's point and normal, and the
    // direction of the velocity.
    virtual void GetWoundLocation(const traceResult_t& collision, const zkVec3& velocity, int& jointNum,
                                  zkVec3& point, zkVec3& normal, zkVec3& dir) const;
    // Plays the wound effects of the damage on the matter type: nothing is played until the wound effects exist.
    virtual void ApplyWoundFx(const zkDecl* damageDef, int matterType, int jointNum, const zkVec3& origin,
                              const zkVec3& normal, const zkVec3& dir);

    zkEntity* Owner() const { return owner; }

private:
    zkEntity* owner;
};

// The wound manager of animated entities: locating wounds on joints is not built; it locates them as the base.
class wqWoundManagerAnimatedEntity : public wqWoundManagerRenderEntity {
public:
    using wqWoundManagerRenderEntity::wqWoundManagerRenderEntity;
};

#endif
