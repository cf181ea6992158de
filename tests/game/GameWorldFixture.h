#ifndef TESTS_GAME_GAMEWORLDFIXTURE_H
#define TESTS_GAME_GAMEWORLDFIXTURE_H

// The game code linked into a test program, bound to the test host plus the
// fakes of the engine services that game start, maps and frames call, with
// the fixture definitions, maps and script of tests/data/game on the test
// file system. The game is started per test and shut down after it.

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "baselib/file/File_Memory.h"
#include "baselib/text/LangDict.h"
#include "framework/GameAPI.h"
#include "game/commands/SpawnCommands.h"
#include "game/entity/Entity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "tests/game/GameBinding.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/GameFakes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"

using testenvironment::ReadTestData;

// Spawns the entity the keys describe, set in the order given; null when the spawn fails.
inline zkEntity* SpawnWithKeys(std::initializer_list<std::pair<const char*, const char*>> keys) {
    zkDict args;
    for (const auto& [key, value] : keys) {
        args.Set(key, value);
    }
    zkEntity* ent = nullptr;
    return gameLocal.SpawnEntityDef(args, &ent) ? ent : nullptr;
}

// Sends the entity the "activate" event with no activating entity.
inline void Activate(zkEntity* ent) { ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr)); }

// The game error text the call raises, "" when it raises none.
template <class Call>
std::string GameError(Call call) {
    try {
        call();
    } catch (const zkException& error) {
        return error.error;
    }
    return "";
}

    // The distinct clip models linked into the clip world's sectors.
inline int LinkedClipModels() {
        std::set<const zkClipModel*> models;
        for (int x = 0; gameLocal.clip.IsInitialized() && x < zkClip::SECTOR_GRID; x++) {
            for (int y = 0; y < zkClip::SECTOR_GRID; y++) {
                for (const clipLink_t* link = gameLocal.clip.Sector(x, y)->clipLinks; link != nullptr;
                     link = link->nextInSector) {
                    models.insert(link->clipModel);
                }
            }
        }
        return static_cast<int>(models.size());
    }

    // Gives the entity's default physics a box clip model of the bounds and the contents.
inline void GiveBox(zkEntity* ent, const zkBounds& bounds, int contents = 256) {
        ent->GetPhysics()->SetClipBox(bounds, 1.0f);
        ent->GetPhysics()->SetContents(contents);
    }


class GameWorldTest : public testing::Test {
protected:
    void SetUp() override {
        BindGameToTestHost(&commands, &decls, &collision);
        gameLocal.Clear();
        // The game shows notices through the language table, as the engine always has one.
        if (TestHost().common.languageDict == nullptr) {
            TestHost().common.languageDict = &emptyLanguage;
        }

        decls.AddDefinitions(ReadTestData("game/def/test.def"));
        TestHost().fileSystem.AddFile("maps/tiny.map", ReadTestData("game/maps/tiny.map"));
        TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT, ReadTestData("game/script/vesk_main.script"));
        TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadTestData("game/script/tolm_defs.script"));
        collision.models.insert("models/crate_clip");
        renderWorld.areaGroups = {0, 0, 1, 1};
    }

    void TearDown() override {
        if (started) {
            gameLocal.Shutdown();
            // The game's shutdown ended the base library the test program shares with it.
            zkLib::Init();
        }
        gameLocal.Clear();
        decls.Clear();
        BindGameToTestHost();
        if (TestHost().common.languageDict == &emptyLanguage) {
            TestHost().common.languageDict = nullptr;
        }
    }

    // The game starts the base library it shares with the test program, as a module starts its own.
    void StartGame() {
        started = true;
        zkLib::ShutDown();
        gameLocal.Init();
    }

    void StartMap(const char* mapName = "maps/tiny", bool server = false) {
        gameLocal.InitFromMap(mapName, &renderWorld, &soundWorld, server, false, 0);
    }

    // Starts the game and the tiny map.
    void StartTinyMap() {
        StartGame();
        StartMap();
    }

    gameFrameResult_t Frame() {
        userCommand_t cmds[MAX_CLIENTS] = {};
        return gameLocal.RunFrame(cmds);
    }

    std::string Output() const { return TestHost().common.Output(); }

    // The running game written as a save.
    std::string Save() {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        return std::string(file.GetDataPtr(), file.Length());
    }

    // The save loaded over the tiny map; false when the game refuses it.
    bool Load(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        return gameLocal.InitFromSaveGame("maps/tiny", &renderWorld, &soundWorld, &file);
    }

    // The game error a load of these bytes raises ("" when it loads, "load refused" when it is refused).
    std::string LoadError(const std::string& bytes) {
        try {
            return Load(bytes) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // Spawns a light with the name.
    static zkEntity* SpawnNamed(const char* name) {
        zkEntity* ent = SpawnWithKeys({{"classname", "light"}, {"name", name}});
        EXPECT_NE(ent, nullptr) << name;
        return ent;
    }

    // Spawns an entity of the base class alone, for tests of what every entity does.
    static zkEntity* SpawnPlain(const char* name) {
        zkEntity* ent = SpawnWithKeys({{"classname", "info_plain"}, {"name", name}});
        EXPECT_NE(ent, nullptr) << name;
        return ent;
    }

    zkLangDict emptyLanguage;
    FakeCmdSystem commands;
    FakeDeclManager decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
    bool started = false;
    // Cvars every world with a player reads at their defaults: the gravity the map starts with (the
    // player's eye and feet stand against it) and no entity's script traced.
    ScopedCVarValue gravity{g_gravity, static_cast<int>(STANDARD_GRAVITY)};
    ScopedCVarValue debugScript{ai_debugScript, -1};
};

#endif
