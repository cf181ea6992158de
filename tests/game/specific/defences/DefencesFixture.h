#ifndef TESTS_GAME_SPECIFIC_DEFENCES_DEFENCESFIXTURE_H
#define TESTS_GAME_SPECIFIC_DEFENCES_DEFENCESFIXTURE_H

// The trigger hall with the defences: a turret model whose hub and gun
// joints stand 4 and 8 units above its origin, a shot that flies at 600
// units a second, the turret, cone gun and security eye definitions, and
// spies on the shots fired and the lights shown. The shot names itself as
// the engine's definitions do, so that it spawns from its dictionary alone.
// The tests stand everything between x 100 and 200, one of the areas.

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"

extern const zkDecl* (*fakeModelDefSource)(const char* name);

namespace defencetest {

inline const char* const TURRET_MODEL = "models/turret";
constexpr float SHOT_SPEED = 600.0f;
// The gun joint's height above the turret's origin.
constexpr float GUN_HEIGHT = 8.0f;

inline const char* const DEFENCE_DEFS = R"(
entityDef defence_shot {
    "spawnclass" "wqProjectile" "clipmodel" "models/test_box4" "mass" "2" "velocity" "600 0 0" "neverDormant" "1"
    "classname" "defence_shot"
}
entityDef defence_turret {
    "spawnclass" "wqMountedGun" "model" "models/turret" "bone_Hub" "hub" "bone_Gun" "gun" "bone_Origin" "origin"
    "def_projectile" "defence_shot" "mins" "-8 -8 -8" "maxs" "8 8 8" "neverDormant" "1" "firingRange" "1000"
}
entityDef defence_gun {
    "spawnclass" "wqGun" "def_projectile" "defence_shot" "health" "50" "neverDormant" "1" "mins" "-4 -4 -4"
    "maxs" "4 4 4"
}
entityDef defence_eye_base { "spawnclass" "wqSecurityEyeBase" "def_eye" "defence_eye" "neverDormant" "1" }
entityDef defence_eye {
    "spawnclass" "wqSecurityEye" "def_trigger" "defence_wire" "neverDormant" "1" "mins" "-4 -4 -4" "maxs" "4 4 4"
}
entityDef defence_wire { "spawnclass" "wqTriggerTripwire" "neverDormant" "1" }
entityDef defence_debris { "spawnclass" "wqDebrisSpawner" }
)";

// The turret's skeleton, parsed once against its own mesh and kept for the program's life.
inline const zkDecl* TurretModelDef() {
    struct turretBody_t {
        turretBody_t()
            : record(new animtest::ModelDefRecord(
                  TURRET_MODEL, "{ mesh models/turret.md5mesh\n channel2num body 1\n channel2num barrel 2\n }")) {
            models.models["models/turret.md5mesh"] = std::make_unique<animtest::SkeletonModel>(
                "models/turret.md5mesh",
                std::vector<animtest::JointSpec>{{"origin", -1, 0, 0}, {"hub", 0, 0, 0}, {"gun", 1, 0, 0}});
            zkRenderModelManager* saved = renderModelManager;
            renderModelManager = &models;
            record->EnsureParsed();
            renderModelManager = saved;
        }
        animtest::SkeletonModels models;
        animtest::ModelDefRecord* record;
    };
    static turretBody_t* body = new turretBody_t;
    return body->record->object;
}

// Areas 0..n-1 of 100 units along x from x = 0, as the fake render world has
// them, with every bounds in the areas its x range crosses: entities there
// have PVS areas, and the areas a group joins see one another.
class AreaLineWorld : public FakeRenderWorld {
public:
    static constexpr float AREA_WIDTH = 100.0f;
    int BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const override {
        const int first = std::max(0, static_cast<int>(std::floor(bounds.min.x / AREA_WIDTH)));
        const int last = std::min(NumAreas() - 1, static_cast<int>(std::floor(bounds.max.x / AREA_WIDTH)));
        int count = 0;
        for (int area = first; area <= last && count < maxAreas; area++) {
            areas[count++] = area;
        }
        return count;
    }
};

class DefenceWorld : public triggertest::GameTriggerWorld, protected playertest::PlayerCVarDefaults {
protected:
    using KeyList = std::vector<std::pair<std::string, std::string>>;

