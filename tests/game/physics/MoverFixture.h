#ifndef TESTS_GAME_PHYSICS_MOVERFIXTURE_H
#define TESTS_GAME_PHYSICS_MOVERFIXTURE_H

// The room map with helpers for moving things: box clip models, a team step
// run in the entity core's order, snapshot round trips and per-frame
// goldens in hex floats.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/SnapshotBuffer.h"

inline zkClipModel* BoxModel(const zkBounds& bounds) {
    zkTraceModel trm;
    trm.SetupBox(bounds);
    return new zkClipModel(trm);
}

inline zkBounds Cube(float half) { return zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)); }

// "%a" of the three numbers, blank separated.
inline std::string Hex(const float* values, int count) {
    std::string text;
    char buffer[64];
    for (int i = 0; i < count; i++) {
        std::snprintf(buffer, sizeof(buffer), i == 0 ? "%a" : " %a", static_cast<double>(values[i]));
        text += buffer;
    }
    return text;
}

// Compares with tests/data/game/physics/<name>.txt; VANTREL_GOLDEN_OUT names
// a folder that receives the actual text, for reviewing a change.
inline void ExpectGolden(const std::string& name, const std::string& actual) {
    if (const char* out = std::getenv("VANTREL_GOLDEN_OUT")) {
        std::ofstream(std::string(out) + "/" + name + ".txt") << actual;
    }
    EXPECT_EQ(actual, ReadTestData("game/physics/" + name + ".txt")) << name;
}

// The room's walls around -128..128 in x and y, floor at -128, ceiling at 512.
inline std::string HallMap() {
    return "Version 3\n" +
           Entity("\"classname\" \"worldspawn\"\n",
                  BoxBrush(-144, -144, -144, 144, 144, -128) + BoxBrush(-144, -144, 512, 144, 144, 528) +
                      BoxBrush(-144, -144, -128, -128, 144, 512) + BoxBrush(128, -144, -128, 144, 144, 512) +
                      BoxBrush(-128, -144, -128, 128, -128, 512) + BoxBrush(-128, 128, -128, 128, 144, 512)) +
           Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-100 -100 -100\"\n", "");
}

// One team step as the entity core runs it: the push list reset, the
// member evaluated, and then either everything it pushed put back (it
// was blocked) or every pushed entity handed its push velocity.
inline bool RunTeamStep(zkEntity* ent, int ms = zkPhysics::PHYSICS_FRAME_MSEC) {
    gameLocal.push.ResetRemembered();
    zkPhysics* physics = ent->GetPhysics();
    physics->SaveState();
    const bool moved = physics->Evaluate(ms, gameLocal.time);
    if (physics->GetBlockingEntity() != nullptr) {
        physics->RestoreState();
        gameLocal.push.RestoreRemembered();
        return moved;
    }
    for (int i = 0; i < gameLocal.push.GetNumPushedEntities(); i++) {
        gameLocal.push.GetPushedEntity(i)->GetPhysics()->SetPushed(ms);
    }
    return moved;
}

class MoverWorld : public CollisionWorldTest {
protected:
    static constexpr float DEFAULT_GRAVITY = STANDARD_GRAVITY;

    void SetUp() override {
        CollisionWorldTest::SetUp();
        TestHost().fileSystem.AddFile("maps/hall.map", HallMap());
        StartGame();
        StartMap(MapName());
        // The test host's cvar system reads the module's cvars as 0; bodies fall by the stored default.
        gameLocal.gravity.Set(0.0f, 0.0f, -DEFAULT_GRAVITY);
    }
    virtual const char* MapName() const { return "maps/room"; }

    using Keys = std::vector<std::pair<const char*, const char*>>;

    // An entity of the class spawned from the keys alone.
    template <class T>
    static T* Spawn(const Keys& keys) {
        zkDict args;
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        return static_cast<T*>(gameLocal.SpawnEntityType(T::Type, &args));
    }

    // An entity of the class, named and placed; its physics is the caller's to install.
    // A moveable's own body is taken out of the clip world, so only the installed one collides.
    static zkEntity* SpawnClass(const char* name, const char* spawnclass, const zkVec3& origin = vec3Zero) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("spawnclass", spawnclass);
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        // Actors run their script object's constructor at spawn: the test script's creature.
        const zkTypeRecord* type = zkClass::GetClass(spawnclass);
        if (type != nullptr && type->IsType(zkActor::Type)) {
            args.Set("scriptobject", "creature");
        }
        const bool moveable = zkStr::CompareNoCase(spawnclass, "zkMoveable") == 0;
        if (moveable) {
            SetTestMoveableKeys(args);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        if (moveable && ent != nullptr) {
            ent->GetPhysics()->UnlinkClip();
        }
        return ent;
    }

    // Advances the game clock by one physics frame.
    void Tick(int ms = zkPhysics::PHYSICS_FRAME_MSEC) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += ms;
    }

    static bool TeamStep(zkEntity* ent, int ms = zkPhysics::PHYSICS_FRAME_MSEC) { return RunTeamStep(ent, ms); }
};

#endif
