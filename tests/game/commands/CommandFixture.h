#ifndef TESTS_GAME_COMMANDS_COMMANDFIXTURE_H
#define TESTS_GAME_COMMANDS_COMMANDFIXTURE_H

// The game started on the tiny fixture map with the local player spawned,
// definitions for the world objects the developer commands reach, and a
// console line runner that returns what the line printed.

#include <cstdlib>
#include <string>

#include "game/specific/player/Player.h"
#include "game/world/PlayerStart.h"
#include "game/GameCVars.h"
#include "tests/game/GameWorldFixture.h"

// Points a cvar object at a record that keeps what the game writes into it,
// and back at itself when it ends.
class ScopedWritableCVar : public zkCVar {
public:
    ScopedWritableCVar(zkCVar& target, const char* initial) : target(target) {
        name = target.GetName();
        description = "";
        internal = this;
        StoreString(initial);
        target.SetInternalVar(this);
    }
    ~ScopedWritableCVar() override { target.SetInternalVar(&target); }

protected:
    void StoreString(const char* newText) override {
        text = newText;
        value = text.c_str();
        parsedFloat = static_cast<float>(std::atof(newText));
        parsedInt = std::atoi(newText);
    }
    void StoreBool(bool on) override { StoreString(on ? "1" : "0"); }
    void StoreInteger(int number) override { StoreString(std::to_string(number).c_str()); }
    void StoreFloat(float number) override { StoreString(std::to_string(number).c_str()); }

private:
    zkCVar& target;
    std::string text;
};

class CommandTest : public GameWorldTest {
protected:
    static constexpr const char* OBJECT_DEFS = R"(
entityDef moveable_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" }
entityDef movable_barrel { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" }
entityDef monster_imp { "spawnclass" "zkAI" "scriptobject" "creature" "size" "32 32 72" }
entityDef monster_boss { "spawnclass" "wqMonsterAI" "scriptobject" "creature" "size" "32 32 72" }
entityDef projectile_bolt { "spawnclass" "zkProjectile" }
entityDef ragdoll_body { "spawnclass" "zkAFEntity_Generic" "model" "figure" "articulatedFigure" "figure" }
entityDef ragdoll_head { "spawnclass" "zkAFEntity_WithAttachedHead" "model" "figure" "articulatedFigure" "figure" }
entityDef speaker { "spawnclass" "wqSound" }
entityDef emitter { "spawnclass" "zkFuncEmitter" }
entityDef weapon_test { "spawnclass" "wqWeapon" }
entityDef weapon_aiming { "spawnclass" "AimingWeapon" }
entityDef vehicle_shuttle { "spawnclass" "wqRailShuttle" }
entityDef plain { "spawnclass" "zkEntity" "model" "models/plain" }
)";

    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions(OBJECT_DEFS);
    }

    // Starts the game on the tiny map with player 1 at the start spot.
    zkPlayer* StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        return gameLocal.GetLocalPlayer();
    }

    // What the console line printed; fails the test for an unknown command.
    std::string Run(const std::string& line) {
        TestHost().common.Clear();
        EXPECT_TRUE(commands.Run(line.c_str())) << line;
        return Output();
    }

    // Spawns a definition with a name and optional extra pairs.
    zkEntity* Spawn(const char* defName, const char* name, const char* origin = "0 0 0") {
        zkDict args;
        args.Set("classname", defName);
        args.Set("name", name);
        args.Set("origin", origin);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << defName;
        return ent;
    }

    // Lets the queued events (removals) run.
    void ServiceEvents() { zkEvent::ServiceEvents(); }

    // Monsters spawn as the game's default has it.
    ScopedCVarValue monstersOn{g_monsters, 1};
    ScopedCVarValue gravity{g_gravity, 1066};
};

#endif
