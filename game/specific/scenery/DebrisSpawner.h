#ifndef GAME_SPECIFIC_SCENERY_DEBRISSPAWNER_H
#define GAME_SPECIFIC_SCENERY_DEBRISSPAWNER_H

// An invisible burst of debris. Its numbered "def_debris" entries name what
// it throws and how many; the pieces fill the volume of the entity that
// caused the burst (or the spawner's own box), optionally start at that
// entity's joints, fly off with a random velocity, and the burst adds an
// effect and decals. It fires once at spawn, or when activated, and removes
// itself after its duration unless it may fire again.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Angles.h"
#include "game/entity/Entity.h"

class wqDebrisSpawner : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqDebrisSpawner)

public:
    static constexpr float POWER_SCALE = 20.0f;
    static constexpr int FIT_ATTEMPTS = 4;
    static constexpr float DECAL_DEPTH = 64.0f;
    static constexpr float FLOOR_REACH = 64.0f;
    static constexpr int DECAL_DIRECTIONS = 5;

    // One numbered entry: the defs a piece picks from, how many pieces, and
    // where and how they start when the source names a joint.
    struct debrisEntry_t {
        zkList<zkStr> defs;
        int count = 0;
        zkVec3 jointOrigin = vec3Zero;
        zkAngles angles = zkAngles(0.0f, 0.0f, 0.0f);
    };

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // The "activate" handler; spawning code calls it with the entity that caused the burst.
    void Activate(zkEntity* activator);
    // How long the debris lasts: the "duration" key.
    float GetDuration() const { return duration; }

    // The entry after lastKey (null: the first); false at the end or at an empty "def_debris" value.
    bool GetNextDebrisEntry(debrisEntry_t& entry, const zkDictPair*& lastKey);
    void SpawnDebris();
    // The decal direction for one draw of the generator: zero rows project straight down.
    static zkVec3 DecalDirection(int draw);

    zkEntity* GetSourceEntity() const;
    bool IsActivated() const { return activated; }
    bool WasActivatedDirectly() const { return activatedDirectly; }
    const zkVec3& GetPower() const { return power; }
    const zkBounds& GetOwnBounds() const { return bounds; }

private:
    void ReadKeys();
    zkBounds DebrisVolume() const;
    bool PlacePiece(const char* defName, const debrisEntry_t& entry, const zkBounds& volume, zkVec3& position);
    void SpawnPiece(const char* defName, debrisEntry_t& entry, const zkBounds& volume, zkDict& args);
    void LaunchPiece(zkEntity* piece, const debrisEntry_t& entry);
    void ProjectDecals();

    zkVec3 origin = vec3Zero;
    zkVec3 orientation = zkVec3(1.0f, 0.0f, 0.0f);
    zkVec3 velocity = vec3Zero;
    zkVec3 power = vec3Zero;
    bool activated = false;
    bool multiTrigger = false;
    bool spawnUsingEntity = false;
    bool useAFBounds = false;
    bool activatedDirectly = false;
    zkBounds bounds = zkBounds(vec3Zero, vec3Zero);
    float duration = 0.0f;
    bool fillBounds = true;
    bool testBounds = true;
    bool nonSolid = false;
    int sourceEntity = 0;  // entity handle: the source may be removed before the burst
};

#endif
