#ifndef TESTS_GAME_SPECIFIC_GAMETRIGGERFIXTURE_H
#define TESTS_GAME_SPECIFIC_GAMETRIGGERFIXTURE_H

// A map of the test's own on the engine's collision models: a hall (inside
// -512..512 in x and y, floor at z 0, ceiling at 256), a player start at
// (-400, 0, 1), the game-trigger brush entities the test lists, and the
// call-recording map script. Touchers are boxes of body contents that the
// test moves; the clock can be stepped one millisecond at a time with the
// event queue serviced after the touches, as a game frame does.

#include <string>
#include <utility>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/triggers/GameTrigger.h"
#include "game/specific/vehicles/Vehicle.h"
#include "renderer/material/Material.h"
#include "tests/collision/MapText.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/specific/triggers/TriggerScriptFixture.h"

// A vehicle on its clip model that takes every pilot: the triggers' tests
// need something of the vehicle type standing in the volume, or a player
// at its controls.
class TriggerTestVehicle : public wqVehicle {
    ZK_CLASS_PROTOTYPE(TriggerTestVehicle)

public:
    bool WillAcceptPilot(zkEntity*) override { return true; }
};

namespace triggertest {

inline const char* const TRIGGER_MATERIALS = "textures/trigger { nonsolid trigger }\ntextures/wall { forceOpaque }\n";

inline const char* const TRIGGER_DEFS = R"(
entityDef trigger_game { "spawnclass" "wqTrigger" }
entityDef trigger_count_game { "spawnclass" "wqTrigger_Count" }
entityDef trigger_event_game { "spawnclass" "wqTrigger_Event" }
entityDef trigger_pain_game { "spawnclass" "wqTriggerPain" }
entityDef trigger_sight_game { "spawnclass" "wqTriggerSight" }
entityDef trigger_enabler_game { "spawnclass" "wqTriggerEnabler" }
entityDef trigger_mine_game { "spawnclass" "wqMineTrigger" }
entityDef trigger_damage_game { "spawnclass" "wqDamageTrigger" }
entityDef trigger_tripwire_game { "spawnclass" "wqTriggerTripwire" }
entityDef monster_grunt { "spawnclass" "zkAI" "scriptobject" "creature" "size" "32 32 72" "health" "20" }
entityDef vehicle_buggy { "spawnclass" "TriggerTestVehicle" "size" "64 64 48" "mins" "-32 -32 0" "maxs" "32 32 48" "clipmodel" "models/test_box24" "nodrop" "1" "health" "100" }
entityDef damage_five { "damage" "5" }
)";

// One trigger brush entity of the map.
struct mapTrigger_t {
    std::string classname;
    std::string name;
    zkBounds box;
    std::vector<std::pair<std::string, std::string>> keys;
};

inline std::string HallBrushes() {
    return BoxBrush(-528, -528, -16, 528, 528, 0) + BoxBrush(-528, -528, 256, 528, 528, 272) +
           BoxBrush(-528, -528, 0, -512, 528, 256) + BoxBrush(512, -528, 0, 528, 528, 256) +
           BoxBrush(-512, -528, 0, 512, -512, 256) + BoxBrush(-512, 512, 0, 512, 528, 256);
}

inline std::string TriggerMapText(const std::vector<mapTrigger_t>& triggers, const std::string& extraEntities,
                                  const std::string& extraWorldBrushes) {
    std::string text = "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", HallBrushes() + extraWorldBrushes) +
                       Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-400 0 1\"\n", "");
    for (const mapTrigger_t& trigger : triggers) {
        // The origin is the box's centre; the brush is written relative to it, as the editor does.
        const zkVec3 centre = (trigger.box.min + trigger.box.max) * 0.5f;
        std::string keys = "\"classname\" \"" + trigger.classname + "\"\n\"name\" \"" + trigger.name +
                           "\"\n\"model\" \"" + trigger.name + "\"\n\"origin\" \"" + centre.ToString() + "\"\n";
        for (const auto& [key, value] : trigger.keys) {
            keys += "\"" + key + "\" \"" + value + "\"\n";
        }
        const zkBounds b(trigger.box.min - centre, trigger.box.max - centre);
        text += Entity(keys, BoxBrush(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z, "textures/trigger"));
    }
    return text + extraEntities;
}

