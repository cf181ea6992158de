#ifndef TESTS_GAME_SPECIFIC_DOORS_DOORFIXTURE_H
#define TESTS_GAME_SPECIFIC_DOORS_DOORFIXTURE_H

// An empty map for the game's doors, movers and fields: sound shaders named
// here exist and every start is recorded per emitter, a few damage and
// section definitions are added to the test definitions, and saves load
// back over the same map. Raw snapshot messages can be built bit by bit.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/TraceResult.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/world/RecordingSound.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/PlayingSound.h"
#include "tests/game/support/SaveBytes.h"

class DoorWorld : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        TestHost().fileSystem.AddFile("maps/doors.map",
                                      "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n"
                                      "{\n\"classname\" \"info_player_start\"\n\"origin\" \"-3000 -3000 0\"\n}\n");
        StartGame();
        shaders.existing = {"door_airlock", "door_locked", "prox_opening", "prox_closing", "prox_full",
                            "prox_closed", "ff_loop", "ff_stop", "ff_start", "ff_impulse", "wall_up", "wall_down"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        // What a model door deals as it shuts on something: the data set's own definition, which the doors of its
        // maps use.
        shaders.AddDefinitions("entityDef damage_doorbonk " +
                               DeclBlock(DataSetFile("def/logic.def"), "entityDef", "damage_doorbonk"));
        shaders.AddDefinitions(
            "entityDef damage_proxcrush { \"damage\" \"3\" }\n"
            "entityDef prox_slide { \"spawnclass\" \"wqProxDoorTranslator\" \"section_offset\" \"0 0 64\" }\n"
            "entityDef prox_swing { \"spawnclass\" \"wqProxDoorRotator\" \"section_offset\" \"32 0 0\" "
            "\"rot_vector\" \"0 0 1\" \"rot_angle\" \"90\" }\n"
            "entityDef prox_swing_fine { \"spawnclass\" \"wqProxDoorRotator\" \"section_offset\" \"32.004 0 0\" "
            "\"rot_vector\" \"0.333 0 1\" \"rot_angle\" \"90\" }\n"
            "entityDef prox_plain { \"spawnclass\" \"zkEntity\" }\n");
        declManager = &shaders;
        recording.lengths["door_airlock"] = AIRLOCK_SOUND_MS;
        gameLocal.InitFromMap("maps/doors", &renderWorld, &recording, false, false, 0);
    }

    void TearDown() override {
        saveGameWorld = {};
        MapLogicTest::TearDown();
    }

    static constexpr int AIRLOCK_SOUND_MS = 1000;

    // A player of the game in a free client slot, at the origin given.
    wqPlayer* SpawnGamePlayer(const char* name, const char* origin = "0 0 0") {
        int slot = 0;
        while (slot < MAX_CLIENTS && gameLocal.entities[slot] != nullptr) {
            slot++;
        }
        const std::string slotText = std::to_string(slot);
        auto* player = SpawnClass<wqPlayer>(
            {{"name", name}, {"scriptobject", "creature"}, {"spawn_entnum", slotText.c_str()}, {"origin", origin},
             {"model", "models/player"}, {"bone_hips", "hips"}, {"bone_chest", "chest"}, {"bone_head", "head"}});
        player->health = 100;
        zkVec3 where = vec3Zero;
        std::sscanf(origin, "%f %f %f", &where.x, &where.y, &where.z);
        player->SetOrigin(where);
        return player;
    }

    // How often the emitter of the entity started the shader on the channel.
    static int Starts(const zkEntity* ent, const std::string& shader, int channel) {
        const auto* emitter = static_cast<const RecordingEmitter*>(ent->GetSoundEmitter());
        if (emitter == nullptr) {
            return 0;
        }
        const std::string entry = shader + "@" + std::to_string(channel) + "/0";
        return static_cast<int>(std::count(emitter->starts.begin(), emitter->starts.end(), entry));
    }

    static void Touch(zkEntity* ent, zkEntity* other, int clipId) {
        traceResult_t trace = {};
        trace.c.contactId = clipId;
        ent->ProcessEvent(&EV_Touch, other, &trace);
    }

    static void Activate(zkEntity* ent, zkEntity* activator) { ent->ProcessEvent(&EV_Activate, activator); }

    // A shot of the projectile definition spawned in the mover and bound to it, as if it had stuck there.
    zkEntity* StuckShot(const char* classname, zkEntity* mover) {
        if (!projectileDefsAdded) {
            shaders.AddDefinitions(ReadTestData("game/def/projectiles.def"));
            shaders.AddDefinitions(ReadTestData("game/def/gameprojectiles.def"));
            projectileDefsAdded = true;
        }
        zkDict args;
        args.Set("classname", classname);
        args.Set("origin", mover->GetPhysics()->GetOrigin().ToString());
        zkEntity* shot = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &shot)) << classname;
        if (shot != nullptr) {
            shot->Bind(mover, true);
        }
        return shot;
    }

    bool projectileDefsAdded = false;

    void RunFor(int ms) { RunUntil(gameLocal.time + ms); }

    // Runs frames until the condition holds; false when it did not within the time.
    bool RunUntilTrue(const std::function<bool()>& condition, int ms) {
        const int end = gameLocal.time + ms;
        while (!condition()) {
            if (gameLocal.time >= end) {
                return false;
            }
            Frame();
        }
        return true;
    }

    std::string SaveGame() { return SaveGameBytes(); }

    // The game error a load raises ("" when it loads, "load refused" when refused).
    std::string LoadGame(const std::string& bytes) { return LoadGameBytes("maps/doors", &renderWorld, &recording, bytes); }

    static int FloatBits(float value) {
        int bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    static float Parm(const zkEntity* ent, int parm) {
        return const_cast<zkEntity*>(ent)->GetRenderEntity()->materialParms[parm];
    }

    SoundShaderDecls shaders;
    RecordingSoundWorld recording;
};

#endif
