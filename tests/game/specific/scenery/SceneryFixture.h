#ifndef TESTS_GAME_SPECIFIC_SCENERY_SCENERYFIXTURE_H
#define TESTS_GAME_SPECIFIC_SCENERY_SCENERYFIXTURE_H

// The ramp hall for explosive and spawning scenery: the entity definitions
// the pieces spawn (chips of debris, mines, pods, eggs, hatchlings), a log
// that spy classes write their sounds, effects and hits into, a render world
// that keeps the decals projected, and a replica of the game's generator so
// tests can foresee its draws from a pinned seed.

#include <string>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "game/GameCVars.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/specific/props/PropsFixture.h"
#include "tests/game/support/GameFakes.h"

namespace scenerytest {

// What the spies heard and saw, in order.
std::vector<std::string>& Log();
bool Logged(const std::string& line);
int CountLogged(const std::string& line);

const char* const SCENERY_DEFS = R"(
entityDef scenery_chip { "spawnclass" "zkMoveable" "clipmodel" "models/test_box2" "nodrop" "1" "mins" "-2 -2 -2" "maxs" "2 2 2" }
entityDef scenery_shard { "spawnclass" "zkMoveable" "clipmodel" "models/test_box2" "nodrop" "1" "mins" "-2 -2 -2" "maxs" "2 2 2" }
entityDef scenery_boulder { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "mins" "-200 -200 -200" "maxs" "200 200 200" }
entityDef scenery_burst { "spawnclass" "SceneryDebrisSpy" "def_debris1" "scenery_chip" "debris_num1" "3" "duration" "2" "fx" "fx/burst" }
entityDef scenery_splash { "damage" "20" "radius" "96" "push" "0" }
entityDef scenery_bump { "damage" "5" }
entityDef scenery_mine { "spawnclass" "SceneryMineSpy" "clipmodel" "models/test_box4" "mins" "-4 -4 -4" "maxs" "4 4 4" "nodrop" "1" "gravity" "0" }
entityDef scenery_notmine { "spawnclass" "zkMoveable" "clipmodel" "models/test_box4" "nodrop" "1" "mins" "-4 -4 -4" "maxs" "4 4 4" }
entityDef scenery_trigger { "spawnclass" "wqMineTrigger" }
entityDef scenery_hatchling { "spawnclass" "SceneryHitNotes" "clipmodel" "models/test_box8" "mins" "-8 -8 0" "maxs" "8 8 16" "def_gibdebrisspawner" "scenery_gibs" }
entityDef scenery_gibs { "spawnclass" "wqDebrisSpawner" "def_debris1" "scenery_chip" "debris_num1" "1" "duration" "1" }
entityDef scenery_afterbirth { "spawnclass" "wqDebrisSpawner" "def_debris1" "scenery_shard" "debris_num1" "1" "duration" "1" }
entityDef scenery_egg { "spawnclass" "wqEgg" "clipmodel" "models/test_box4" "nodrop" "1" "secondsBeforeHatch" "100" }
entityDef scenery_splinter { "spawnclass" "zkDebris" "mass" "2" "clipmodel" "models/test_box2" }
entityDef scenery_box { "spawnclass" "SceneryHitNotes" "size" "16 8 8" }
)";

// The game's generator replayed: seed = seed * 69069 + 1, a draw is seed & 0x7fff.
class Generator {
public:
    explicit Generator(unsigned int seed) : seed(seed) {}
    int Int() {
        seed = seed * 69069u + 1u;
        return static_cast<int>(seed & 0x7fffu);
    }
    float Float() { return static_cast<float>(Int()) / 32768.0f; }

private:
    unsigned int seed;
};

// A render world that keeps where each decal was projected from.
class DecalWorld : public FakeRenderWorld {
public:
    struct Decal {
        zkVec3 projectionOrigin;
        zkVec3 centre;
        bool parallel;
    };
    std::vector<Decal> decals;

    void ProjectDecalOntoWorld(const zkFixedWinding& winding, const zkVec3& projectionOrigin, bool parallel, float,
                               const zkMaterial*, int) override {
        decals.push_back({projectionOrigin, winding.GetCenter(), parallel});
    }
};

class SceneryWorld : public propstest::PropsWorld {
protected:
    void SetUp() override {
        PropsWorld::SetUp();
        decls.AddDefinitions(SCENERY_DEFS);
        Log().clear();
        previousRenderWorld = gameRenderWorld;
        gameRenderWorld = &decalWorld;
        gameLocal.random = 12345;
    }
    void TearDown() override {
        gameRenderWorld = previousRenderWorld;
        PropsWorld::TearDown();
    }

    template <class T>
    T* SpawnNamed(const Keys& keys) {
        zkDict args;
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        if (args.FindKey("neverDormant") == nullptr) {
            args.Set("neverDormant", "1");
        }
        zkEntity* ent = gameLocal.SpawnEntityType(T::Type, &args);
        EXPECT_TRUE(ent != nullptr && ent->IsType(T::Type));
        return static_cast<T*>(ent);
    }

    // Every spawned entity of the class, in spawn order.
    template <class T>
    static std::vector<T*> AllOf() {
        std::vector<T*> found;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (ent->IsType(T::Type)) {
                found.push_back(static_cast<T*>(ent));
            }
        }
        return found;
    }
    // Entities spawned from the definition (the world entity's own index names no definition of these).
    static int CountDef(const char* defName) {
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            const bool world = ent->entityNumber == WORLD_ENTITY_NUMBER;
            count += !world && std::string(ent->GetEntityDefName()) == defName ? 1 : 0;
        }
        return count;
    }

    DecalWorld decalWorld;
    zkRenderWorld* previousRenderWorld = nullptr;
};

}  // namespace scenerytest

#endif
