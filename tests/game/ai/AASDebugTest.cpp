// The navigation debug drawing the aas_ cvars switch on, as the game's
// render world receives it: area boxes and outlines, walk and fly paths,
// the pushed-in point, wall edges (only with a local player) and the cover
// search from an area.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/specific/player/Player.h"
#include "tests/game/ai/NavigationWorldFixture.h"
#include "tests/game/ai/PVSRooms.h"

namespace {

const zkVec4 WHITE(1, 1, 1, 1);
const zkVec4 RED(1, 0, 0, 1);
const zkVec4 GREEN(0, 1, 0, 1);
const zkVec4 BLUE(0, 0, 1, 1);
const zkVec4 YELLOW(1, 1, 0, 1);
const zkVec4 CYAN(0, 1, 1, 1);
const zkVec4 PURPLE(0.6f, 0, 0.6f, 1);

struct drawn_t {
    std::string kind;    // "line", "arrow", "text" or "bounds"
    zkVec4 colour;
    zkVec3 a;
    zkVec3 b;
    std::string text;
};

bool Near(const zkVec3& a, const zkVec3& b) { return (a - b).Length() < 0.01f; }

bool SameColour(const zkVec4& a, const zkVec4& b) {
    return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f && std::fabs(a.z - b.z) < 0.001f &&
           std::fabs(a.w - b.w) < 0.001f;
}

// Areas of the render world: 100 wide along x from x 0, as the fake's points are.
class RoomsRenderWorld : public FakeRenderWorld {
public:
    explicit RoomsRenderWorld(int count) { areaGroups.assign(count, 0); }
    int BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const override {
        int n = 0;
        for (int a = 0; a < NumAreas() && n < maxAreas; a++) {
            if (bounds.max.x >= 100.0f * a && bounds.min.x <= 100.0f * (a + 1)) {
                areas[n++] = a;
            }
        }
        return n;
    }
};

class AASDebug : public NavigationWorldTest {
protected:
    // Two walk-and-fly areas on the room's floor south of the low wall, joined at x 0.
    void SetUp() override {
        NavigationWorldTest::SetUp();
        StartRoomWith("");
        zkAASWriter writer;
        FloorArea(writer, -128, -128, 0, 60, FLAGS);
        FloorArea(writer, 0, -128, 128, 60, FLAGS);
        writer.Connect(1, 2);
        reaches = writer.Reaches();
        Load(writer);
        renderWorld.drawn.clear();
        TestHost().common.Clear();
    }

    std::vector<drawn_t> Drawn() const {
        std::vector<drawn_t> items;
        for (const std::string& line : drawing->drawn) {
            drawn_t d;
            char kind[16] = {};
            char text[64] = {};
            if (std::sscanf(line.c_str(), "%15s %f %f %f %f %f %f %f to %f %f %f", kind, &d.colour.x, &d.colour.y,
                            &d.colour.z, &d.colour.w, &d.a.x, &d.a.y, &d.a.z, &d.b.x, &d.b.y, &d.b.z) == 11) {
                d.kind = kind;
            } else if (std::sscanf(line.c_str(), "text %63s at %f %f %f", text, &d.a.x, &d.a.y, &d.a.z) == 4) {
                d.kind = "text";
                d.text = text;
            } else if (std::sscanf(line.c_str(), "bounds %f %f %f %f %f %f %f %f %f %f", &d.colour.x, &d.colour.y,
                                   &d.colour.z, &d.colour.w, &d.a.x, &d.a.y, &d.a.z, &d.b.x, &d.b.y, &d.b.z) == 10) {
                d.kind = "bounds";
            }
            items.push_back(d);
        }
        return items;
    }

    int Count(const char* kind, const zkVec4& colour) const {
        int n = 0;
        for (const drawn_t& d : Drawn()) {
            n += d.kind == kind && SameColour(d.colour, colour) ? 1 : 0;
        }
        return n;
    }

    int Texts() const {
        int n = 0;
        for (const drawn_t& d : Drawn()) {
            n += d.kind == "text" ? 1 : 0;
        }
        return n;
    }

    // Whether an item of the kind and colour runs from a to b.
    bool Has(const char* kind, const zkVec4& colour, const zkVec3& a, const zkVec3& b) const {
        for (const drawn_t& d : Drawn()) {
            if (d.kind == kind && SameColour(d.colour, colour) && Near(d.a, a) && Near(d.b, b)) {
                return true;
            }
        }
        return false;
    }

