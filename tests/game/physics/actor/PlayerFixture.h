#ifndef TESTS_GAME_PHYSICS_ACTOR_PLAYERFIXTURE_H
#define TESTS_GAME_PHYSICS_ACTOR_PLAYERFIXTURE_H

// The player course: a wide hall (floor top at z 0) with one lane per
// feature, each 128 units wide along y and entered from x 0 heading +x:
// steps of 16 and 24, a staircase of 8-unit steps, ledges of 16 and 30,
// slopes whose normals make 0.69 and 0.71 with up, a ladder, a slick floor,
// a water pit with a ledge to jump out on, a ceiling 60 above the floor and
// a wall-walk floor rising into a 45-degree wall-walk ramp. The player
// start stands on open floor at the west end of the first lane. The tests steer
// a player physics object with scripted user commands.

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "framework/input/UsercmdGen.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "tests/game/physics/MoverFixture.h"

enum playerLane_t : int {
    LANE_STEP16,
    LANE_STEP24,
    LANE_STAIRS8,
    LANE_LEDGE16,
    LANE_LEDGE30,
    LANE_SLOPE069,
    LANE_SLOPE071,
    LANE_LADDER,
    LANE_SLICK,
    LANE_WATER,
    LANE_CEILING60,
    LANE_WALLWALK,
    NUM_PLAYER_LANES
};

constexpr float LANE_FIRST_Y = -1400.0f;
constexpr float LANE_PITCH = 160.0f;
constexpr float LANE_WIDTH = 128.0f;
// Features start at this x; lanes are entered from x 0.
constexpr float FEATURE_X = 128.0f;

inline float LaneY(int lane) { return LANE_FIRST_Y + LANE_PITCH * static_cast<float>(lane) + LANE_WIDTH * 0.5f; }

inline const char* PLAYER_MATERIALS =
    "textures/ladder { ladder }\n"
    "textures/slick { slick }\n"
    "textures/wallwalk { wallwalk }\n";

// A brush from x0 to x1 whose top rises along +x from z0 at x0 with the
// surface normal's z component `upDot`.
inline std::string RampBrush(float x0, float y0, float y1, float x1, float z0, float upDot,
                             const char* material = "textures/solid") {
    const float side = std::sqrt(1.0f - upDot * upDot);
    std::ostringstream out;
    out.precision(9);
    const char* texture = " ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"";
    out << "{\n brushDef3\n {\n";
    out << "  ( " << -side << " 0 " << upDot << " " << side * x0 - upDot * z0 << " )" << texture << material
        << "\"\n";
    out << "  ( 0 0 -1 " << z0 << " )" << texture << material << "\"\n";
    out << "  ( 0 1 0 " << -y1 << " )" << texture << material << "\"\n";
    out << "  ( 0 -1 0 " << y0 << " )" << texture << material << "\"\n";
    out << "  ( 1 0 0 " << -x1 << " )" << texture << material << "\"\n";
    out << " }\n}\n";
    return out.str();
}

// A box brush spanning the lane in y.
inline std::string LaneBox(int lane, float x0, float z0, float x1, float z1, const char* material = "textures/solid") {
    const float y0 = LaneY(lane) - LANE_WIDTH * 0.5f;
    return BoxBrush(x0, y0, z0, x1, y0 + LANE_WIDTH, z1, material);
}

inline std::string LaneRamp(int lane, float upDot, const char* material = "textures/solid") {
    const float y0 = LaneY(lane) - LANE_WIDTH * 0.5f;
    return RampBrush(FEATURE_X, y0, y0 + LANE_WIDTH, FEATURE_X + 256.0f, 0.0f, upDot, material);
}

inline std::string PlayerCourseBrushes() {
    std::string brushes = BoxBrush(-1040, -1552, -32, 1040, 1552, 0) + BoxBrush(-1040, -1552, 512, 1040, 1552, 528) +
                          BoxBrush(-1040, -1552, 0, -1024, 1552, 512) + BoxBrush(1024, -1552, 0, 1040, 1552, 512) +
                          BoxBrush(-1024, -1552, 0, 1024, -1536, 512) + BoxBrush(-1024, 1536, 0, 1024, 1552, 512);
    brushes += LaneBox(LANE_STEP16, FEATURE_X, 0, FEATURE_X + 256, 16);
    brushes += LaneBox(LANE_STEP24, FEATURE_X, 0, FEATURE_X + 256, 24);
    for (int step = 0; step < 4; step++) {
        brushes += LaneBox(LANE_STAIRS8, FEATURE_X + 32.0f * static_cast<float>(step), 0,
                           FEATURE_X + 32.0f * static_cast<float>(step + 1), 8.0f * static_cast<float>(step + 1));
    }
    brushes += LaneBox(LANE_STAIRS8, FEATURE_X + 128, 0, FEATURE_X + 384, 32);
    brushes += LaneBox(LANE_LEDGE16, -512, 0, FEATURE_X, 16);
    brushes += LaneBox(LANE_LEDGE30, -512, 0, FEATURE_X, 30);
    brushes += LaneRamp(LANE_SLOPE069, 0.69f);
    brushes += LaneRamp(LANE_SLOPE071, 0.71f);
    brushes += LaneBox(LANE_LADDER, FEATURE_X, 0, FEATURE_X + 16, 384, "textures/ladder");
    brushes += LaneBox(LANE_SLICK, -512, 0, 512, 2, "textures/slick");
    // The pit: raised floor on both sides, water 52 deep between them.
    brushes += LaneBox(LANE_WATER, -512, 0, 0, 12) + LaneBox(LANE_WATER, 512, 0, 1000, 12);
    brushes += LaneBox(LANE_WATER, 0, 0, 512, 52, "textures/water");
    brushes += LaneBox(LANE_CEILING60, FEATURE_X, 60, FEATURE_X + 384, 200);
    brushes += LaneBox(LANE_WALLWALK, 0, 0, FEATURE_X, 2, "textures/wallwalk");
    const float y0 = LaneY(LANE_WALLWALK) - LANE_WIDTH * 0.5f;
    brushes += RampBrush(FEATURE_X, y0, y0 + LANE_WIDTH, FEATURE_X + 256.0f, 2.0f, std::sqrt(0.5f),
                         "textures/wallwalk");
    return brushes;
}

