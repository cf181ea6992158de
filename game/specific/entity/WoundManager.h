#ifndef GAME_SPECIFIC_WOUNDMANAGER_H
#define GAME_SPECIFIC_WOUNDMANAGER_H

// Turns a hit on an entity into its visible traces: a wound effect at the
// hit point, an entrance mark (decals on world-like surfaces, overlays on
// skinned models) and an exit splat on whatever lies behind the hit. What is
// spawned comes from the damage definition that hit and the matter of the
// surface. Ordinary entities use the render-entity form; animated entities
// with a model use the animated form, which binds its effects to joints.

#include "baselib/math/Vector.h"

class zkDecl;
class zkDict;
class zkEntity;
struct traceResult_t;

class wqWoundManagerRenderEntity {
public:
    // Matter "pipe" makes its own wound at most once per this many ms in the whole game.
    static constexpr int PIPE_WOUND_INTERVAL_MS = 1000;

    explicit wqWoundManagerRenderEntity(zkEntity* owner);
    virtual ~wqWoundManagerRenderEntity() = default;
    wqWoundManagerRenderEntity(const wqWoundManagerRenderEntity&) = delete;
    wqWoundManagerRenderEntity& operator=(const wqWoundManagerRenderEntity&) = delete;

    // The joint (the complement of a negative contact identifier, else −1), the contact point and normal, and
    // the direction normalised.
    virtual void DecodeImpact(const traceResult_t& trace, const zkVec3& direction, int& joint, zkVec3& point,
                              zkVec3& normal, zkVec3& outDirection) const;
    virtual void ApplyWound(const zkDict& damage, const char* prefix, int joint, const zkVec3& origin,
                            const zkVec3& direction);
    virtual void ApplyEntranceMark(const zkDict& damage, const char* prefix, const zkVec3& origin,
                                   const zkVec3& direction);
    virtual void ApplyExitSplat(const zkDict& damage, const char* prefix, const zkVec3& origin,
                                const zkVec3& direction);

    // Wound, entrance mark and exit splat of the damage on the matter type.
    void ApplyMatterWound(const zkDecl* damageDef, int matterType, int joint, const zkVec3& origin,
                          const zkVec3& direction);

    zkEntity* Owner() const;
    // Until this game time a "pipe" hit counts as "metal".
    static int NextPipeWoundTime() { return nextPipeWoundTime; }
    // A new map's clock starts again: so does the pipe interval.
    static void ResetPipeWoundTime() { nextPipeWoundTime = 0; }

protected:
    // The entity definition the damage names under the key; null when empty or unknown.
    static const zkDict* NamedDef(const zkDict& damage, const char* key);
    // One value of the keys with the prefix, chosen with the game's generator; "" when none.
    static const char* PickPrefixed(const zkDict& dict, const char* prefix);
    // A random size between the two numbers of "mark_size".
    static float RandomMarkSize(const zkDict& def);
    bool OwnerFlag(const char* key, const char* defaultValue) const;

private:
    static int nextPipeWoundTime;
    int owner;  // entity handle, 0 none
};

class wqWoundManagerAnimatedEntity : public wqWoundManagerRenderEntity {
public:
    using wqWoundManagerRenderEntity::wqWoundManagerRenderEntity;

    void ApplyWound(const zkDict& damage, const char* prefix, int joint, const zkVec3& origin,
                    const zkVec3& direction) override;
    void ApplyEntranceMark(const zkDict& damage, const char* prefix, const zkVec3& origin,
                           const zkVec3& direction) override;
};

#endif
