#ifndef TESTS_GAME_AI_AIFIXTURE_H
#define TESTS_GAME_AI_AIFIXTURE_H

// AI actors on the engine's real collision models: a closed hall (inside
// -768..768 in x and y, floor at z 0, ceiling at 256) whose navigation file
// is written with the map's checksum, so the game's own "aas48" object loads
// it at map start. Monsters are the walker skeleton of the actor tests with
// the test data's "creature" script object; "walk" moves the body
// WALK_SPEED units along its facing per second.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "collision/AASFile.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "tests/game/actors/ActorFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/AASWriter.h"

extern zkAASFileManager* aasFileManager;

namespace aitest {

constexpr float HALL_HALF = 768.0f;
constexpr float HALL_HEIGHT = 256.0f;

inline std::string HallBrushes() {
    const float h = HALL_HALF;
    return BoxBrush(-h - 16, -h - 16, -16, h + 16, h + 16, 0) +
           BoxBrush(-h - 16, -h - 16, HALL_HEIGHT, h + 16, h + 16, HALL_HEIGHT + 16) +
           BoxBrush(-h - 16, -h - 16, 0, -h, h + 16, HALL_HEIGHT) + BoxBrush(h, -h - 16, 0, h + 16, h + 16, HALL_HEIGHT) +
           BoxBrush(-h, -h - 16, 0, h, -h, HALL_HEIGHT) + BoxBrush(-h, h, 0, h, h + 16, HALL_HEIGHT);
}

// The hall's floor as one walk-and-fly area per 256-unit cell, 6 x 6, neighbours joined both ways.
inline zkAASWriter HallNavigation() {
    zkAASWriter writer;
    constexpr int CELLS = 6;
    constexpr float CELL = 2.0f * HALL_HALF / CELLS;
    for (int y = 0; y < CELLS; y++) {
        for (int x = 0; x < CELLS; x++) {
            const float x0 = -HALL_HALF + x * CELL;
            const float y0 = -HALL_HALF + y * CELL;
            writer.AddArea(zkVec3(x0, y0, 0), zkVec3(x0 + CELL, y0 + CELL, HALL_HEIGHT), 0xC0);
        }
    }
    for (int y = 0; y < CELLS; y++) {
        for (int x = 0; x < CELLS; x++) {
            const int area = 1 + x + y * CELLS;
            if (x + 1 < CELLS) {
                writer.Connect(area, area + 1, 100);
            }
            if (y + 1 < CELLS) {
                writer.Connect(area, area + CELLS, 100);
            }
        }
    }
    return writer;
}

// The walker with a quicker walk and a still pose that forbids turning.
inline const char* const AI_WALKER_MODEL_DEF =
    "{ mesh models/walker.md5mesh"
    " anim ik_pose models/walker_still.md5anim anim af_pose models/walker_still.md5anim"
    " anim idle models/walker_still.md5anim anim walk models/ai_walk.md5anim"
    " anim hold models/walker_still.md5anim { ai_no_turn }"
    " anim turn models/walker_still.md5anim { anim_turn } }";

// Units the walk carries the body per second.
constexpr float WALK_SPEED = 192.0f;

// The test monster: a plain AI of the walker's size, 32 x 32 x 72 like the navigation box.
inline const char* const AI_DEFS = R"(
entityDef test_monster {
    "spawnclass" "zkAI"
    "scriptobject" "creature"
    "model" "ai_walker"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
}
entityDef test_target {
    "spawnclass" "zkActor"
    "scriptobject" "creature"
    "size" "32 32 72"
    "health" "100"
}
)";

// Script objects the hall's script adds: one that lacks the dead flag, one whose special damage is no number.
inline const char* const HALL_SCRIPT = R"(
object lacks_dead {
    boolean AI_BOUND; boolean AI_VEHICLE; boolean AI_TALK; boolean AI_DAMAGE; boolean AI_PAIN;
    float AI_SPECIAL_DAMAGE;
    void init();
};
void lacks_dead::init() { }
object boolean_damage {
    boolean AI_BOUND; boolean AI_VEHICLE; boolean AI_TALK; boolean AI_DAMAGE; boolean AI_PAIN;
    boolean AI_SPECIAL_DAMAGE;
    void init();
};
void boolean_damage::init() { }
)";

class AIWorld : public CollisionWorldTest {
protected:
    using Keys = std::vector<std::pair<std::string, std::string>>;

