// Avoiding entities in a started game: which clip models of the clip world
// become obstacles, when the navigation walls join them, and the steering
// point the whole search gives.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/ai/ObstacleAvoidance.h"
#include "game/physics/Physics_Static.h"
#include "game/actors/Actor.h"
#include "game/specific/rails/RailShuttle.h"
#include "tests/game/ai/NavigationWorldFixture.h"
#include "game/props/Moveable.h"

namespace {

constexpr int BODY = 0x100;
constexpr int MOVER_CLIP_MASK = 1 | BODY;

// Physics with a clip mask and a velocity, for the mover and for walking actors.
class MovingPhysics : public zkPhysics_Static {
public:
    int GetClipMask(int = -1) const override { return MOVER_CLIP_MASK; }
    const zkVec3& GetLinearVelocity(int = 0) const override { return velocity; }
    const zkVec3& GetGravityNormal() const override { return gravityNormal; }
    zkVec3 velocity{0.0f, 0.0f, 0.0f};
    zkVec3 gravityNormal{0.0f, 0.0f, -1.0f};
};

// The mover walks along y -40 from x -100 to x 100 over one floor area south of the low wall.
const zkVec3 START(-100.0f, -40.0f, -128.0f);
const zkVec3 SEEK(100.0f, -40.0f, -128.0f);

class ObstacleAvoidanceWorld : public NavigationWorldTest {
protected:
    void SetUp() override {
        NavigationWorldTest::SetUp();
        StartRoomWith("");
        zkAASWriter writer;
        FloorArea(writer, -128, -128, 128, 60);
        Load(writer);
        mover = std::make_unique<MovingPhysics>();
        mover->SetSelf(SpawnNamed("mover"));
        mover->SetClipModel(new zkClipModel(MoverBox()), 1.0f);
        mover->SetOrigin(START);
        mover->velocity = zkVec3(100, 0, 0);
    }

    void TearDown() override {
        for (zkEntity* ent : walkers) {
            ent->SetPhysics(nullptr);
        }
        walkerPhysics.clear();
        mover.reset();
        EXPECT_EQ(PathNodesInUse(), 0);
        NavigationWorldTest::TearDown();
    }

    static zkTraceModel MoverBox() {
        zkTraceModel trm;
        trm.SetupBox(zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 72)));
        return trm;
    }

    // An entity of the type with a 20 x 20 box of the height standing at the point (raised by `lift`).
    zkEntity* Place(const zkTypeRecord& type, const zkVec3& at, float height, float lift = 0.0f) {
        zkDict args;
        args.Set("name", ("thing" + std::to_string(placed++)).c_str());
        if (type.IsType(zkMoveable::Type)) {
            SetTestMoveableKeys(args);
        }
        if (type.IsType(zkActor::Type)) {
            args.Set("scriptobject", "creature");
        }
        zkEntity* ent = gameLocal.SpawnEntityType(type, &args);
        ent->health = 100;
        ent->GetPhysics()->SetOrigin(at);
        GiveBox(ent, zkBounds(zkVec3(-10, -10, lift), zkVec3(10, 10, lift + height)), BODY);
        return ent;
    }

    // An actor walking with the velocity: its physics moves with it.
    zkEntity* PlaceWalker(const zkVec3& at, const zkVec3& velocity) {
        zkDict args;
        args.Set("name", ("walker" + std::to_string(placed++)).c_str());
        args.Set("scriptobject", "creature");
        zkEntity* ent = gameLocal.SpawnEntityType(zkActor::Type, &args);
        ent->health = 100;
        walkerPhysics.push_back(std::make_unique<MovingPhysics>());
        MovingPhysics* physics = walkerPhysics.back().get();
        physics->velocity = velocity;
        ent->SetPhysics(physics);
        physics->SetClipModel(new zkClipModel(MoverBox()), 1.0f);
        physics->SetContents(BODY);
        physics->SetOrigin(at);
        walkers.push_back(ent);
        return ent;
    }

    int Gather(avoidanceObstacle_t* obstacles, const zkEntity* ignore = nullptr) {
        zkVec2 searchBounds[2];
        return GatherObstacles(mover.get(), aas.get(), ignore, 1, START, SEEK, obstacles, MAX_AVOID_OBSTACLES,
                               searchBounds);
    }

    std::unique_ptr<MovingPhysics> mover;
    std::vector<std::unique_ptr<MovingPhysics>> walkerPhysics;
    std::vector<zkEntity*> walkers;
    int placed = 0;
};