// The box every test trigger of one brush occupies unless it says otherwise.
// A trigger's class list as plain strings, in order.
inline std::vector<std::string> ClassNames(const zkList<zkStr>& list) {
    std::vector<std::string> classes;
    for (int i = 0; i < list.Num(); i++) {
        classes.emplace_back(list[i].c_str());
    }
    return classes;
}

inline zkBounds TriggerBox() { return zkBounds(zkVec3(100, -50, 0), zkVec3(200, 50, 100)); }

class GameTriggerWorld : public RealCollision<MapLogicTest> {
protected:
    static constexpr const char* MAP_NAME = "maps/triggers";
    // Where a toucher stands inside the test box, and well outside it.
    static zkVec3 Inside() { return zkVec3(150, 0, 1); }
    static zkVec3 Outside() { return zkVec3(-200, 0, 1); }

    void SetUp() override {
        TestHost().fileSystem.AddFile("materials/trigger.mtr", TRIGGER_MATERIALS);
        RealCollision<MapLogicTest>::SetUp();
        decls.AddDefinitions(TRIGGER_DEFS);
    }

    // The map's script is the call script followed by the extra script.
    void StartTriggerMap(const std::vector<mapTrigger_t>& triggers, const std::string& extraEntities = "",
                         const std::string& extraWorldBrushes = "", const std::string& extraScript = "") {
        TestHost().fileSystem.AddFile(std::string(MAP_NAME) + ".map",
                                      TriggerMapText(triggers, extraEntities, extraWorldBrushes));
        TestHost().fileSystem.AddFile(std::string(MAP_NAME) + ".script", CALL_SCRIPT + extraScript);
        StartGame();
        StartMap(MAP_NAME);
        // The spawn step's posted "enable" and post-spawn binding.
        zkEvent::ServiceEvents();
    }

    template <class T = wqTrigger>
    T* Trigger(const char* name) const {
        zkEntity* ent = gameLocal.FindEntity(name);
        EXPECT_NE(ent, nullptr) << name;
        EXPECT_TRUE(ent == nullptr || ent->IsType(T::Type)) << name;
        return static_cast<T*>(ent);
    }

    // A box of body contents, 16 wide and 32 tall, standing at the point.
    RecordingTarget* SpawnToucher(const char* name, const char* classname, const zkVec3& at) {
        RecordingTarget* ent = SpawnClass<RecordingTarget>({{"name", name}, {"classname", classname}});
        GiveBox(ent, zkBounds(zkVec3(-8, -8, 0), zkVec3(8, 8, 32)), CONTENTS_BODY);
        ent->SetOrigin(at);
        return ent;
    }

    // Sets the clock to the time and services the queue, as the end of a frame does.
    static void ServiceAt(int time) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }

    // The running game saved and loaded again over the same map.
    void SaveAndLoad() {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        const std::string bytes(file.GetDataPtr(), file.Length());
        zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(gameLocal.InitFromSaveGame(MAP_NAME, &renderWorld, &soundWorld, &in));
    }

    // Monsters stay (with none, the AI removes itself) and move as the AI tests have them.
    ScopedCVarValue monstersOn{g_monsters, 1};
    ScopedCVarValue failSafe{ai_blockedFailSafe, 1};
    ScopedCVarValue noDebugMove{ai_debugMove, 0};
    ScopedCVarValue noAvoidanceDebug{ai_showObstacleAvoidance, 0};
    ScopedCVarValue ikOn{ik_enable, 1};
};

}  // namespace triggertest

#endif