    void SetUp() override {
        CollisionWorldTest::SetUp();
        savedManager = aasFileManager;
        aasFileManager = CollisionServiceAASFileManager();
        decls.AddDefinitions(AI_DEFS);
        assets.Install();
        assets.models.models["models/walker.md5mesh"] = std::make_unique<animtest::SkeletonModel>(
            "models/walker.md5mesh", actortest::WalkerAnim(2, 0.0f).joints);
        TestHost().fileSystem.AddFile("models/walker_still.md5anim", actortest::WalkerAnim(2, 0.0f).Text());
        TestHost().fileSystem.AddFile("models/ai_walk.md5anim", actortest::WalkerAnim(25, WALK_SPEED).Text());
        assets.decls.AddModelDef("ai_walker", AI_WALKER_MODEL_DEF);
        TestHost().fileSystem.AddFile("maps/hall.script", HALL_SCRIPT);
    }

    void TearDown() override {
        assets.Remove();
        CollisionWorldTest::TearDown();
        aasFileManager = savedManager;
    }

    // Starts the game on the hall with the extra brushes and the navigation file written for it.
    void StartHall(const std::string& brushes = "", const zkAASWriter& navigation = HallNavigation()) {
        const std::string map = "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", HallBrushes() + brushes) +
                                Entity("\"classname\" \"info_player_start\"\n\"origin\" \"-400 -400 1\"\n", "");
        TestHost().fileSystem.AddFile("maps/hall.map", map);
        zkMapFile parsed;
        ASSERT_TRUE(parsed.Parse("maps/hall.map"));
        TestHost().fileSystem.AddFile("maps/hall.aas48", navigation.Text(parsed.GetGeometryChecksum()));
        StartGame();
        StartMap("maps/hall");
        TestHost().common.Clear();
    }

    // A test monster at the point facing the yaw; extra keys override the definition's.
    zkAI* SpawnAI(const zkVec3& at, float yaw = 0.0f, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", "test_monster");
        args.Set("name", ("monster" + std::to_string(spawned++)).c_str());
        args.Set("origin", at.ToString());
        args.Set("angle", std::to_string(yaw).c_str());
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<zkAI*>(ent);
    }

    // The game error the spawn raises, "" when it spawns.
    std::string SpawnError(const Keys& extra) {
        try {
            SpawnAI(zkVec3(0, 0, 1), 0.0f, extra);
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    zkActor* SpawnTarget(const zkVec3& at, const Keys& extra = {}) {
        return static_cast<zkActor*>(SpawnOfDef("test_target", at, extra));
    }

    // An entity of the definition at the point, named apart from the others; extra keys override the definition's.
    zkEntity* SpawnOfDef(const char* classname, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", ("target" + std::to_string(spawned++)).c_str());
        args.Set("origin", at.ToString());
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    // Plays the walker's walk on every channel from now on.
    static void Walk(zkAI* ai) {
        ai->animator.CycleAnim(ANIMCHANNEL_ALL, ai->animator.GetAnim("walk"), gameLocal.time, 0);
    }

    void Frames(int count) {
        for (int i = 0; i < count; i++) {
            Frame();
        }
    }

    // Runs frames until the AI's command ends or the count runs out; the frames it took.
    int FramesUntilStopped(zkAI* ai, int maxFrames) {
        for (int i = 1; i <= maxFrames; i++) {
            Frame();
            if (ai->move.command == MOVE_NONE) {
                return i;
            }
        }
        return maxFrames + 1;
    }

    figuretest::FigureAssets assets{&decls};
    zkAASFileManager* savedManager = nullptr;
    int spawned = 0;
    ScopedCVarValue monstersOn{g_monsters, 1};
    ScopedCVarValue gravity{g_gravity, 1066};
    ScopedCVarValue failSafe{ai_blockedFailSafe, 1};
    ScopedCVarValue noDebugMove{ai_debugMove, 0};
    ScopedCVarValue noAvoidanceDebug{ai_showObstacleAvoidance, 0};
    ScopedCVarValue debugNobody{ai_debugScript, -1};
    ScopedCVarValue ikOn{ik_enable, 1};
    // No player watches the hall: the monsters would all sleep.
    ScopedCVarValue neverDormant{g_nodormant, 1};
};

}  // namespace aitest

#endif
