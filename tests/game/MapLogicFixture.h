#ifndef TESTS_GAME_MAPLOGICFIXTURE_H
#define TESTS_GAME_MAPLOGICFIXTURE_H

// A started game on a map of the test's own: a world entity with the keys
// given, the map script given, and entities spawned by class with their
// keys. Targets of the class below note every activation they receive.

#include <string>
#include <utility>
#include <vector>

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/script/Program.h"
#include "game/script/ScriptTypes.h"
#include "tests/game/GameWorldFixture.h"

// What the recording targets received, as "<target> by <activator>".
extern std::vector<std::string> mapLogicActivations;

class RecordingTarget : public zkEntity {
    ZK_CLASS_PROTOTYPE(RecordingTarget)

public:
    void Event_Activate(zkEntity* activator);
};

// A cvar record that keeps the floats stored into it, for the duration of a test.
class StoringCVar : public ScopedCVarValue {
public:
    using ScopedCVarValue::ScopedCVarValue;

protected:
    void StoreFloat(float number) override {
        parsedFloat = number;
        parsedInt = static_cast<int>(number);
    }
};

class MapLogicTest : public GameWorldTest {
protected:
    using Keys = std::vector<std::pair<const char*, const char*>>;

    void SetUp() override {
        GameWorldTest::SetUp();
        mapLogicActivations.clear();
    }

    // Starts a map holding only the world, with the keys and the map script (none when empty).
    void StartWorld(const Keys& worldKeys = {}, const std::string& script = "", const char* mapName = "maps/logic") {
        std::string text = "Version 3\n{\n\"classname\" \"worldspawn\"\n";
        for (const auto& [key, value] : worldKeys) {
            text += std::string("\"") + key + "\" \"" + value + "\"\n";
        }
        text += "}\n";
        TestHost().fileSystem.AddFile(std::string(mapName) + ".map", text);
        if (!script.empty()) {
            TestHost().fileSystem.AddFile(std::string(mapName) + ".script", script);
        }
        StartGame();
        StartMap(mapName);
    }

    template <class T>
    T* SpawnClass(const Keys& keys) {
        zkDict args;
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        zkEntity* ent = gameLocal.SpawnEntityType(T::Type, &args);
        EXPECT_NE(ent, nullptr);
        return static_cast<T*>(ent);
    }

    // A player of the test definitions' script object in the first free client slot: a player
    // lives only in a client's slot.
    zkPlayer* SpawnPlayerNamed(const char* name) {
        int slot = 0;
        while (slot < MAX_CLIENTS && gameLocal.entities[slot] != nullptr) {
            slot++;
        }
        const std::string slotText = std::to_string(slot);
        return SpawnClass<zkPlayer>({{"name", name}, {"scriptobject", "creature"}, {"spawn_entnum", slotText.c_str()}});
    }

    RecordingTarget* SpawnTarget(const char* name) { return SpawnClass<RecordingTarget>({{"name", name}}); }

    // A float global of the script program (0 with a failure when it is missing).
    static float ScriptFloat(const char* name) {
        const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
        EXPECT_NE(def, nullptr) << name;
        return def != nullptr ? *def->value.floatPtr : 0.0f;
    }

    // Runs frames until the game time reaches at least the time.
    void RunUntil(int time) {
        while (gameLocal.time < time) {
            Frame();
        }
    }
};

#endif
