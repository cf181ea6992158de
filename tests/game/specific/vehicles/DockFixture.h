#ifndef TESTS_GAME_SPECIFIC_VEHICLES_DOCKFIXTURE_H
#define TESTS_GAME_SPECIFIC_VEHICLES_DOCKFIXTURE_H

// Docks on the hall map: a shuttle dock at the west side and a shuttle
// transport at the east side, each placed in the map text with keys a test
// can add to, a plain shuttle definition and the player as pilot. The dock
// is a test class that notes its sounds and its console spawn attempts.

#include <string>
#include <vector>

#include "tests/collision/MapText.h"
#include "game/specific/vehicles/Dock.h"
#include "game/specific/vehicles/DockingZone.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/vehicles/ShuttleDock.h"
#include "game/specific/vehicles/ShuttleTransport.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"

// A shuttle dock that notes its sounds and each attempt to spawn a shuttle.
class TestShuttleDock : public wqShuttleDock {
    ZK_CLASS_PROTOTYPE(TestShuttleDock)

public:
    bool StartSound(const char* soundName, int channel, int flags, bool broadcast, int* length) override {
        sounds.push_back(std::string(soundName) + "@" + std::to_string(channel));
        return wqShuttleDock::StartSound(soundName, channel, flags, broadcast, length);
    }
    void Event_CountTry() {
        tries.push_back(gameLocal.time);
        Event_TrySpawnConsole();
    }

    std::vector<std::string> sounds;
    std::vector<int> tries;
};

namespace docktest {

inline const char* const DOCK_DEFS = R"(
entityDef test_shuttle {
    "inherit" "test_craft"
    "spawnclass" "wqShuttle"
    "offset_dockingpoint" "0 0 16"
    "terminalvelocity" "1000"
}
entityDef test_docked_gun {
    "inherit" "test_shuttle"
    "spawnclass" "wqDockedGun"
}
entityDef test_shuttle_dock {
    "spawnclass" "TestShuttleDock"
    "dockingzonemins" "-128 -128 -100"
    "dockingzonemaxs" "128 128 150"
    "offset_console" "64 0 0"
    "offset_shuttlepoint" "0 0 64"
    "offset_nozzle" "0 0 120"
    "consoleMins" "-32 -32 -16"
    "consoleMaxs" "32 32 16"
    "def_shuttle" "test_shuttle"
    "beam_docking" "dockbeam"
    "amounthealth" "5"
    "amountpower" "7"
    "dockingforce" "40"
    "dockingforce_locked" "400"
    "snd_looper" "dock_looper"
    "snd_recharge" "dock_recharge"
    "snd_spawn" "dock_spawn"
}
entityDef test_transport {
    "spawnclass" "wqShuttleTransport"
    "dockingzonemins" "-64 -64 -64"
    "dockingzonemaxs" "64 64 64"
    "offset_shuttlepoint" "0 0 8"
    "amounthealth" "2"
    "amountpower" "3"
    "dockingforce" "20"
    "dockingforce_locked" "200"
}
)";

using DockKeys = std::vector<std::pair<std::string, std::string>>;

class DockWorld : public vehicletest::VehicleWorld {
protected:
    static zkVec3 DockOrigin() { return zkVec3(-300, 0, 100); }
    static zkVec3 TransportOrigin() { return zkVec3(300, 0, 120); }
    // Where the dock holds its shuttle and where new ones appear.
    static zkVec3 ShuttlePoint() { return DockOrigin() + zkVec3(0, 0, 64); }
    static zkVec3 ConsolePoint() { return DockOrigin() + zkVec3(64, 0, 0); }
    // Open floor far from both docking zones.
    static zkVec3 Away() { return zkVec3(0, 300, 100); }

    void SetUp() override {
        vehicletest::VehicleWorld::SetUp();
        decls.AddDefinitions(DOCK_DEFS);
    }

    void StartDocks(const DockKeys& dockKeys = {}, const DockKeys& transportKeys = {}) {
        std::string text = MapEntity("test_shuttle_dock", "dock", DockOrigin(), dockKeys) +
                           MapEntity("test_transport", "transport", TransportOrigin(), transportKeys);
        StartVehicleHall({}, text);
        player = SpawnPilotPlayer(Away() + zkVec3(200, 0, -99));
    }

    TestShuttleDock* Dock() const { return static_cast<TestShuttleDock*>(gameLocal.FindEntity("dock")); }
    wqShuttleTransport* Transport() const {
        return static_cast<wqShuttleTransport*>(gameLocal.FindEntity("transport"));
    }

    wqShuttle* SpawnShuttle(const char* name, const zkVec3& at, const char* def = "test_shuttle") {
        zkDict args;
        args.Set("classname", def);
        args.Set("name", name);
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << Output();
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqShuttle::Type));
        return static_cast<wqShuttle*>(ent);
    }

    // A shuttle away from the docks with the player at its controls.
    wqShuttle* PilotedShuttle(const char* name = "shuttle") {
        wqShuttle* shuttle = SpawnShuttle(name, Away());
        player->EnterVehicle(shuttle);
        EXPECT_TRUE(shuttle->HasPilot());
        return shuttle;
    }

    static void MoveTo(zkEntity* ent, const zkVec3& at) {
        ent->GetPhysics()->SetOrigin(at, -1);
        ent->GetPhysics()->SetLinearVelocity(vec3Zero, 0);
    }

    // The game error the action raises, "" when none.
    template <class Action>
    static std::string GameError(Action action) {
        try {
            action();
        } catch (const zkException& error) {
            return error.error;
        }
        return "";
    }

    static float Parm(const zkEntity* ent, int index) { return ent->renderEntity.materialParms[index]; }

    static int Count(const std::vector<std::string>& list, const std::string& entry) {
        int count = 0;
        for (const std::string& s : list) {
            count += s == entry ? 1 : 0;
        }
        return count;
    }

    // The shuttles of the definition now in the game.
    static std::vector<wqShuttle*> Shuttles() {
        std::vector<wqShuttle*> found;
        for (zkEntity* ent : gameLocal.entities) {
            if (ent != nullptr && ent->IsType(wqShuttle::Type)) {
                found.push_back(static_cast<wqShuttle*>(ent));
            }
        }
        return found;
    }

    wqPlayer* player = nullptr;

private:
    static std::string MapEntity(const char* classname, const char* name, const zkVec3& origin, const DockKeys& keys) {
        std::string text = std::string("\"classname\" \"") + classname + "\"\n\"name\" \"" + name +
                           "\"\n\"origin\" \"" + origin.ToString() + "\"\n";
        for (const auto& [key, value] : keys) {
            text += "\"" + key + "\" \"" + value + "\"\n";
        }
        return Entity(text, "");
    }
};

}  // namespace docktest

#endif