TEST_F(ObstacleAvoidanceWorld, OnlyBodiesInTheWayThatTheMoverCannotStepOverOrWalkUnderAreGathered) {
    struct Case {
        const char* what;
        const zkTypeRecord* type;
        zkVec3 at;
        float height;
        float lift;
        bool gathered;
    };
    const zkVec3 inTheWay(0, -40, -128);
    const Case cases[] = {
        {"moveable in the way", &zkMoveable::Type, inTheWay, 40, 0, true},
        {"vehicle in the way", &wqRailShuttle::Type, inTheWay, 40, 0, true},
        {"actor in the way", &zkActor::Type, inTheWay, 40, 0, true},
        {"plain entity", &zkEntity::Type, inTheWay, 40, 0, false},
        {"moveable below the step height", &zkMoveable::Type, inTheWay, 10, 0, false},
        {"moveable over the head", &zkMoveable::Type, inTheWay, 20, 80, false},
        {"moveable off the line", &zkMoveable::Type, zkVec3(0, 20, -128), 40, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zkEntity* ent = Place(*c.type, c.at, c.height, c.lift);
        std::vector<avoidanceObstacle_t> obstacles(MAX_AVOID_OBSTACLES);
        const int n = Gather(obstacles.data());
        if (c.gathered) {
            // The body first, grown by the mover's box (16 + 1), then the walls of the area.
            ASSERT_GT(n, 1);
            EXPECT_EQ(obstacles[0].entity, ent);
            EXPECT_NEAR(obstacles[0].bounds[0].x, -27.0f, 0.01f);
            EXPECT_NEAR(obstacles[0].bounds[0].y, -67.0f, 0.01f);
            EXPECT_NEAR(obstacles[0].bounds[1].x, 27.0f, 0.01f);
            EXPECT_NEAR(obstacles[0].bounds[1].y, -13.0f, 0.01f);
            for (int i = 1; i < n; i++) {
                EXPECT_EQ(obstacles[i].entity, nullptr) << i;
            }
        } else {
            EXPECT_EQ(n, 0);
        }
        delete ent;
    }
}

// Under gravity tilted in x and z the extremes of a box along the up direction are corners other than its
// minimum and maximum: the band between the mover's feet plus the step height and its head is measured
// from those.
TEST_F(ObstacleAvoidanceWorld, UnderTiltedGravityTheHeightBandSpansTheWholeBoxes) {
    mover->gravityNormal = zkVec3(0.6f, 0.0f, -0.8f);
    const zkBounds& own = mover->GetAbsBounds();
    const zkVec3 up(-0.6f, 0.0f, 0.8f);
    const float feet = -0.6f * own.max.x + 0.8f * own.min.z + aas->GetSettings()->maxStepHeight;
    const float head = -0.6f * own.min.x + 0.8f * own.max.z;
    struct Case {
        float lift;
        bool gathered;
    };
    // A 20 x 20 x 10 crate lifted by l at x -10 .. 10 spans 0.8 * (l - 123) give or take 6 + 4 along up.
    const float crateCentre = 0.8f * (-128.0f + 5.0f);
    const Case cases[] = {
        {(head - 2.0f - crateCentre + 6.0f + 4.0f) / 0.8f, true},   // its lowest corner just under the head
        {(head + 2.0f - crateCentre + 6.0f + 4.0f) / 0.8f, false},  // wholly above the head
        {(feet + 2.0f - crateCentre - 6.0f - 4.0f) / 0.8f, true},   // its highest corner just over the step
        {(feet - 2.0f - crateCentre - 6.0f - 4.0f) / 0.8f, false},  // wholly below what is stepped over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lift " << c.lift);
        zkEntity* crate = Place(zkMoveable::Type, zkVec3(0, -40, -128), 10, c.lift);
        float low = 1e30f;
        float high = -1e30f;
        const zkBounds& b = crate->GetPhysics()->GetAbsBounds();
        for (int corner = 0; corner < 8; corner++) {
            const zkVec3 p((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                           (corner & 4) ? b.max.z : b.min.z);
            low = std::fmin(low, p * up);
            high = std::fmax(high, p * up);
        }
        ASSERT_EQ(high >= feet && low <= head, c.gathered) << low << " .. " << high;
        std::vector<avoidanceObstacle_t> obstacles(MAX_AVOID_OBSTACLES);
        const int n = Gather(obstacles.data());
        EXPECT_EQ(n > 0 && obstacles[0].entity == crate, c.gathered) << n;
        delete crate;
    }
}

TEST_F(ObstacleAvoidanceWorld, ActorsThatAreIgnoredDeadOrWalkingAlongAreNoObstacles) {
    struct Case {
        const char* what;
        zkVec3 velocity;
        int health;
        bool ignored;
        bool gathered;
    };
    const Case cases[] = {
        {"standing", zkVec3(0, 0, 0), 100, false, true},
        {"walking towards the mover", zkVec3(-100, 0, 0), 100, false, true},
        {"walking along with the mover", zkVec3(100, 0, 0), 100, false, false},
        {"walking along, slower than 10 units a second", zkVec3(3, 0, 0), 100, false, true},
        {"dead", zkVec3(0, 0, 0), 0, false, false},
        {"the ignored entity", zkVec3(0, 0, 0), 100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zkEntity* actor = PlaceWalker(zkVec3(0, -40, -128), c.velocity);
        actor->health = c.health;
        std::vector<avoidanceObstacle_t> obstacles(MAX_AVOID_OBSTACLES);
        const int n = Gather(obstacles.data(), c.ignored ? actor : nullptr);
        EXPECT_EQ(n > 0, c.gathered);
        EXPECT_EQ(n > 0 && obstacles[0].entity == actor, c.gathered);
        actor->GetPhysics()->SetOrigin(zkVec3(0, 40, 200));  // out of the search
    }
}

TEST_F(ObstacleAvoidanceWorld, TheSearchSteersAroundABodyInTheWayAndStraightWithoutOne) {
    avoidancePath_t path;
    ASSERT_TRUE(FindPathAroundObstacles(mover.get(), aas.get(), nullptr, START, SEEK, path));
    EXPECT_EQ(path.seekPos, SEEK);
    EXPECT_EQ(path.firstObstacle, nullptr);

    zkEntity* crate = Place(zkMoveable::Type, zkVec3(0, -40, -128), 40);
    ASSERT_TRUE(FindPathAroundObstacles(mover.get(), aas.get(), nullptr, START, SEEK, path));
    EXPECT_EQ(path.firstObstacle, crate);
    EXPECT_EQ(path.startPosObstacle, nullptr);
    EXPECT_EQ(path.seekPosObstacle, nullptr);
    // Past a corner of the grown crate (x -27 or 27, y -67 or -13), not through it.
    EXPECT_NEAR(std::fabs(path.seekPos.x), 27.0f, 0.6f);
    EXPECT_TRUE(std::fabs(path.seekPos.y + 67.0f) < 0.6f || std::fabs(path.seekPos.y + 13.0f) < 0.6f)
        << path.seekPos.ToString();
    EXPECT_EQ(path.seekPos.z, START.z);
    // The steering point lies at the mover's height, except for a mover pitched onto a wall: at the seek's.
    const zkVec3 raisedSeek = SEEK + zkVec3(0, 0, 10);
    ASSERT_TRUE(FindPathAroundObstacles(mover.get(), aas.get(), nullptr, START, raisedSeek, path));
    EXPECT_EQ(path.firstObstacle, crate);
    EXPECT_EQ(path.seekPos.z, START.z);
    mover->SetAxis(zkAngles(30, 0, 0).ToMat3());
    ASSERT_TRUE(FindPathAroundObstacles(mover.get(), aas.get(), nullptr, START, raisedSeek, path));
    EXPECT_EQ(path.firstObstacle, crate);
    EXPECT_EQ(path.seekPos.z, raisedSeek.z);
    mover->SetAxis(mat3Identity);
    // Only actors are ignored by name: a moveable stays in the way.
    ASSERT_TRUE(FindPathAroundObstacles(mover.get(), aas.get(), crate, START, SEEK, path));
    EXPECT_EQ(path.firstObstacle, crate);
}

TEST_F(ObstacleAvoidanceWorld, AStartInsideABodyIsPushedOutAndReported) {
    zkEntity* crate = Place(zkMoveable::Type, zkVec3(-80, -40, -128), 40);
    avoidancePath_t path;
    EXPECT_TRUE(FindPathAroundObstacles(mover.get(), aas.get(), nullptr, START, SEEK, path));
    EXPECT_EQ(path.startPosObstacle, crate);
    // The nearest edge of the grown crate (x -107 .. -53, y -67 .. -13) is its west side at x -107.
    EXPECT_NEAR(path.startPosOutsideObstacles.x, -107.5f, 0.01f);
    EXPECT_NEAR(path.startPosOutsideObstacles.y, -40.0f, 0.01f);
    EXPECT_EQ(path.seekPosOutsideObstacles, SEEK);
}

TEST_F(ObstacleAvoidanceWorld, TheDebugSettingDrawsEachSilhouetteAndEveryGrownPolygon) {
    ScopedCVarValue show(ai_showObstacleAvoidance, 1);
    Place(zkMoveable::Type, zkVec3(0, -40, -128), 40);
    renderWorld.drawn.clear();
    std::vector<avoidanceObstacle_t> obstacles(MAX_AVOID_OBSTACLES);
    const int n = Gather(obstacles.data());
    ASSERT_GT(n, 1);
    int white = 0;
    int green = 0;
    for (const std::string& item : renderWorld.drawn) {
        FakeRenderWorld::drawnArrow_t arrow;
        ASSERT_TRUE(FakeRenderWorld::ReadArrow(item, arrow)) << item;
        const float r = arrow.colour.x;
        const float g = arrow.colour.y;
        const float b = arrow.colour.z;
        const zkVec3& from = arrow.from;
        const zkVec3& to = arrow.to;
        EXPECT_EQ(from.z, START.z);
        EXPECT_EQ(to.z, START.z);
        if (r == 1 && g == 1 && b == 1) {
            // The crate's own outline, not yet grown.
            white++;
            for (const zkVec3& p : {from, to}) {
                EXPECT_EQ(std::fabs(p.x), 10.0f) << item;
                EXPECT_EQ(std::fabs(p.y + 40.0f), 10.0f) << item;
            }
        } else if (r == 0 && g == 1 && b == 0) {
            green++;
        }
    }
    EXPECT_EQ(white, 4);
    int points = 0;
    for (int i = 0; i < n; i++) {
        points += obstacles[i].winding.GetNumPoints();
    }
    EXPECT_EQ(green, points);
}

}  // namespace