    static constexpr int FLAGS = AAS_AREA_REACHABLE_WALK | AAS_AREA_REACHABLE_FLY;
    FakeRenderWorld* drawing = &renderWorld;
    const zkVec3 origin{-64.0f, -40.0f, FLOOR};
    std::vector<aasWriterReach_t> reaches;
};

TEST_F(AASDebug, AreaBoxesAreTwelveWhiteEdgesOfEachAreasBounds) {
    ScopedCVarValue show(aas_showAreas, 4);
    aas->ShowDebugInfo(origin);
    EXPECT_EQ(Count("line", WHITE), 24);
    for (int k = 1; k <= 2; k++) {
        const zkBounds& box = aas->GetFile()->areas[k].bounds;
        auto corner = [&box](int bits) {
            return zkVec3((bits & 1) != 0 ? box.max.x : box.min.x, (bits & 2) != 0 ? box.max.y : box.min.y,
                          (bits & 4) != 0 ? box.max.z : box.min.z);
        };
        for (int bits = 0; bits < 8; bits++) {
            for (int axis = 0; axis < 3; axis++) {
                if ((bits & (1 << axis)) == 0) {
                    const zkVec3 a = corner(bits);
                    const zkVec3 b = corner(bits | (1 << axis));
                    EXPECT_TRUE(Has("line", WHITE, a, b) || Has("line", WHITE, b, a))
                        << "area " << k << ": " << a.ToString() << " to " << b.ToString();
                }
            }
        }
    }
}

TEST_F(AASDebug, AreaOutlinesDrawFloorEdgesNormalsAndReachabilities) {
    ScopedCVarValue show(aas_showAreas, 3);
    aas->ShowDebugInfo(origin);
    EXPECT_EQ(Count("arrow", RED), 8);    // four floor edges per area
    EXPECT_EQ(Count("arrow", CYAN), 2);   // one reachability each way
    EXPECT_TRUE(Has("arrow", GREEN, zkVec3(-64, -34, FLOOR), zkVec3(-64, -34, FLOOR + 5)));
    EXPECT_TRUE(Has("arrow", GREEN, zkVec3(64, -34, FLOOR), zkVec3(64, -34, FLOOR + 5)));
    for (const aasWriterReach_t& r : reaches) {
        EXPECT_TRUE(Has("arrow", CYAN, r.start, r.end)) << r.from << " -> " << r.to;
    }
    // No local player: no numbers.
    EXPECT_EQ(Texts(), 0);
}

TEST_F(AASDebug, TheAreaAtThePointIsPrintedOnceAndItsRouteTimeEveryFrame) {
    ScopedCVarValue show(aas_showAreas, 1);
    ScopedCVarValue goal(aas_goalArea, 2);
    aas->ShowDebugInfo(origin);
    const std::string first = TestHost().common.Output();
    EXPECT_NE(first.find("area 1: AREA_REACHABLE_WALK AREA_REACHABLE_FLY \n"), std::string::npos) << first;
    EXPECT_NE(first.find(" to area    2"), std::string::npos) << first;
    // The outline of the route's next area (2) and of the area at the point (1).
    EXPECT_EQ(Count("arrow", RED), 8);
    EXPECT_EQ(Count("bounds", YELLOW), 0);
    TestHost().common.Clear();
    renderWorld.drawn.clear();
    // Still area 1: the route time again, not the area.
    aas->ShowDebugInfo(origin - zkVec3(0, 0, 5));
    const std::string second = TestHost().common.Output();
    EXPECT_EQ(second.find("area 1:"), std::string::npos) << second;
    EXPECT_NE(second.find("tt = "), std::string::npos) << second;
    // That point lies below the floor: the box shows where it was pushed in.
    EXPECT_EQ(Count("bounds", YELLOW), 1);
}

TEST_F(AASDebug, WalkAndFlyPathsShowTheRouteInTheirColourAndTheMoveGoalInBlue) {
    struct Case {
        zkCVar* cvar;
        zkVec4 colour;
        bool fly;
    };
    for (const Case& c : {Case{&aas_showPath, GREEN, false}, Case{&aas_showFlyPath, PURPLE, true}}) {
        SCOPED_TRACE(c.cvar->GetName());
        renderWorld.drawn.clear();
        ScopedCVarValue show(*c.cvar, 2);
        aas->ShowDebugInfo(origin);
        const aasWriterReach_t& r = reaches[0];
        EXPECT_TRUE(Has("arrow", c.colour, origin, r.start));
        EXPECT_TRUE(Has("arrow", CYAN, r.start, r.end));
        EXPECT_EQ(Count("arrow", GREEN) + Count("arrow", PURPLE), 1);
        // The move goal the path operation gives for the goal area's centre.
        aasPathResult_t path;
        const zkVec3 centre = aas->AreaCenter(2);
        ASSERT_TRUE(c.fly ? aas->FlyPathToGoal(path, 1, origin, 2, centre, AAS_TRAVEL_FLIER)
                          : aas->WalkPathToGoal(path, 1, origin, 2, centre, AAS_TRAVEL_WALKER));
        EXPECT_EQ(Count("arrow", BLUE), 1);
        EXPECT_TRUE(Has("arrow", BLUE, origin, path.moveGoal)) << path.moveGoal.ToString();
        // The straight walk to the goal's centre is free: the walker steers at the centre itself.
        EXPECT_TRUE(c.fly || Near(path.moveGoal, centre)) << path.moveGoal.ToString();
    }
}

TEST_F(AASDebug, ThePushIntoTheAreaIsAGreenArrow) {
    ScopedCVarValue show(aas_showPushIntoArea, 1);
    const zkVec3 below = origin - zkVec3(0, 0, 5);
    aas->ShowDebugInfo(below);
    ASSERT_EQ(Count("arrow", GREEN), 1);
    EXPECT_TRUE(Has("arrow", GREEN, below, origin));
}

TEST_F(AASDebug, WallEdgesAreDrawnOnlyForALocalPlayerWithTheirNumbers) {
    ScopedCVarValue walls(aas_showWallEdges, 1);
    ScopedCVarValue path(ai_debugPath, 1);
    aas->ShowDebugInfo(origin);
    EXPECT_TRUE(renderWorld.drawn.empty());
    gameLocal.SpawnPlayer(0);
    ASSERT_NE(gameLocal.GetLocalPlayer(), nullptr);
    renderWorld.drawn.clear();
    aas->ShowDebugInfo(origin);
    // Each area's floor has four edges; the one they share is crossed by the reachabilities.
    EXPECT_EQ(Count("line", WHITE), 6);
    EXPECT_EQ(Count("line", RED), 6);
    int numbers = 0;
    for (const drawn_t& d : Drawn()) {
        if (d.kind != "line" || !SameColour(d.colour, RED)) {
            continue;
        }
        EXPECT_FALSE(d.a.x == 0.0f && d.b.x == 0.0f) << "the shared edge";
        const zkVec3 mid = (d.a + d.b) * 0.5f;
        for (const drawn_t& t : Drawn()) {
            numbers += t.kind == "text" && Near(t.a, mid) && std::atoi(t.text.c_str()) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(numbers, 6);
}

// The numbers turn to where the player looks, not to how its body stands.
TEST_F(AASDebug, TheNumbersFaceThePlayersView) {
    ScopedCVarValue walls(aas_showWallEdges, 1);
    ScopedCVarValue show(aas_showAreas, 3);
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    player->viewAngles = zkAngles(-30.0f, 135.0f, 0.0f);
    const zkMat3 view = player->viewAngles.ToMat3();
    ASSERT_FALSE(view[0].Compare(player->GetPhysics()->GetAxis()[0], 0.01f));
    renderWorld.drawn.clear();
    renderWorld.textAxes.clear();
    aas->ShowDebugInfo(origin);
    ASSERT_GT(Texts(), 0);
    ASSERT_EQ(renderWorld.textAxes.size(), static_cast<size_t>(Texts()));
    for (const zkMat3& axis : renderWorld.textAxes) {
        for (int row = 0; row < 3; row++) {
            EXPECT_TRUE(axis[row].Compare(view[row], 0.001f)) << row << ": " << axis[row].ToString();
        }
    }
}

// The pull turns the view through the delta view angles, a tenth of the way
// from where the command and delta angles together point.
TEST_F(AASDebug, PullingThePlayerTurnsItsViewATenthOfTheWayUntilItArrives) {
    ScopedCVarValue pull(aas_pullPlayer, 2);
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    player->GetPhysics()->SetOrigin(origin);
    player->cmdAngles = zkAngles(0, 10, 0);
    player->SetDeltaViewAngles(zkAngles(0, 5, 0));
    const zkAngles view = player->viewAngles;
    aas->ShowDebugInfo(origin);
    // Straight at area 2's centre, 128 along x and 6 along y.
    const zkVec3 centre = aas->AreaCenter(2);
    const float yaw = std::atan2(centre.y - origin.y, centre.x - origin.x) * zkMath::RAD2DEG;
    EXPECT_NEAR(player->GetDeltaViewAngles().yaw, 5.0f + (yaw - 15.0f) * 0.1f, 0.001f);
    EXPECT_EQ(player->viewAngles, view) << "the view follows at the player's next think";
    EXPECT_TRUE(Has("arrow", BLUE, origin, centre));
    // Standing on the centre: arrived, the angles stay.
    player->GetPhysics()->SetOrigin(centre);
    player->SetDeltaViewAngles(zkAngles(0, 30, 0));
    aas->ShowDebugInfo(centre);
    EXPECT_EQ(player->GetDeltaViewAngles(), zkAngles(0, 30, 0));
}

// Three rooms in a row (render areas 0-2, x 0..300), one navigation area each; the point to hide from is
// the first room's centre and the search starts in the middle room.
class AASHideArea : public AASDebug {
protected:
    void SetUp() override {
        AASDebug::SetUp();
        zkAASWriter writer;
        for (int i = 0; i < 3; i++) {
            writer.AddArea(zkVec3(100.0f * i, 0, 0), zkVec3(100.0f * i + 100, 100, 72), FLAGS);
        }
        writer.Connect(1, 2);
        writer.Connect(2, 3);
        Load(writer);
        rooms.Door(0, 40, 60);
        rooms.Door(1, 40, 60);
        gameRenderWorld = &roomsWorld;
        drawing = &roomsWorld;
    }

    void TearDown() override {
        gameLocal.pvs.Shutdown();
        gameRenderWorld = &renderWorld;
        AASDebug::TearDown();
    }

    // The lines of the colour whose far end is the apex of a cone over the point.
    int ConeLinesOver(const zkVec3& point, const zkVec4& colour) const {
        int n = 0;
        for (const drawn_t& d : Drawn()) {
            n += d.kind == "line" && SameColour(d.colour, colour) && Near(d.b, point + zkVec3(0, 0, 48)) ? 1 : 0;
        }
        return n;
    }

    void Show() {
        ScopedCVarValue hide(aas_showHideArea, 1);
        aas->ShowDebugInfo(zkVec3(150, 50, 0));
    }

    RoomsRenderWorld roomsWorld{3};
    Rooms rooms{3};
};

TEST_F(AASHideArea, CoverIsTheNearestAreaBehindAClosedDoor) {
    rooms.doors[1].blockBits = 1;
    gameLocal.pvs.Init(rooms);
    Show();
    EXPECT_EQ(ConeLinesOver(aas->AreaCenter(1), YELLOW), 18);
    EXPECT_EQ(ConeLinesOver(aas->AreaCenter(3), WHITE), 18);
    EXPECT_TRUE(Has("arrow", BLUE, zkVec3(150, 50, 0), aas->AreaCenter(3)));
    EXPECT_EQ(gameLocal.pvs.HandlesInUse(), 0);
}

TEST_F(AASHideArea, NoCoverWhereEveryAreaIsInSight) {
    gameLocal.pvs.Init(rooms);
    Show();
    EXPECT_EQ(ConeLinesOver(aas->AreaCenter(1), YELLOW), 18);
    EXPECT_EQ(Count("line", WHITE), 0);
    EXPECT_EQ(gameLocal.pvs.HandlesInUse(), 0);
}

TEST_F(AASHideArea, WithoutAFreePVSNothingCountsAsCover) {
    rooms.doors[1].blockBits = 1;
    gameLocal.pvs.Init(rooms);
    std::vector<pvsHandle_t> held;
    for (int i = 0; i < MAX_CURRENT_PVS; i++) {
        held.push_back(gameLocal.pvs.SetupCurrentPVS(0));
    }
    Show();
    EXPECT_EQ(Count("line", WHITE), 0);
    const auto& warnings = TestHost().common.warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "zkPVS::AllocCurrentPVS: no free PVS left"), 1);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "zkPVS::InCurrentPVS: invalid handle"), 0);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "zkPVS::FreeCurrentPVS: invalid handle"), 0);
    for (pvsHandle_t h : held) {
        gameLocal.pvs.FreeCurrentPVS(h);
    }
}

}  // namespace
