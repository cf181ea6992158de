#ifndef TESTS_GAME_SPECIFIC_ZONES_ZONEFIXTURE_H
#define TESTS_GAME_SPECIFIC_ZONES_ZONEFIXTURE_H

// The trigger tests' hall with zone brushes of the test's own, crates
// (moveables on a test box, at rest in a world without gravity unless a
// zone gives them one) and monsters to put in them, the zones' map script,
// and a frame step that runs every zone's think in spawn order and then
// the event queue, as the game frame does.

#include <string>
#include <utility>
#include <vector>

#include "framework/input/UsercmdGen.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/gamesys/Event.h"
#include "game/specific/zones/Zone.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"
#include "tests/game/support/BoxTrmCollision.h"

// A crate that answers the turn events and notes what it was told (defined with the gravity zone tests).
class TurningCrate : public zkMoveable {
    ZK_CLASS_PROTOTYPE(TurningCrate)

public:
    void Event_OrientToGravity(int on) { told.push_back("orient " + std::to_string(on)); }
    void Event_RemainAxial(int on) { told.push_back("axial " + std::to_string(on)); }

    std::vector<std::string> told;
};

namespace zonetest {

inline const char* const ZONE_DEFS = R"(
entityDef zone_probe { "spawnclass" "ZoneProbe" }
entityDef zone_gravity { "spawnclass" "wqGravityZone" }
entityDef zone_gravity_spy { "spawnclass" "GravitySoundSpy" }
entityDef zone_wallwalk { "spawnclass" "wqAIWallwalkZone" }
entityDef zone_inward { "spawnclass" "wqGravityZoneInward" }
entityDef zone_sinkhole { "spawnclass" "wqGravityZoneSinkhole" }
entityDef zone_trigger { "spawnclass" "wqTriggerZone" }
entityDef zone_velocity { "spawnclass" "wqVelocityZone" }
entityDef zone_removal { "spawnclass" "wqRemovalVolume" }
entityDef zone_jump { "spawnclass" "wqJumpZone" }
entityDef gravity_switch { "spawnclass" "wqGravitySwitch" "health" "1" }
entityDef crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" }
entityDef crawling_monster { "spawnclass" "wqMonsterAI" "scriptobject" "creature" "size" "32 32 72" "health" "20" }
entityDef plain_ai { "spawnclass" "zkAI" "scriptobject" "creature" "size" "32 32 72" "health" "20" }
entityDef ragdoll_plain { "spawnclass" "wqAFEntity" }
entityDef item_plain { "spawnclass" "zkItem" "size" "16 16 16" }
entityDef zone_damage { "damage" "5" }
entityDef zone_splash { "damage" "5" "radius" "64" }
entityDef zone_small_splash { "damage" "5" "radius" "0.5" }
entityDef switch_effect { "spawnclass" "zkEntity" }
entityDef turning_crate { "spawnclass" "TurningCrate" "clipmodel" "models/test_box8" "nodrop" "1" }
)";

// The zones' map script: the trigger zone's per-entity call counts and its last argument.
inline const char* const ZONE_SCRIPT = R"(
float inside_count;
entity inside_last;

void inside_test(entity e) {
    inside_count = inside_count + 1;
    inside_last = e;
}
)";

using KeyList = std::vector<std::pair<std::string, std::string>>;

class ZoneWorld : public triggertest::GameTriggerWorld {
protected:
    static constexpr int FRAME_MS = USERCMD_MSEC;

    void SetUp() override {
        triggertest::GameTriggerWorld::SetUp();
        decls.AddDefinitions(ZONE_DEFS);
    }

    // Starts the hall with the zones (brush entities) and further entities as map text.
    void StartZoneMap(const std::vector<triggertest::mapTrigger_t>& zones, const std::string& extraEntities = "") {
        TestHost().fileSystem.AddFile(std::string(MAP_NAME) + ".map",
                                      triggertest::TriggerMapText(zones, extraEntities, ""));
        TestHost().fileSystem.AddFile(std::string(MAP_NAME) + ".script", ZONE_SCRIPT);
        StartGame();
        StartMap(MAP_NAME);
        zkEvent::ServiceEvents();
    }

    // A map entity of the definition at the point, with further keys.
    static std::string PointEntity(const std::string& classname, const std::string& name, const zkVec3& origin,
                                   const KeyList& keys = {}) {
        std::string text = "{\n\"classname\" \"" + classname + "\"\n\"name\" \"" + name + "\"\n\"origin\" \"" +
                           origin.ToString() + "\"\n";
        for (const auto& [key, value] : keys) {
            text += "\"" + key + "\" \"" + value + "\"\n";
        }
        return text + "}\n";
    }

    template <class T = zkEntity>
    T* Named(const char* name) const {
        zkEntity* ent = gameLocal.FindEntity(name);
        EXPECT_NE(ent, nullptr) << name;
        EXPECT_TRUE(ent == nullptr || ent->IsType(T::Type)) << name;
        return static_cast<T*>(ent);
    }

    // A crate (an 8-unit cube of moveable physics) spawned at the point.
    zkEntity* SpawnCrate(const char* name, const zkVec3& at, const char* classname = "crate") {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    // A monster of the definition spawned at the point.
    zkEntity* SpawnMonster(const char* name, const char* classname, const zkVec3& at, const KeyList& keys = {}) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        args.Set("origin", at.ToString());
        for (const auto& [key, value] : keys) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    // One frame: the clock moves on, every zone thinks in spawn order, then the event queue runs.
    static void Step(int ms = FRAME_MS) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += ms;
        std::vector<wqZone*> zones;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (ent->IsType(wqZone::Type) && ent->IsActive()) {
                zones.push_back(static_cast<wqZone*>(ent));
            }
        }
        for (wqZone* zone : zones) {
            zone->Think();
        }
        zkEvent::ServiceEvents();
    }

    // A crate's place inside the test box and well outside it.
    static zkVec3 InsideBox() { return zkVec3(150, 0, 40); }
    static zkVec3 OutsideBox() { return zkVec3(-200, 0, 40); }

    ScopedCVarValue worldGravity{g_gravity, 1066};
};

}  // namespace zonetest

#endif
