#ifndef TESTS_GAME_SPECIFIC_VEHICLES_SHUTTLEFIXTURE_H
#define TESTS_GAME_SPECIFIC_VEHICLES_SHUTTLEFIXTURE_H

// Shuttles on the vehicles' hall map: a shuttle definition with six
// thrusters, a tractor beam and a gun, a shuttle class that notes the sounds
// it starts, crates and a monster the beam may or may not take, the shuttle
// zones as brushes of the map, and the script declarations of the shuttle's
// attack functions.

#include <string>
#include <vector>

#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/vehicles/TractorBeam.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"

// A shuttle that notes the sounds it starts; tests reach its tip state through it.
class RecordingShuttle : public wqShuttle {
    ZK_CLASS_PROTOTYPE(RecordingShuttle)

public:
    bool StartSound(const char* soundName, int channel, int flags, bool broadcast, int* length) override {
        sounds.push_back(soundName);
        return wqShuttle::StartSound(soundName, channel, flags, broadcast, length);
    }
    int SoundsNamed(const std::string& name) const {
        int count = 0;
        for (const std::string& s : sounds) {
            count += s == name ? 1 : 0;
        }
        return count;
    }
    void SetTipState(int request, int shown, int time) {
        tipRequest = request;
        tipShown = shown;
        tipTime = time;
    }

    std::vector<std::string> sounds;
};

namespace shuttletest {

inline const char* const SHUTTLE_DEFS = R"(
entityDef test_shuttle {
    "spawnclass" "RecordingShuttle"
    "clipmodel" "models/test_box16"
    "mins" "-32 -32 -16"
    "maxs" "32 32 16"
    "density" "0.5"
    "health" "100"
    "maxPower" "1000"
    "thrusterCost" "2"
    "thrustFactor" "2"
    "thrustMin" "1"
    "thrustMax" "4"
    "thrustAccel" "2"
    "nodrop" "1"
    "terminalvelocity" "400"
    "def_thruster" "test_shuttle_thruster"
    "offset_thrustF" "32 0 0"
    "offset_thrustB" "-32 0 0"
    "offset_thrustL" "0 32 0"
    "offset_thrustR" "0 -32 0"
    "offset_thrustU" "0 0 16"
    "offset_thrustD" "0 0 -16"
    "attackFunc" "fireCannon"
    "altAttackFunc" "tractorBeam"
    "tractorcost" "3"
    "def_bindController" "test_tractor_bind"
    "def_traceController" "test_tractor_trace"
    "beam_tractor" "tractor"
    "offset_tractortracestart" "40 0 0"
    "offset_tractortraceend" "400 0 0"
    "offset_tractorequilibrium" "120 0 0"
    "tension" "0.5"
    "feedbacktension" "0.5"
    "feedbackslack" "1"
    "tractorlaunch" "1"
    "launch_speed" "900"
    "dockBoostFactor" "2"
    "def_fireInfo" "fire_craft"
    "def_fireInfoAI" "fire_craft_ai"
    "DeathActionPlayer" "2"
    "DeathActionAI" "2"
    "gibhealth" "-50"
    "explodedelay" "0.1"
    "def_killpilotdamage" "damage_pilot_kill"
}
entityDef test_shuttle_thruster { "spawnclass" "TestThruster" }
entityDef test_tractor_bind { "spawnclass" "wqBindController" }
entityDef test_tractor_trace { "spawnclass" "zkEntity" }
entityDef tractor_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "ShuttleAttachable" "1" }
entityDef plain_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" }
entityDef tractor_monster {
    "spawnclass" "wqMonsterAI"
    "scriptobject" "tractor_creature"
    "size" "32 32 72"
    "health" "50"
    "ShuttleAttachable" "1"
}
entityDef shuttle_pilot_monster {
    "spawnclass" "zkAI"
    "scriptobject" "vehicle_pilot"
    "size" "32 32 72"
    "health" "20"
    "canPilotShuttle" "1"
}
entityDef damage_monsterfall { "damage" "7" }
entityDef damage_generic { "damage" "1" }
entityDef damage_fifty { "damage" "50" }
entityDef damage_small { "damage" "5" }
entityDef damage_thousand { "damage" "1000" }
entityDef far_shuttle_dock { "spawnclass" "wqShuttleDock" "def_shuttle" "no_such_shuttle" }
entityDef far_transport { "spawnclass" "wqShuttleTransport" }
entityDef shuttle_death_proxy { "spawnclass" "wqDeathProxy" "scriptobject" "creature" }
entityDef zone_recharge { "spawnclass" "wqShuttleRecharge" }
entityDef zone_disconnect { "spawnclass" "wqShuttleDisconnect" }
entityDef zone_slingshot { "spawnclass" "wqShuttleSlingshot" }
)";

inline const char* const SHUTTLE_SCRIPT = R"(
scriptEvent void fireCannon();
scriptEvent void tractorBeam();
scriptEvent void tractorBeamDone();
object tractor_creature : creature {
    void state_Nothing();
    void state_Idle();
    void Legs_Bound();
    void Torso_Bound();
};
void tractor_creature::state_Nothing() { }
void tractor_creature::state_Idle() { }
void tractor_creature::Legs_Bound() { }
void tractor_creature::Torso_Bound() { }
)";

class ShuttleWorld : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        vehicletest::VehicleWorld::SetUp();
        decls.AddDefinitions(SHUTTLE_DEFS);
    }

    void TearDown() override {
        gameLocal.isMultiplayer = false;
        gameLocal.isClient = false;
        vehicletest::VehicleWorld::TearDown();
    }

    // The hall with the zone brushes given; the shuttle's attack functions are declared.
    void StartShuttleHall(const std::vector<triggertest::mapTrigger_t>& zones = {}) {
        StartVehicleHall(zones, "", "", SHUTTLE_SCRIPT);
    }

    // A shuttle of the test definition at the point, its thrusters and beam spawned.
    RecordingShuttle* SpawnShuttle(const char* name, const zkVec3& at, const Args& extra = {}) {
        zkDict args;
        args.Set("classname", "test_shuttle");
        args.Set("name", name);
        args.Set("origin", at.ToString());
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << Output();
        EXPECT_TRUE(ent != nullptr && ent->IsType(RecordingShuttle::Type));
        zkEvent::ServiceEvents();
        return static_cast<RecordingShuttle*>(ent);
    }

    static zkEntity* SpawnNamed(const char* classname, const char* name, const zkVec3& at) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    // A shuttle at the point flown by the game player of client slot 0.
    std::pair<RecordingShuttle*, wqPlayer*> PlayerShuttle(const zkVec3& at = zkVec3(0, 0, 100), const Args& extra = {}) {
        RecordingShuttle* shuttle = SpawnShuttle("shuttle", at, extra);
        wqPlayer* player = SpawnPilotPlayer();
        player->EnterVehicle(shuttle);
        EXPECT_EQ(shuttle->GetPilot(), player);
        return {shuttle, player};
    }

    // Frames with the alternate attack (the beam) held.
    void HoldBeam(int frames, int moreButtons = 0) {
        for (int i = 0; i < frames; i++) {
            FrameWith(Move(0, 0, 0, static_cast<uint8_t>(BUTTON_ATTACK_ALT | moreButtons)));
        }
    }
};

}  // namespace shuttletest

#endif