    void SetUp() override {
        GameTriggerWorld::SetUp();
        TestHost().cvarSystem.Set("timescale", "1");
        seenShots.clear();
        areaWorld.areaGroups = {0, 0, 1, 1};
        decls.AddDefinitions(DEFENCE_DEFS);
        previousModelDefs = fakeModelDefSource;
        chainedModelDefs = previousModelDefs;
        fakeModelDefSource = [](const char* name) -> const zkDecl* {
            if (std::string(name) == TURRET_MODEL) {
                return TurretModelDef();
            }
            return chainedModelDefs != nullptr ? chainedModelDefs(name) : nullptr;
        };
    }

    void TearDown() override {
        GameTriggerWorld::TearDown();
        fakeModelDefSource = previousModelDefs;
    }

    // The hall with the extra world brushes (walls, glass) and map entities, in the area world.
    void StartHall(const std::string& extraBrushes = "", const std::string& extraEntities = "") {
        TestHost().fileSystem.AddFile(std::string(MAP_NAME) + ".map",
                                      triggertest::TriggerMapText({}, extraEntities, extraBrushes));
        TestHost().fileSystem.AddFile(std::string(MAP_NAME) + ".script", triggertest::CALL_SCRIPT);
        StartGame();
        gameLocal.InitFromMap(MAP_NAME, &areaWorld, &soundWorld, false, false, 0);
        zkEvent::ServiceEvents();
    }

    // The running game saved and loaded again over the same map.
    void SaveAndLoad() {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        const std::string bytes(file.GetDataPtr(), file.Length());
        zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(gameLocal.InitFromSaveGame(MAP_NAME, &areaWorld, &soundWorld, &in));
    }

    zkEntity* SpawnDefAt(const char* classname, const char* name, const zkVec3& origin, const KeyList& keys = {}) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        for (const auto& [key, value] : keys) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << classname;
        return ent;
    }

    template <class T>
    T* SpawnAs(const char* classname, const char* name, const zkVec3& origin, const KeyList& keys = {}) {
        zkEntity* ent = SpawnDefAt(classname, name, origin, keys);
        EXPECT_TRUE(ent != nullptr && ent->IsType(T::Type)) << name;
        return static_cast<T*>(ent);
    }

    wqPlayer* PlayerAt(const zkVec3& origin) {
        wqPlayer* player = playertest::SpawnedPlayer(0);
        EXPECT_NE(player, nullptr);
        if (player != nullptr) {
            player->Teleport(origin, zkAngles(0, 0, 0), nullptr);
        }
        return player;
    }

    // Game frames; the shots alive at the end of each are noted.
    void RunFrames(int count) {
        for (int i = 0; i < count; i++) {
            Frame();
            NoteShots();
        }
    }
    void RunFor(int ms) {
        const int end = gameLocal.time + ms;
        while (gameLocal.time < end) {
            Frame();
            NoteShots();
        }
    }

    // Every game projectile alive now is counted once for its life.
    void NoteShots() {
        for (int i = 0; i < MAX_GENTITIES; i++) {
            zkEntity* ent = gameLocal.entities[i];
            if (ent != nullptr && ent->IsType(zkProjectile::Type)) {
                seenShots.insert(gameLocal.GetSpawnId(ent));
            }
        }
    }
    int ShotsSeen() {
        NoteShots();
        return static_cast<int>(seenShots.size());
    }

    // The newest live projectile, null when none.
    static zkProjectile* LastShot() {
        zkProjectile* last = nullptr;
        for (int i = 0; i < MAX_GENTITIES; i++) {
            zkEntity* ent = gameLocal.entities[i];
            if (ent != nullptr && ent->IsType(zkProjectile::Type) &&
                (last == nullptr || gameLocal.entitySpawnCounts[i] > gameLocal.entitySpawnCounts[last->entityNumber])) {
                last = static_cast<zkProjectile*>(ent);
            }
        }
        return last;
    }

    std::set<int> seenShots;
    AreaLineWorld areaWorld;

    // A wall of the hall's world from x to x + 8, across the hall, as tall as it.
    static std::string WallAt(float x) { return BoxBrush(x, -512, 0, x + 8, 512, 256); }

private:
    static inline const zkDecl* (*chainedModelDefs)(const char*) = nullptr;
    const zkDecl* (*previousModelDefs)(const char*) = nullptr;
};

}  // namespace defencetest

#endif
