#ifndef TESTS_GAME_SPECIFIC_VEHICLES_VEHICLEFIXTURE_H
#define TESTS_GAME_SPECIFIC_VEHICLES_VEHICLEFIXTURE_H

// Vehicles on the triggers' hall map (floor at z 0, walls at +-512): a
// concrete test craft that takes any pilot and notes the boosts, sounds and
// attack-function calls it gets, its definitions (a gun of three muzzles
// that costs 10 power a shot), and a player and a monster that can pilot.
// Frames can carry a command for the player's client slot.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"

#include "game/ai/AI.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Thruster.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/vehicles/VehicleFireController.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/SaveBytes.h"

extern const zkEventDef EV_TestCraftAttack;
extern const zkEventDef EV_TestCraftAttackDone;

// A vehicle that takes every pilot unless its "refusePilots" key is set; boosts move it at that speed.
class TestCraft : public wqVehicle {
    ZK_CLASS_PROTOTYPE(TestCraft)

public:
    bool WillAcceptPilot(zkEntity*) override { return spawnArgs.GetInt("refusePilots", "0") == 0; }
    void ApplyBoost(const zkVec3& thrust) override {
        boosts.push_back(thrust);
        GetPhysics()->SetLinearVelocity(thrust, 0);
    }
    bool StartSound(const char* soundName, int channel, int flags, bool broadcast, int* length) override {
        sounds.push_back(std::string(soundName) + "@" + std::to_string(channel));
        return wqVehicle::StartSound(soundName, channel, flags, broadcast, length);
    }
    int SoundsNamed(const std::string& entry) const {
        int count = 0;
        for (const std::string& s : sounds) {
            count += s == entry ? 1 : 0;
        }
        return count;
    }
    void Event_Attack() { attacks++; }
    void Event_AttackDone() { attackDones++; }

    std::vector<zkVec3> boosts;
    std::vector<std::string> sounds;
    int attacks = 0;
    int attackDones = 0;
};

// A thruster that notes its sound starts and stops on the thrust channel.
class TestThruster : public wqVehicleThruster {
    ZK_CLASS_PROTOTYPE(TestThruster)

public:
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        starts.push_back(std::string(soundName) + "@" + std::to_string(channel));
        return true;
    }
    void StopSound(int channel, bool) override { stops.push_back(channel); }

    std::vector<std::string> starts;
    std::vector<int> stops;
};

namespace vehicletest {

inline const char* const VEHICLE_DEFS = R"(
entityDef test_craft {
    "spawnclass" "TestCraft"
    "clipmodel" "models/test_box16"
    "mins" "-32 -32 -16"
    "maxs" "32 32 16"
    "density" "0.5"
    "health" "100"
    "maxPower" "100"
    "thrustFactor" "2"
    "thrustMin" "1"
    "thrustMax" "4"
    "thrustAccel" "2"
    "offset_pilot" "8 0 4"
    "pilot_eyeHeight" "20"
    "nodrop" "1"
    "def_fireInfo" "fire_craft"
    "def_fireInfoAI" "fire_craft_ai"
    "def_killpilotdamage" "damage_pilot_kill"
    "DeathActionPlayer" "1"
    "DeathActionAI" "1"
    "gibhealth" "-50"
    "explodedelay" "2"
    "snd_bounce" "craft_bounce"
    "snd_cannon" "craft_cannon"
}
entityDef fire_craft {
    "ammoRequired" "10"
    "fireRate" "0.25"
    "muzzleOffset1" "10 -5 0"
    "muzzleOffset2" "10 5 0"
    "muzzleOffset3" "10 0 5"
    "offset_gunTarget" "100 0 0"
    "recoil" "3"
    "spread" "2"
    "yawSpread" "1.5"
}
entityDef fire_craft_ai {
    "inherit" "fire_craft"
    "monster_spread" "0.25"
}
entityDef test_dock { "spawnclass" "wqShuttleDock" "offset_console" "16 0 0" }
entityDef test_domelight { "spawnclass" "zkEntity" }
entityDef damage_vehicleCollision { "damage" "10" }
entityDef damage_vehicleCollision_gib { "damage" "50" }
entityDef damage_pilot_kill { "damage" "1000" }
entityDef damage_suicide { "damage" "7" }
entityDef damage_ten { "damage" "10" }
entityDef damage_lethal { "damage" "120" }
)";

