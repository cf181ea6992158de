#ifndef TESTS_GAME_WORLD_DATASETMAPPLAYERFIXTURE_H
#define TESTS_GAME_WORLD_DATASETMAPPLAYERFIXTURE_H

// A player on one of the data set's maps: the map and the definitions it needs from the data set, the player's
// body from its mesh and model definition, the game's gravity and player settings, and frames that run the
// player's command.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "framework/input/UsercmdGen.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/ModelService.h"

class DataSetMapPlayerTest : public CollisionWorldTest {
protected:
    static constexpr int MAP_GRAVITY = static_cast<int>(STANDARD_GRAVITY);

    // Starts the map from its text with the data set's definition files of those names and the main scripts, and
    // spawns the player at its start.
    void StartPlayerOnMap(const char* map, const std::string& mapText, std::initializer_list<const char*> defs) {
        for (const char* def : defs) {
            decls.AddDefinitions(WithoutEscapedQuotes(DataSetFile(std::string("def/") + def + ".def")));
        }
        TestHost().fileSystem.AddFile(std::string("maps/") + map + ".map", mapText);
        for (const char* script : {zkGameLocal::MAIN_SCRIPT, "script/tolm_defs.script"}) {
            TestHost().fileSystem.AddFile(script, DataSetFile(script));
        }
        UsePlayerBody();
        // The game takes its gravity from the cvar when the map starts; the props fall by it.
        gravity = std::make_unique<ScopedCVarValue>(g_gravity, MAP_GRAVITY);
        // The player's box and speeds are the game's: he stands as tall and as wide on the map's movers.
        playerCVars = std::make_unique<playertest::PlayerCVarDefaults>();
        StartGame();
        StartMap((std::string("maps/") + map).c_str());
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr) << Output();
        // The demo's guns and their generated view models are not loaded here: the player takes up no weapon, in his
        // body or, without a spirit weapon, out of it.
        player->idealWeapon = 0;
        player->spawnArgs.Delete("spirit_weapon");
    }

    // Frames of the player's command with the last key he pressed; each press is a new impulse.
    void RunFor(int ms) {
        for (const int end = gameLocal.time + ms; gameLocal.time < end;) {
            userCommand_t cmds[MAX_CLIENTS] = {};
            cmds[0] = command;
            gameLocal.RunFrame(cmds);
        }
    }

    void Press(int impulse) {
        command.impulse = static_cast<uint8_t>(impulse);
        command.flags ^= UCF_IMPULSE_SEQUENCE;
        RunFor(1);
    }

    void TearDown() override {
        // The map's models go back to the model manager that made them.
        gameLocal.MapShutdown();
        bodyDecls.modelDefs.clear();
        renderModelManager = previousModels;
        declManager = previousDecls;
        CollisionWorldTest::TearDown();
        gravity.reset();
        playerCVars.reset();
    }

    zkPlayer* player = nullptr;
    userCommand_t command = {};

private:
    // The player's body: the data set's mesh on the engine's md5mesh loader, its model definition from
    // the data set's player definitions.
    void UsePlayerBody() {
        TestHost().fileSystem.AddFile("models/demo/player.md5mesh", DataSetFile("models/demo/player.md5mesh"));
        const std::string defs = DataSetFile("def/player.def");
        const size_t block = defs.find('{', defs.find("model player_demo "));
        const size_t blockEnd = defs.find("\n}", block);
        ASSERT_NE(blockEnd, std::string::npos);
        bodyDecls.AddModelDef("player_demo", defs.substr(block, blockEnd + 2 - block));
        previousModels = renderModelManager;
        previousDecls = declManager;
        renderModelManager = StartModelService();
        declManager = &bodyDecls;
    }

    figuretest::FigureDecls bodyDecls{&decls};
    zkRenderModelManager* previousModels = nullptr;
    zkDeclManager* previousDecls = nullptr;
    std::unique_ptr<ScopedCVarValue> gravity;
    std::unique_ptr<playertest::PlayerCVarDefaults> playerCVars;
};

#endif