inline std::string PlayerCourseMap() {
    return "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", PlayerCourseBrushes()) +
           Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-800 " +
                      std::to_string(static_cast<int>(LaneY(LANE_STEP16))) + " 1\"\n",
                  "");
}

// A user command with the three movement bytes.
inline userCommand_t Command(int forward, int right = 0, int up = 0) {
    userCommand_t cmd{};
    cmd.forwardmove = static_cast<int8_t>(forward);
    cmd.rightmove = static_cast<int8_t>(right);
    cmd.upmove = static_cast<int8_t>(up);
    return cmd;
}

class PlayerCourse : public CollisionWorldTest {
protected:
    static constexpr float GRAVITY = STANDARD_GRAVITY;
    static constexpr float WALK_SPEED = 140.0f;
    static constexpr float CROUCH_SPEED = 80.0f;
    static constexpr float STEP_HEIGHT = 18.0f;
    static constexpr float JUMP_HEIGHT = 48.0f;
    static constexpr int CLIP_MASK = CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_BODY;
    static constexpr int TIC = USERCMD_MSEC;

    void SetUp() override {
        // The decl manager reads the materials when the collision service starts.
        TestHost().fileSystem.AddFile("materials/player.mtr", PLAYER_MATERIALS);
        CollisionWorldTest::SetUp();
        TestHost().fileSystem.AddFile("maps/players.map", PlayerCourseMap());
        StartGame();
        StartMap("maps/players");
        gameLocal.gravity.Set(0.0f, 0.0f, -GRAVITY);
        zkPhysics_Player::moveCount = 0;
    }

    // The physics object goes while its entity and the clip world still exist.
    void TearDown() override {
        physics.reset();
        CollisionWorldTest::TearDown();
    }

    // The player's box: 32 wide, standing 74 tall.
    static zkBounds PlayerBox() { return zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 74)); }

    // A player physics object (the game's, or the plain one) on a fresh entity, standing at the origin.
    template <class T = wqPhysics_Player>
    T& MakePlayer(const zkVec3& origin, float stepHeight = STEP_HEIGHT) {
        // One entity carries every player object a test makes in turn.
        if (owner == nullptr) {
            owner = SpawnNamed("walker");
        }
        auto made = std::make_unique<T>();
        T& player = *made;
        physics = std::move(made);
        physics->SetSelf(owner);
        physics->SetClipModel(BoxModel(PlayerBox()), 1.0f);
        physics->SetMass(100.0f);
        physics->SetContents(0x100);
        physics->SetClipMask(CLIP_MASK);
        physics->SetGravity(zkVec3(0.0f, 0.0f, -GRAVITY));
        physics->SetOrigin(origin);
        physics->SetSpeed(WALK_SPEED, CROUCH_SPEED);
        physics->SetMaxStepHeight(stepHeight);
        physics->SetMaxJumpHeight(JUMP_HEIGHT);
        owner->SetPhysics(physics.get());
        return player;
    }

    // The start of a lane, on the floor (or on its raised start).
    static zkVec3 LaneStart(int lane, float x = 0.0f, float z = 0.0f) { return zkVec3(x, LaneY(lane), z); }

    // One tic of the command with the view angles.
    void Step(const userCommand_t& cmd, const zkAngles& angles = zkAngles(0, 0, 0), int ms = TIC) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += ms;
        physics->SetPlayerInput(cmd, angles);
        physics->Evaluate(ms, gameLocal.time);
    }

    void Steps(int count, const userCommand_t& cmd, const zkAngles& angles = zkAngles(0, 0, 0)) {
        for (int i = 0; i < count; i++) {
            Step(cmd, angles);
        }
    }

    // Lets the player settle on the ground with no input.
    void Settle(int tics = 10) { Steps(tics, Command(0)); }

    zkVec3 Velocity() const { return physics->GetLinearVelocity(); }
    const zkVec3& Origin() const { return physics->GetOrigin(); }

    ScopedCVarValue normalHeight{pm_normalheight, 74};
    ScopedCVarValue crouchHeight{pm_crouchheight, 38};
    ScopedCVarValue deadHeight{pm_deadheight, 20};
    ScopedCVarValue stepSize{pm_stepsize, 16};
    ScopedCVarValue boxWidth{pm_bboxwidth, 32};
    ScopedCVarValue rotateTries{p_iterRotMoveNumIterations, 5};
    ScopedCVarValue rotateDistance{p_iterRotMoveTransDist, 20};
    zkEntity* owner = nullptr;
    std::unique_ptr<zkPhysics_Player> physics;
};

#endif