inline const char* const VEHICLE_SCRIPT = R"(
scriptEvent void testCraftAttack();
scriptEvent void testCraftAttackDone();
object vehicle_pilot : creature {
    void Legs_Vehicle();
    void Torso_Vehicle();
};
void vehicle_pilot::Legs_Vehicle() { }
void vehicle_pilot::Torso_Vehicle() { }
)";

class VehicleWorld : public triggertest::GameTriggerWorld, protected playertest::PlayerCVarDefaults {
protected:
    using Args = std::vector<std::pair<std::string, std::string>>;

    void SetUp() override {
        TestHost().fileSystem.AddFile("materials/vehicle.mtr", "textures/noimpact { noimpact }\n");
        triggertest::GameTriggerWorld::SetUp();
        decls.AddDefinitions(VEHICLE_DEFS);
    }

    void StartHall() { StartVehicleHall({}, "", BoxBrush(300, 300, 0, 400, 400, 2, "textures/noimpact")); }

    // The hall with the trigger brushes, map entities and world brushes given; the pilots' script is declared.
    void StartVehicleHall(const std::vector<triggertest::mapTrigger_t>& triggers, const std::string& entities = "",
                          const std::string& brushes = "", const std::string& extraScript = "") {
        StartTriggerMap(triggers, entities, brushes, VEHICLE_SCRIPT + extraScript);
    }

    void TearDown() override {
        triggertest::GameTriggerWorld::TearDown();
        TestHost().fileSystem.RemoveFile("materials/vehicle.mtr");
    }

    // The material of what lies under the point: the hall's floor, or the quiet plate at 300..400.
    static const zkMaterial* FloorMaterial(float x, float y) {
        traceResult_t trace = {};
        gameLocal.clip.Translation(trace, zkVec3(x, y, 50), zkVec3(x, y, -50), nullptr, mat3Identity, 1, nullptr);
        return trace.c.material;
    }

    // A test craft of the definition, placed at the point.
    TestCraft* SpawnCraft(const char* name, const zkVec3& at, const Args& extra = {}) {
        zkDict args;
        args.Set("classname", "test_craft");
        args.Set("name", name);
        args.Set("origin", at.ToString());
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << Output();
        EXPECT_TRUE(ent != nullptr && ent->IsType(TestCraft::Type));
        return static_cast<TestCraft*>(ent);
    }

    zkAI* SpawnMonster(const char* name, const zkVec3& at) {
        zkDict args;
        args.Set("classname", "monster_grunt");
        args.Set("scriptobject", "vehicle_pilot");
        args.Set("name", name);
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<zkAI*>(ent);
    }

    // A game player in client slot 0 whose script object has the piloting states.
    wqPlayer* SpawnPilotPlayer(const zkVec3& at = zkVec3(-400, 0, 1)) {
        if (gameLocal.entities[0] != nullptr) {
            return static_cast<wqPlayer*>(gameLocal.entities[0]);
        }
        auto* player = SpawnClass<wqPlayer>({{"name", "pilot_player"}, {"scriptobject", "vehicle_pilot"},
                                             {"spawn_entnum", "0"}, {"model", "models/player"}, {"bone_hips", "hips"},
                                             {"bone_chest", "chest"}, {"bone_head", "head"}});
        player->health = 100;
        player->SetOrigin(at);
        // A client slot the frames hand commands to.
        gameLocal.numClients = std::max(gameLocal.numClients, 1);
        return player;
    }

    // One frame with the command for client 0.
    void FrameWith(const userCommand_t& cmd) {
        userCommand_t cmds[MAX_CLIENTS] = {};
        cmds[0] = cmd;
        gameLocal.RunFrame(cmds);
    }

    static userCommand_t Move(int forward, int right, int up, uint8_t buttons = 0) {
        userCommand_t cmd = {};
        cmd.forwardmove = static_cast<int8_t>(forward);
        cmd.rightmove = static_cast<int8_t>(right);
        cmd.upmove = static_cast<int8_t>(up);
        cmd.buttons = buttons;
        return cmd;
    }

    void RunFor(int ms) { RunUntil(gameLocal.time + ms); }

    std::string SaveGame() { return SaveGameBytes(); }

    // The game error a load raises ("" when it loads, "load refused" when refused).
    std::string LoadGame(const std::string& bytes) { return LoadGameBytes(MAP_NAME, &renderWorld, &soundWorld, bytes); }

    static wqAIVehicleInterface* AIInterface(zkAI* ai) {
        return static_cast<wqAIVehicleInterface*>(ai->GetVehicleInterface());
    }
};

}  // namespace vehicletest

#endif
