#ifndef TESTS_GAME_SPECIFIC_PROPS_PROPSFIXTURE_H
#define TESTS_GAME_SPECIFIC_PROPS_PROPSFIXTURE_H

// The hall with a ramp down along +x (its surface z = -64 - 0.5 x, friction
// free box props slide down it), props from 16-unit test boxes and helpers for time and events.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/physics/MoverFixture.h"

namespace propstest {

// The ramp's top plane: 0.5 x + z + 64 = 0, normalised.
inline std::string RampBrush() {
    const float length = std::sqrt(1.25f);
    std::string brush = "{\n brushDef3\n {\n";
    brush += "  ( " + std::to_string(0.5f / length) + " 0 " + std::to_string(1.0f / length) + " " +
             std::to_string(64.0f / length) + " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
    brush += "  ( 0 0 -1 -128 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
    brush += "  ( 0 1 0 -128 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
    brush += "  ( 0 -1 0 -128 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
    brush += "  ( 1 0 0 -128 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
    brush += "  ( -1 0 0 -128 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
    brush += " }\n}\n";
    return brush;
}

inline std::string RampMap() {
    return "Version 3\n" +
           Entity("\"classname\" \"worldspawn\"\n",
                  BoxBrush(-144, -144, -144, 144, 144, -128) + BoxBrush(-144, -144, 512, 144, 144, 528) +
                      BoxBrush(-144, -144, -128, -128, 144, 512) + BoxBrush(128, -144, -128, 144, 144, 512) +
                      BoxBrush(-128, -144, -128, 128, -128, 512) + BoxBrush(-128, 128, -128, 128, 144, 512) +
                      RampBrush()) +
           Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-100 -100 0\"\n", "");
}

class PropsWorld : public MoverWorld {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        TestHost().fileSystem.AddFile("maps/ramp.map", RampMap());
        StartGame();
        StartMap("maps/ramp");
        gameLocal.gravity.Set(0.0f, 0.0f, -DEFAULT_GRAVITY);
    }

    template <class T>
    T* SpawnProp(const Keys& keys, const char* name) {
        zkDict args;
        args.Set("name", name);
        args.Set("clipmodel", "models/test_box8");
        args.Set("neverDormant", "1");
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        zkEntity* ent = gameLocal.SpawnEntityType(T::Type, &args);
        EXPECT_TRUE(ent != nullptr && ent->IsType(T::Type));
        return static_cast<T*>(ent);
    }

    // Game time moves to the moment and the events due by then run.
    static void RunUntil(int time) {
        while (gameLocal.time < time) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += zkPhysics::PHYSICS_FRAME_MSEC;
            zkEvent::ServiceEvents();
        }
    }
    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }
    static bool Exists(const char* name) { return gameLocal.FindEntity(name) != nullptr; }

    static bool WarnedWith(const char* text) {
        for (const std::string& warning : TestHost().common.warnings) {
            if (warning.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The game saved and loaded over the ramp map again: the load's game error, "" when it loads.
    std::string SaveAndLoad() {
        const std::string bytes = Save();
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            return gameLocal.InitFromSaveGame("maps/ramp", &renderWorld, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // The object's own fields written and read back into the other object.
    template <class T>
    static int SaveInto(const T* from, T* to) {
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            from->Save(&savefile);
            savefile.Close();
        }
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        to->Restore(&restoring);
        return restoring.BytesLeft();
    }
};

}  // namespace propstest

#endif
